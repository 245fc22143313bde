/*
 * Turns crop, compost and insect records into event properties. ReportEvent puts the record in
 * Event and clears the table before it calls an OnReport here, then sends what was added. Only the
 * insect event needs more than its record: InsectKind looks up the resource's row.
 */
#include "rules/zendik_sdk/reporter/farming_reporters.h"

#include "base/text/text.h"
#include "rules/table/resource.schema.h"

namespace rules {
namespace {

// The first type besides INSECT. Types {INSECT, 7} give 7; {INSECT, 7, 8} log an error and still
// give 7; INSECT alone gives no value.
std::optional<int64_t> InsectKind(Tid resourceTid) {
  const auto& types = ResourceTable::Get(resourceTid)->type;
  std::optional<int64_t> kind;
  for (const Tid type : types) {
    if (type == ResourceTypeCode::INSECT) continue;
    if (kind) Log::Error("昆虫类型[{0}]超过1种[{1}]!", resourceTid, Join(types, ", "));
    kind = kind.value_or(type);
  }
  return kind;
}

}  // namespace

void PlantingEventReporter::OnReport() {
  AddProperty("agr_type", Event.eventType);
  AddProperty("crop_id", Event.seedTid);
  // A plain bool fits the number template better than the optional overload, so it goes out as 1
  // or 0.
  AddProperty("isgiant", Event.giant);
}

void PlantingCheckEventReport::OnReport() {
  AddProperty("crop_id", Event.seedTid);
  AddProperty("mature_time", Event.time);
  AddProperty("watering", Event.water);
  AddProperty("fertility", Event.fertility);
}

void PlantingSeedCheckEventReport::OnReport() { AddProperty("crop_id", Event.seedTid); }

void PlantingFertilizeEventReport::OnReport() {
  AddProperty("fertilizer_id", Event.fertilizerId);
  AddProperty("machine_id", Event.buildingId);
  AddProperty("crop_id", Event.seedId);
}

void FertilizerUpgradeEventReport::OnReport() { AddProperty("lv_up", Event.level); }

void SeedPacketUpgradeEventReport::OnReport() { AddProperty("seed_lv", Event.level); }

void InsectEventReporter::OnReport() {
  // Without a kind this adds nothing, and the event goes out with the other three properties.
  AddProperty("bettle_type", InsectKind(Event.resourceTid));
  AddProperty("bettle_action", Event.eventType);
  AddProperty("bettle_id", Event.resourceTid);
  AddProperty("mach_id", Event.entityTid);
}

}  // namespace rules
