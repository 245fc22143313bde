/*
 * Turns the records of building, decoration and bag events into named properties. ReportEvent
 * copies the record into Event and clears the table, then calls the OnReport here and sends what
 * it added. The quoted names are what goes out, so a record's field can be renamed freely but a
 * property cannot.
 */
#include "rules/zendik_sdk/reporter/building_reporters.h"

#include "rules/table/decoration.schema.h"

namespace rules {

// The enumeration belongs to the record; EventTypeOf makes it reachable through the reporter.
DESCRIBE_ENUM(BuildingInteractionEventReport::EventType, "Project.ZendikSdk.Reporter.BuildingInteractionEventReport",
              Enter, Exit);

void MaterialsProcessingEventReporter::OnReport() {
  AddProperty("prod_action", Event.eventType);
  AddProperty("prod_machine", Event.machineTid);
  AddProperty("prod_id", Event.resourceTid);
}

void QueueExtendEventReporter::OnReport() {
  AddProperty("mach_id", Event.entityTid);
  AddProperty("slots_id", Event.extendTid);
}

void BuildingEventReporter::OnReport() {
  AddProperty("machine_type", Event.eventType);
  AddProperty("machine_id", Event.buildingId);
}

void BuildingInteractionEventReport::OnReport() {
  AddProperty("intr_action", Event.eventType);
  AddProperty("machine_id", Event.entityTid);
}

void BuffBuildingUpgradeEventReporter::OnReport() {
  AddProperty("item_up", Event.eventType);
  AddProperty("lv_up", Event.level);
}

void DecorateEventReporter::OnReport() {
  // Both enumerations go out as numbers: putting away a decoration sends item_type 2 and
  // furnish_action 2.
  AddProperty("item_type", Event.eventType);
  AddProperty("furnish_action", Event.actionType);
  AddProperty("item_id", Event.resourceId);
}

void DecorateProduceEventReporter::OnReport() {
  AddProperty("funit_id", Event.resourceId);
  // The row is read before Send, so a decoration without one sends no event at all.
  AddProperty("funit_type", DecorationInfoTable::Get(Event.resourceId)->tag.ToVector());
}

void TimeAccelerateEventReport::OnReport() {
  AddProperty("sands_action", Event.eventType);
  AddProperty("item_id", Event.entityTid);
  AddProperty("time_left", Event.time);
  AddProperty("sands_num", Event.consume);
}

void BackpackUpgradeEventReporter::OnReport() {
  AddProperty("item_up", Event.eventType);
  AddProperty("lv_up", Event.level);
}

}  // namespace rules
