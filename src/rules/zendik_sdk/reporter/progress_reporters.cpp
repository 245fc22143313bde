/*
 * Turns game events such as resource changes, task states and dungeon visits into named analytics
 * properties. An OnReport reads the fields of Event and hands them to AddProperty under the names
 * that the report uses. Most values pass through as they are; resource and task types are looked
 * up in the config tables, and the place of a dungeon entry is derived from a flag.
 */
#include "rules/zendik_sdk/reporter/progress_reporters.h"

#include "rules/table/resource.schema.h"
#include "rules/table/tasks.schema.h"

namespace rules {
namespace {

// A resource without a row gives an empty list, so its gain or loss is still reported, only
// without types.
std::vector<Tid> TypesOfResource(Tid resourceTid) {
  const RowPtr<ResourceTable> row = ResourceTable::Get(resourceTid);
  return row ? row->type.ToVector() : std::vector<Tid>();
}

}  // namespace

void ResourceEventReporter::OnReport() {
  AddProperty("resource_id", Event.resourceId);
  AddProperty("resource_num", std::to_string(Event.resourceUid));
  AddProperty("resource_type", TypesOfResource(Event.resourceId));
  AddProperty("nums", Event.num);
  AddProperty("balance_total", Event.balance);
  AddProperty("container", Event.container);
  AddProperty("balance_container", Event.balanceContainer);
  AddProperty("change_way", Event.reason);
}

void TaskEventReporter::OnReport() {
  AddProperty("mission_num", Event.taskTid);
  AddProperty("mission_type", TaskTable::Get(Event.taskTid)->type);
  AddProperty("mission_status", Event.state);
}

void GuideEventReporter::OnReport() {
  AddProperty("guide_id", Event.guidId);
  AddProperty("guide_stepid", Event.stepId);
}

void ExpressOrderEventReporter::OnReport() {
  AddProperty("order_id", Event.orderId);
  AddProperty("order_status", Event.eventType);
}

void DungeonEnterEventReport::OnReport() {
  // The flag becomes an enum value that starts at 1: true gives Ship (1), false gives Island (2).
  AddProperty("enter_location", Event.inShipScene ? EventType::Ship : EventType::Island);
  AddProperty("land_id", Event.dungeonId);
}

void DungeonUnlockEventReport::OnReport() { AddProperty("land_id", Event.dungeonId); }

void PlayerDeathEventReport::OnReport() { AddProperty("scene", Event.sceneId); }

void ShipModuleLayoutEventReporter::OnReport() {
  AddProperty("module_action", Event.eventType);
  AddProperty("module_id", Event.shipId);
}

void ShipUpgradeEventReporter::OnReport() { AddProperty("ship_lv", Event.level); }

void BackToShipSceneEventReport::OnReport() { AddProperty("island_id", Event.islandId); }

}  // namespace rules
