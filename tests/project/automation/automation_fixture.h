/*
 * Runs the automation scheduler inside a whole client, with the work of each task handed over to
 * two hooks that a test may set. SetUp registers the task kind, starts the game with a small
 * schema and puts the automation entity into `saved`. SetGlobal and AddEntity add to the same
 * login data, which LogInAt completes before it logs in, so a test that needs other values has to
 * write them before that call.
 */
#pragma once

#include "orvanta/time/time.h"
#include "project/automation/automation_task_manager.h"
#include "project/automation/entity_automation_state.h"
#include "project/logic/properties.schema.h"
#include "project/protobuf/entity.pb.h"
#include "project/protobuf/net_login.pb.h"
#include "project/structure/protobuf_utility.h"
#include "support/base/clean_slate.h"
#include "support/project/whole_client.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {

/// A step that does what the test says, and by default moves on after `delay`.
class ScriptStep : public AutomationStepInfo {
 public:
  // Static because the game makes the step from its type alone (Step::Of) and a test never holds
  // the instance. All ScriptSteps share the two hooks.
  static inline std::function<Ref<StepResultInfo>(AutomationTask&)> s_Run;
  static inline std::function<bool(AutomationTask&, int64_t&)> s_Delay;

  Ref<StepResultInfo> Run(AutomationTask& task, const Step&) override {
    // A hook replaces the whole default, MoveStep included, so it has to move the task on itself
    // if the task is to advance.
    if (s_Run) return s_Run(task);
    AutomationTaskInfo::MoveStep(task, 0, 1);
    return StepResultInfo::Success();
  }
  bool TryCalculateDelay(AutomationTask& task, int64_t& delayMs) override {
    if (s_Delay) return s_Delay(task, delayMs);
    delayMs = 0;
    return true;
  }
};

// The hooks outlive a test. One left set would run in the next test, with captures that refer to
// locals already gone.
ON_EACH_TEST(AutomationScriptStep) {
  ScriptStep::s_Run = nullptr;
  ScriptStep::s_Delay = nullptr;
}

/// The client with the scheduler and the building state, against a scripted server. The login has the automation
/// entity (uid 1) and a field (uid 2) whose workplace creates tasks of kWork; the tasks run ScriptStep.
class AutomationTest : public WholeClientTest {
 public:
  // These repeat numbers written in the schema text of SetUp, so a change has to be made in both
  // places.
  static constexpr Tid kWork = 200001001, kField = 30, kHarvest = 31, kPost = 143233, kWorkplace = 10101;
  static constexpr Uid kAutomationUid = 1, kFieldUid = 2;

  static AutomationTaskManager& Scheduler() { return *AutomationTaskManager::Instance(); }
  static pb::any_value Encoded(Ptr<Object> value) {
    return ProtobufUtility::Encode(ProtobufUtility::ToCode(value), value);
  }
  static int64_t Now() { return Time::NowMillisecond(); }

  void SetGlobal(Tid tid, Ptr<Object> value) { (*saved.logic.mutable_dynamic_property_map())[tid] = Encoded(value); }
  pb::entity& AddEntity(Uid uid, Tid tid, std::vector<std::pair<Tid, Ref<Object>>> properties = {}) {
    pb::entity& entity = (*saved.logic.mutable_entity_map())[uid];
    entity.set_uid(uid);
    entity.set_tid(tid);
    entity.set_index(1);
    for (const auto& [property, value] : properties) (*entity.mutable_dynamic_property())[property] = Encoded(value);
    return entity;
  }

  /// A fresh task of kWork for the field, not yet listed.
  Ref<AutomationTask> NewTask(int64_t executeTime) {
    // The field is looked up at the moment of the call, so it must have been logged in by then.
    // LogInAt adds it only when given a `fieldTime`.
    const Ref<AutomationTask> task = AutomationTask::New(TarnwickManager::Instance()->GetEntity(kFieldUid), kWork);
    task->ExecuteTime = executeTime;
    return task;
  }

 protected:
  void SetUp() override {
    AutomationTaskInfo::SetKinds({{.tid = kWork, .stepLists = [] {
                                     return std::vector<AutomationTaskInfo::StepList>{
                                         {AutomationStepInfo::Step::Of<ScriptStep>()}};
                                   }}});
    // The tables lead from the field to its task: entity 30 has workplace 10101, whose default
    // task is 200001001, which is kWork.
    StartGame(R"(
      properties OnBuilding = 1
        AUTOMATION_LAST_EXECUTE_TIME
      properties Shared = 2  target=Group
        G_OFFLINE_CALCULATION_STATE
        G_OFFLINE_CALCULATION_AVAILABLE_TIME_ONE_TIME
        G_AUTOMATION_LAST_TASK_EXECUTE_TIME
        G_AUTOMATION_CALCULATION_START_TIME
        G_AUTOMATION_BUBBLE_CURRENT
      entity Automation = 12161
        flow PostProcessing = 143233
          UPGRADE
      entity Field = 30
        flow Harvest = 31
          UPGRADE
      table AutomationFixedValueTable
        FREE_AVAILABLE_TIME_S  float_value=1
        OFFLINE_CALC_MAX_TASK_EXECUTE_COUNT  float_value=1000
      table AutomationEntityWorkplaceQueueTable
        30  workplace=10101
      table AutomationWorkPlaceTable
        10101  default_task=200001001
      table EntityLockoutTable
        EntityLockoutCode.ERROR
        EntityLockoutCode.NO_ENOUGH_AUTOMATION_BUBBLE
    )",
              {&TypeOf<AutomationTaskManager>(), &TypeOf<EntityAutomationState>()});
    AddEntity(kAutomationUid, 12161);
    SetGlobal(project::logic::DynamicPropertyCode::G_AUTOMATION_BUBBLE_CURRENT, Int64::New(10));
  }

  /// With no replay owed, or with one from `start`; the field's task is due at `fieldTime`, if given.
  void LogInAt(std::optional<int64_t> fieldTime, std::optional<int64_t> replayFrom = std::nullopt) {
    if (fieldTime)
      AddEntity(kFieldUid, kField,
                {{project::logic::DynamicPropertyCode::AUTOMATION_LAST_EXECUTE_TIME, Int64::New(*fieldTime)}});
    // Written in both cases, so the state is true exactly when `replayFrom` is given.
    SetGlobal(project::logic::DynamicPropertyCode::G_OFFLINE_CALCULATION_STATE, Boolean::New(replayFrom.has_value()));
    if (replayFrom) {
      SetGlobal(project::logic::DynamicPropertyCode::G_AUTOMATION_CALCULATION_START_TIME, Int64::New(*replayFrom));
      SetGlobal(project::logic::DynamicPropertyCode::G_OFFLINE_CALCULATION_AVAILABLE_TIME_ONE_TIME, Int64::New(60'000));
    }
    if (!replayFrom) return LogIn();
    Cmd::Login({}, [](const pb::net_login_back& login) {
      // `login` is captured by value because the work may run after the callback's reference has
      // ended.
      ThreadManager::Instance()->Do(nullptr, [login] { DataSyncManager::Instance()->Login(login); }, "Test.LogIn");
    });
    Expect(Cmd::Login);
    server.Reply(request, LoginReply());
    Digest();
  }
};

}  // namespace project
