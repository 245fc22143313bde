/*
 * Reports changes to the player's resources, tasks, tutorial, orders, dungeons and ship. Most
 * records go to Send unchanged, while resource and task reports add a type read from the tables,
 * and the dungeon report turns a flag into a numbered location.
 */
#include "project/zendik_sdk/reporter/progress_reporters.h"

#include "project/table/resource.schema.h"
#include "project/table/tasks.schema.h"

namespace project {
namespace {

// An id without a row gives an empty list instead of throwing, so the change itself is still
// reported.
std::vector<Tid> TypesOfResource(Tid resourceTid) {
  const RowPtr<ResourceTable> row = ResourceTable::Get(resourceTid);
  return row ? row->type.ToVector() : std::vector<Tid>();
}

}  // namespace

void ResourceEventReporter::ReportEvent(const EventInfo& info) {
  // The uid is sent as text, unlike the other numbers here; a uid of 0 becomes the text 0. The
  // type list is present even when it is empty, since an empty list still counts as a value for
  // Send.
  Send("resource_change", {{"resource_id", info.resourceId},
                           {"resource_num", std::to_string(info.resourceUid)},
                           {"resource_type", TypesOfResource(info.resourceId)},
                           {"nums", info.num},
                           {"balance_total", info.balance},
                           {"container", info.container},
                           {"balance_container", info.balanceContainer},
                           {"change_way", info.reason}});
}

void TaskEventReporter::ReportEvent(const EventInfo& info) {
  Send("mission", {{"mission_num", info.taskTid},
                   {"mission_type", TaskTable::Get(info.taskTid)->type},
                   {"mission_status", info.state}});
}

void GuideEventReporter::ReportEvent(const EventInfo& info) {
  Send("guide_finish", {{"guide_id", info.guidId}, {"guide_stepid", info.stepId}});
}

void ExpressOrderEventReporter::ReportEvent(const EventInfo& info) {
  Send("pelican_order", {{"order_id", info.orderId}, {"order_status", info.eventType}});
}

void DungeonEnterEventReport::ReportEvent(const EventInfo& info) {
  // The flag becomes an enumeration value, so entering from the ship sends 1 and from elsewhere 2.
  Send("dreamland_enter",
       {{"enter_location", info.inShipScene ? EventType::Ship : EventType::Island}, {"land_id", info.dungeonId}});
}

void DungeonUnlockEventReport::ReportEvent(const EventInfo& info) {
  Send("dreamland_unlock", {{"land_id", info.dungeonId}});
}

void PlayerDeathEventReport::ReportEvent(const EventInfo& info) { Send("death", {{"scene", info.sceneId}}); }

void BackToShipSceneEventReport::ReportEvent(const EventInfo& info) {
  Send("back_toship", {{"island_id", info.sceneId}});
}

void ShipModuleLayoutEventReporter::ReportEvent(const EventInfo& info) {
  Send("dock", {{"module_action", info.eventType}, {"module_id", info.shipId}});
}

void ShipUpgradeEventReporter::ReportEvent(const EventInfo& info) { Send("main_ship", {{"ship_lv", info.level}}); }

}  // namespace project
