// Crops, compost and insects.
#pragma once

#include "project/zendik_sdk/reporter/event_reporter_base.h"

namespace project {

/// A crop is sown or harvested.
struct PlantingEventReporter : EventReporterBase {
  enum class EventType : int32_t { Planting = 1, Harvest };
  struct EventInfo {
    EventType eventType{};
    Tid seedTid = 0;
    bool giant = false;
  };
  static void ReportEvent(const EventInfo& info);
};

/// The player looks at a growing crop.
struct PlantingCheckEventReport : EventReporterBase {
  struct EventInfo {
    Tid seedTid = 0;
    /// Until it is ripe.
    int64_t time = 0;
    int64_t water = 0;
    int64_t fertility = 0;
  };
  static void ReportEvent(const EventInfo& info);
};

/// The player looks at a seed.
struct PlantingSeedCheckEventReport : EventReporterBase {
  struct EventInfo {
    Tid seedTid = 0;
  };
  static void ReportEvent(const EventInfo& info);
};

struct PlantingFertilizeEventReport : EventReporterBase {
  struct EventInfo {
    Tid fertilizerId = 0;
    Tid buildingId = 0;
    Tid seedId = 0;
  };
  static void ReportEvent(const EventInfo& info);
};

struct FertilizerUpgradeEventReport : EventReporterBase {
  struct EventInfo {
    int64_t level = 0;
  };
  static void ReportEvent(const EventInfo& info);
};

struct SeedPacketUpgradeEventReport : EventReporterBase {
  struct EventInfo {
    int64_t level = 0;
  };
  static void ReportEvent(const EventInfo& info);
};

/// An insect is gained, put to work at a machine or taken off it. Throws unless the insect has a row.
struct InsectEventReporter : EventReporterBase {
  enum class EventType : int32_t { Get = 1, Use, UnUse };
  struct EventInfo {
    EventType eventType{};
    Tid entityTid = 0;
    Tid resourceTid = 0;
  };
  static void ReportEvent(const EventInfo& info);
};

}  // namespace project
