#pragma once

#include "orvanta/resource/resource_manager.h"
#include "orvanta/time/time.h"
#include "project/bound/automation/automation_task_manager.h"
#include "project/bound/automation/entities/entity_automation_state.h"
#include "project/common.h"
#include "rules/logic/insects/insect.h"
#include "rules/logic/properties.schema.h"
#include "rules/protobuf/entity.pb.h"
#include "rules/protobuf/net_login.pb.h"
#include "rules/structure/protobuf_utility.h"
#include "rules/structure/records/creatures.h"
#include "rules/table/container.schema.h"
#include "support/base/clean_slate.h"
#include "support/project/whole_client.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {

/// A step that does what the test says, and by default moves on after `delay`.
class ScriptStep : public AutomationStepInfo {
 public:
  static inline std::function<Ref<StepResultInfo>(AutomationTask&)> s_Run;
  static inline std::function<bool(AutomationTask&, int64_t&)> s_Delay;

  Ref<StepResultInfo> Run(AutomationTask& task, const Step&) override {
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

ON_EACH_TEST(AutomationScriptStep) {
  ScriptStep::s_Run = nullptr;
  ScriptStep::s_Delay = nullptr;
}

/// The client with the scheduler and the building state, against a scripted server. The login has the automation
/// entity (uid 1) and a field (uid 2) whose workplace creates tasks of kWork; the tasks run ScriptStep.
class AutomationTest : public WholeClientTest {
 public:
  static constexpr Tid kWork = 200001001, kField = 30, kHarvest = 31, kPost = 143233, kWorkplace = 10101;
  static constexpr Uid kAutomationUid = 1, kFieldUid = 2;
  /// The game's clock once logged in: the server's, which stands still in tests.
  static constexpr int64_t kServerNow = 1'700'000'000'000;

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
    (*entity.mutable_dynamic_property())[tarnwick::table::DynamicPropertyCode::LEVEL] = Encoded(Int64::New(1));
    for (const auto& [property, value] : properties) (*entity.mutable_dynamic_property())[property] = Encoded(value);
    return entity;
  }

  /// An insect in the pack, placed at a building (0 for none).
  void AddInsect(Uid uid, Uid building, Tid tid = 11) {
    pb::resource_container& pack =
        (*saved.resources.mutable_resource_container_map())[ResourceContainerCode::INSECT_PACK];
    pack.set_capacity(30);
    pb::resource& insect = *pack.add_resources();
    insect.set_uid(uid), insect.set_tid(tid), insect.set_count(1);
    const Ref<DSInsectData> data = DSInsectData::New();
    data->Members().WorkEntityUid->SetValue(building);
    (*insect.mutable_extra())[rules::logic::ResourcePropertyCode::INSECT_DATA] = Encoded(data);
  }
  static Ref<orvanta::Resource> Insect(Uid uid) {
    return ResourceManager::Instance()->GetResourceFromContainer(uid, ResourceContainerCode::INSECT_PACK);
  }
  /// Moves an insect of the pack to a building (0 for none) in the running game.
  void PlaceInsect(Uid insect, Uid building) {
    const Ref<orvanta::Resource> resource = Insect(insect);
    OnWorker([&] {
      TransactionScope transaction;
      logic::InsectDataOf(resource)->Members().WorkEntityUid->SetValue(building);
      transaction.Commit(false);
    });
    Step(2);
  }
  /// A capsule of a box in the scene, or in the pack.
  void AddCapsule(Uid uid, Tid tid, Tid container = ResourceContainerCode::CAPSULE) {
    pb::resource_container& fitted = (*saved.resources.mutable_resource_container_map())[container];
    fitted.set_capacity(30);
    pb::resource& capsule = *fitted.add_resources();
    capsule.set_uid(uid), capsule.set_tid(tid), capsule.set_count(1);
  }
  /// Sends the login and answers it, without waiting for its end.
  void SendLogin() {
    Cmd::Login({}, [](const pb::net_login_back& login) {
      ThreadManager::Instance()->Do(nullptr, [login] { DataSyncManager::Instance()->Login(login); }, "Test.LogIn");
    });
    Expect(Cmd::Login);
    server.Reply(request, LoginReply());
    Digest();
  }

  std::vector<const TypeInfo*> Singletons() const {
    std::vector<const TypeInfo*> singletons{&TypeOf<AutomationTaskManager>(), &TypeOf<EntityAutomationState>()};
    singletons.insert(singletons.end(), moreSingletons.begin(), moreSingletons.end());
    return singletons;
  }
  std::vector<const TypeInfo*> moreSingletons;
  std::string extraContent;

  /// The task starts that one replay may make.
  int64_t capOfStarts = 1000;

  /// Runs the step of that name once on the task: its result and what it parked on.
  std::pair<StepResultInfo::ResultCode, FreezeData> Run(std::string_view name, Ref<AutomationTask> task) {
    std::pair<StepResultInfo::ResultCode, FreezeData> outcome;
    // The step moves the task on into the list: no pass may run it before the test has looked.
    Scheduler().SetIsPausing(true);
    OnWorker([&] {
      const Ref<StepResultInfo> result = AutomationStepCache::Get(name)->Run(*task, {});
      outcome.first = result->Result;
      if (const FreezeData* freeze = result->GetFreezeData()) outcome.second = *freeze;
    });
    return outcome;
  }
  /// A fresh task of kWork for the field, not yet listed.
  Ref<AutomationTask> NewTask(int64_t executeTime) {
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
    StartGame(Format(R"(
      properties OnBuilding = 1
        AUTOMATION_LAST_EXECUTE_TIME
        SHOW_IN_SCENE
        CAPSULE_RESOURCE_UID
      properties Shared = 2  target=Group
        G_OFFLINE_CALCULATION_STATE
        G_OFFLINE_CALCULATION_AVAILABLE_TIME_ONE_TIME
        G_AUTOMATION_LAST_TASK_EXECUTE_TIME
        G_AUTOMATION_CALCULATION_START_TIME
        G_AUTOMATION_BUBBLE_CURRENT
      entity Automation = 12161
        flow PostProcessing = 143233
          NOW_TIME
      entity Field = 30
        flow Harvest = 31
          NOW_TIME
      entity Box = 11009  infinitely
      table AutomationFixedValueTable
        FREE_AVAILABLE_TIME_S  float_value=1
        OFFLINE_CALC_MAX_TASK_EXECUTE_COUNT  float_value={0}
      table AutomationEntityWorkplaceQueueTable
        30  workplace=10101
      table AutomationWorkPlaceTable
        10101  default_task=200001001 entity_list=[30, 9217]
      table ResourceContainerTable  type=ResourceContainerTypeCode.RESOURCE base_capacity=30
        ResourceContainerCode.INSECT_PACK
        ResourceContainerCode.CAPSULE
        ResourceContainerCode.CAPSULE_PACK
      table ResourceDBTypeTable
        8  container=ResourceContainerCode.INSECT_PACK repeat_num=1
        9  container=ResourceContainerCode.CAPSULE repeat_num=1
      table ResourceTable  db_type=8
        Ant = 11
        Capsule = 50  db_type=9
        OddCapsule = 51  db_type=9
      table InsectBoxInfoTable
        50  insect_capacity=4
      table EntityLockoutTable
        EntityLockoutCode.ERROR
        EntityLockoutCode.NO_ENOUGH_AUTOMATION_BUBBLE
    )",
                     capOfStarts) +
                  extraContent,
              Singletons());
    AddEntity(kAutomationUid, 12161);
    SetGlobal(rules::logic::DynamicPropertyCode::G_AUTOMATION_BUBBLE_CURRENT, Int64::New(10));
  }

  /// With no replay owed, or with one from `start`; the field's task is due at `fieldTime`, if given.
  void LogInAt(std::optional<int64_t> fieldTime, std::optional<int64_t> replayFrom = std::nullopt) {
    if (fieldTime)
      AddEntity(kFieldUid, kField,
                {{rules::logic::DynamicPropertyCode::AUTOMATION_LAST_EXECUTE_TIME, Int64::New(*fieldTime)}});
    SetGlobal(rules::logic::DynamicPropertyCode::G_OFFLINE_CALCULATION_STATE, Boolean::New(replayFrom.has_value()));
    if (replayFrom) {
      SetGlobal(rules::logic::DynamicPropertyCode::G_AUTOMATION_CALCULATION_START_TIME, Int64::New(*replayFrom));
      SetGlobal(rules::logic::DynamicPropertyCode::G_OFFLINE_CALCULATION_AVAILABLE_TIME_ONE_TIME, Int64::New(60'000));
    }
    if (!replayFrom) return LogIn();
    SendLogin();
  }
};

}  // namespace project
