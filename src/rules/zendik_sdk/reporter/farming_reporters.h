// Crops, compost and insects.
#pragma once

#include "rules/common.h"
#include "rules/zendik_sdk/reporter/event_reporter_base.h"

namespace rules {
namespace event_info {

struct PlantingEventReporter {
  enum class EventType : int32_t { Planting = 1, Harvest };
  EventType eventType{};
  Tid seedTid = 0;
  bool giant = false;
};

struct PlantingCheckEventReport {
  Tid seedTid = 0;
  /// Until it is ripe.
  int64_t time = 0;
  int64_t water = 0;
  int64_t fertility = 0;
};

struct PlantingSeedCheckEventReport {
  Tid seedTid = 0;
};

struct PlantingFertilizeEventReport {
  Tid fertilizerId = 0;
  Tid buildingId = 0;
  Tid seedId = 0;
};

struct FertilizerUpgradeEventReport {
  int64_t level = 0;
};

struct SeedPacketUpgradeEventReport {
  int64_t level = 0;
};

struct InsectEventReporter {
  enum class EventType : int32_t { Get = 1, Use, UnUse };
  EventType eventType{};
  Tid entityTid = 0;
  Tid resourceTid = 0;
};

}  // namespace event_info

/// A crop is sown or harvested.
struct PlantingEventReporter : SharedEventReporter<PlantingEventReporter, event_info::PlantingEventReporter, "agr"> {
 private:
  void OnReport() override;
};

/// The player looks at a growing crop.
struct PlantingCheckEventReport
    : SharedEventReporter<PlantingCheckEventReport, event_info::PlantingCheckEventReport, "crop_check"> {
 private:
  void OnReport() override;
};

/// The player looks at a seed.
struct PlantingSeedCheckEventReport
    : SharedEventReporter<PlantingSeedCheckEventReport, event_info::PlantingSeedCheckEventReport, "seed_info"> {
 private:
  void OnReport() override;
};

struct PlantingFertilizeEventReport
    : SharedEventReporter<PlantingFertilizeEventReport, event_info::PlantingFertilizeEventReport, "fertilize"> {
 private:
  void OnReport() override;
};

struct FertilizerUpgradeEventReport
    : SharedEventReporter<FertilizerUpgradeEventReport, event_info::FertilizerUpgradeEventReport, "fertilizer_up"> {
 private:
  void OnReport() override;
};

struct SeedPacketUpgradeEventReport
    : SharedEventReporter<SeedPacketUpgradeEventReport, event_info::SeedPacketUpgradeEventReport, "seed_up"> {
 private:
  void OnReport() override;
};

/// An insect is gained, put to work at a machine or taken off it. Throws unless the insect has a row.
struct InsectEventReporter : SharedEventReporter<InsectEventReporter, event_info::InsectEventReporter, "bettle"> {
 private:
  void OnReport() override;
};

}  // namespace rules
