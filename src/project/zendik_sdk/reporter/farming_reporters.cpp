/*
 * Reports what the player does with crops, fertilizer and insects. Most reports copy the record
 * straight into Send; the insect report first derives a kind from the resource table.
 */
#include "project/zendik_sdk/reporter/farming_reporters.h"

#include "base/text/text.h"
#include "project/table/resource.schema.h"

namespace project {
namespace {

// Gives the first type of the resource that is not the general INSECT, or nothing if there is no
// other.
std::optional<int64_t> InsectKind(Tid resourceTid) {
  const auto& types = ResourceTable::Get(resourceTid)->type;
  std::optional<int64_t> kind;
  for (const Tid type : types) {
    if (type == ResourceTypeCode::INSECT) continue;
    if (kind) Log::Error("昆虫类型[{0}]超过1种[{1}]!", resourceTid, Join(types, ", "));
    // Keeps the first kind found: types INSECT, 7, 9 log one error at 9 and still return 7.
    kind = kind.value_or(type);
  }
  return kind;
}

}  // namespace

void PlantingEventReporter::ReportEvent(const EventInfo& info) {
  Send("agr", {{"agr_type", info.eventType}, {"crop_id", info.seedTid}, {"isgiant", info.giant}});
}

void PlantingCheckEventReport::ReportEvent(const EventInfo& info) {
  Send(
      "crop_check",
      {{"crop_id", info.seedTid}, {"mature_time", info.time}, {"watering", info.water}, {"fertility", info.fertility}});
}

void PlantingSeedCheckEventReport::ReportEvent(const EventInfo& info) {
  Send("seed_info", {{"crop_id", info.seedTid}});
}

void PlantingFertilizeEventReport::ReportEvent(const EventInfo& info) {
  Send("fertilize", {{"fertilizer_id", info.fertilizerId}, {"machine_id", info.buildingId}, {"crop_id", info.seedId}});
}

void FertilizerUpgradeEventReport::ReportEvent(const EventInfo& info) {
  Send("fertilizer_up", {{"lv_up", info.level}});
}

void SeedPacketUpgradeEventReport::ReportEvent(const EventInfo& info) { Send("seed_up", {{"seed_lv", info.level}}); }

void InsectEventReporter::ReportEvent(const EventInfo& info) {
  // An insect with no kind beyond INSECT is reported without bettle_type, because Send skips a
  // property that has no value.
  Send("bettle", {{"bettle_type", InsectKind(info.resourceTid)},
                  {"bettle_action", info.eventType},
                  {"bettle_id", info.resourceTid},
                  {"mach_id", info.entityTid}});
}

}  // namespace project
