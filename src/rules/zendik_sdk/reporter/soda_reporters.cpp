/*
 * Fills the analytics properties for making, selling, drinking and researching soda and for
 * selling challenges. Most values come straight from Event. The soda event adds two that are
 * worked out when it is reported: DemandFor walks the player's current tasks and tells whether an
 * order or a mission still wants that soda. It also reads the static EnterWay, which has to be set
 * before the report.
 */
#include "rules/zendik_sdk/reporter/soda_reporters.h"

#include "orvanta/task/task_manager.h"
#include "rules/table/resource.schema.h"
#include "rules/table/tasks.schema.h"

namespace rules {
namespace {

// The task types that count as a mission. ORDER is left out because DemandFor reports it under a
// flag of its own; a type in neither group sets no flag, even if its task asks for the soda.
constexpr Tid kMissionTypes[] = {TaskTypeCode::MAIN,
                                 TaskTypeCode::MAIN_HIDE,
                                 TaskTypeCode::MAIN_HIDE_AUTO_START,
                                 TaskTypeCode::MAIN_HIDE_AUTO_COMPLETE,
                                 TaskTypeCode::MAIN_HIDE_AUTO_START_AUTO_COMPLETE,
                                 TaskTypeCode::BRANCH,
                                 TaskTypeCode::BRANCH_HIDE,
                                 TaskTypeCode::BRANCH_HIDE_AUTO_START,
                                 TaskTypeCode::BRANCH_HIDE_AUTO_COMPLETE,
                                 TaskTypeCode::BRANCH_HIDE_AUTO_START_AUTO_COMPLETE,
                                 TaskTypeCode::SUB_TASK_AUTO_COMPLETE,
                                 TaskTypeCode::SUB_TASK_MANUAL_COMPLETE,
                                 TaskTypeCode::STORY,
                                 TaskTypeCode::STORY_MANUAL_START,
                                 TaskTypeCode::STORY_MANUAL_START_AUTO_COMPLETE,
                                 TaskTypeCode::PERFORM_MANUAL_COMPLETE,
                                 TaskTypeCode::PERFORM_AUTO_COMPLETE};

struct SodaDemand {
  bool order = false;
  bool mission = false;
};

// One instance in Start or Complete is enough, whatever state the others are in. An empty list
// gives false.
bool AnyAwaitsInput(const Ref<List<Task>>& instances) {
  for (const Ref<Task>& task : instances) {
    if (task->GetState() == TaskState::Start || task->GetState() == TaskState::Complete) return true;
  }
  return false;
}

// Goes through the whole task map without stopping early, since the two flags are independent and
// different tasks may set them. An ORDER task in Start whose input package contains the soda sets
// `order`; a BRANCH task with the same input sets `mission`, and with both present both are true.
SodaDemand DemandFor(Tid sodaTid) {
  SodaDemand demand;
  for (const auto& [taskTid, instances] : TaskManager::Instance()->GetTaskMap()) {
    // The lookups are chained through null: no waiting instance, no task row or no input package
    // each leave `input` null, and the task is skipped.
    const RowPtr<TaskTable> task = AnyAwaitsInput(instances) ? TaskTable::Get(taskTid) : nullptr;
    const RowPtr<ResourcePackageTable> input = task ? ResourcePackageTable::Get(task->input) : nullptr;
    if (!input || !input->resource.Contains(sodaTid)) continue;
    demand.order |= task->type == TaskTypeCode::ORDER;
    demand.mission |= std::ranges::count(kMissionTypes, task->type) > 0;
  }
  return demand;
}

}  // namespace

DESCRIBE_ENUM(SodaEventReporter::Way, "Project.Zendik.SodaEventReporter", Main, Detail, Sell);

void SodaEventReporter::OnReport() {
  const SodaDemand demand = DemandFor(Event.resourceTid);
  AddProperty("soda_action", Event.eventType);
  AddProperty("soda_id", Event.resourceTid);
  AddProperty("is_pelican_order", demand.order);
  AddProperty("is_mssion_order", demand.mission);
  AddProperty("enter_way", EnterWay);
}

void SodaUseEventReport::OnReport() {
  AddProperty("bubble_left", Event.value);
  AddProperty("soda_id", Event.sodaId);
}

void SodaResearchEventReporter::OnReport() {
  // With no earlier technology in the line, the event's defaults stand and both `pre` values are
  // 0.
  AddProperty("core_id_pre", Event.lastAbilityId);
  AddProperty("core_lv_pre", Event.lastAbilityLevel);
  AddProperty("core_id_new", Event.abilityId);
  AddProperty("core_lv_new", Event.abilityLevel);
}

void SodaChallengeEventReporter::OnReport() {
  AddProperty("challenge_type", Event.eventType);
  AddProperty("challenge_soda", Event.resourceTid);
  AddProperty("soda_num", Event.count);
}

}  // namespace rules
