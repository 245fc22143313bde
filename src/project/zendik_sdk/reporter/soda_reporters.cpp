/*
 * Reports how soda is made, sold, drunk, researched and used in challenges. For making and
 * selling, the report first walks the task map to learn whether an order or a mission wants that
 * soda, then adds the way the player came in, which is shared static state that must be set
 * beforehand.
 */
#include "project/zendik_sdk/reporter/soda_reporters.h"

#include "orvanta/task/task_manager.h"
#include "project/table/resource.schema.h"
#include "project/table/tasks.schema.h"

namespace project {
namespace {

// The task types that count as a mission. A type that is neither here nor ORDER sets no flag in
// DemandFor, so a new kind of mission has to be added to this list to be seen.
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

// One instance in Start or Complete is enough; an empty list gives false.
bool AnyAwaitsInput(const Ref<List<Task>>& instances) {
  for (const Ref<Task>& task : instances) {
    if (task->GetState() == TaskState::Start || task->GetState() == TaskState::Complete) return true;
  }
  return false;
}

SodaDemand DemandFor(Tid sodaTid) {
  SodaDemand demand;
  for (const auto& [taskTid, instances] : TaskManager::Instance()->GetTaskMap()) {
    // Each lookup depends on the one before: a task with no waiting instance, no row or no input
    // package ends up as a null input and is skipped below.
    const RowPtr<TaskTable> task = AnyAwaitsInput(instances) ? TaskTable::Get(taskTid) : nullptr;
    const RowPtr<ResourcePackageTable> input = task ? ResourcePackageTable::Get(task->input) : nullptr;
    if (!input || !input->resource.Contains(sodaTid)) continue;
    // The flags add up over all tasks: if an ORDER task and a MAIN task both take this soda, both
    // end true, and a later task cannot clear them.
    demand.order |= task->type == TaskTypeCode::ORDER;
    demand.mission |= std::ranges::count(kMissionTypes, task->type) > 0;
  }
  return demand;
}

}  // namespace

void SodaEventReporter::ReportEvent(const EventInfo& info) {
  // Walks the whole task map on every report, even if Send then drops the event.
  const SodaDemand demand = DemandFor(info.resourceTid);
  Send("soda", {{"soda_action", info.eventType},
                {"soda_id", info.resourceTid},
                {"is_pelican_order", demand.order},
                {"is_mssion_order", demand.mission},
                {"enter_way", EnterWay}});
}

void SodaUseEventReport::ReportEvent(const EventInfo& info) {
  Send("soda_use", {{"bubble_left", info.value}, {"soda_id", info.sodaId}});
}

void SodaResearchEventReporter::ReportEvent(const EventInfo& info) {
  // Without a predecessor, the earlier pair keeps its default 0 and is sent as 0, not left out.
  Send("soda_core", {{"core_id_pre", info.lastAbilityId},
                     {"core_lv_pre", info.lastAbilityLevel},
                     {"core_id_new", info.abilityId},
                     {"core_lv_new", info.abilityLevel}});
}

void SodaChallengeEventReporter::ReportEvent(const EventInfo& info) {
  Send("fizzer_challenge",
       {{"challenge_type", info.eventType}, {"challenge_soda", info.resourceTid}, {"soda_num", info.count}});
}

}  // namespace project
