/*
 * Turns what happens to machines, buildings, decorations and the bag into analytics events. Each
 * report is a single Send call that maps the record's fields to the property names of the event,
 * which often differ from the field names.
 */
#include "project/zendik_sdk/reporter/building_reporters.h"

#include "project/table/decoration.schema.h"

namespace project {

void MaterialsProcessingEventReporter::ReportEvent(const EventInfo& info) {
  Send("prod", {{"prod_action", info.eventType}, {"prod_machine", info.machineTid}, {"prod_id", info.resourceTid}});
}

void QueueExtendEventReporter::ReportEvent(const EventInfo& info) {
  Send("mach_slots", {{"mach_id", info.entityTid}, {"slots_id", info.extendTid}});
}

void BuildingEventReporter::ReportEvent(const EventInfo& info) {
  Send("machine_make", {{"machine_type", info.eventType}, {"machine_id", info.buildingId}});
}

void BuildingInteractionEventReport::ReportEvent(const EventInfo& info) {
  Send("machine_intr", {{"intr_action", info.eventType}, {"machine_id", info.entityTid}});
}

void BuffBuildingUpgradeEventReporter::ReportEvent(const EventInfo& info) {
  Send("anemone_up", {{"item_up", info.eventType}, {"lv_up", info.level}});
}

// Two enumerations go out side by side: placing a building sends 1 and 1, putting away a
// decoration sends 2 and 2.
void DecorateEventReporter::ReportEvent(const EventInfo& info) {
  Send("furnish", {{"item_type", info.eventType}, {"furnish_action", info.actionType}, {"item_id", info.resourceId}});
}

void DecorateProduceEventReporter::ReportEvent(const EventInfo& info) {
  // The tags are looked up before Send is entered, so a missing row throws even while the SDK is
  // not up.
  Send("furnit_make",
       {{"funit_id", info.resourceId}, {"funit_type", DecorationInfoTable::Get(info.resourceId)->tag.ToVector()}});
}

void TimeAccelerateEventReport::ReportEvent(const EventInfo& info) {
  // The time goes out in milliseconds, just as the record holds it.
  Send("sands_cost", {{"sands_action", info.eventType},
                      {"item_id", info.entityTid},
                      {"time_left", info.time},
                      {"sands_num", info.consume}});
}

void BackpackUpgradeEventReporter::ReportEvent(const EventInfo& info) {
  Send("pack_up", {{"item_up", info.eventType}, {"lv_up", info.level}});
}

}  // namespace project
