// Machines, buildings, decorations and the bag.
#pragma once

#include "project/zendik_sdk/reporter/event_reporter_base.h"

namespace project {

struct MaterialsProcessingEventReporter : EventReporterBase {
  enum class EventType : int32_t { Start = 1, Harvest };
  struct EventInfo {
    EventType eventType{};
    /// The resource that the machine was placed from.
    Tid machineTid = 0;
    Tid resourceTid = 0;
  };
  static void ReportEvent(const EventInfo& info);
};

/// A machine's queue gets another place.
struct QueueExtendEventReporter : EventReporterBase {
  struct EventInfo {
    Tid entityTid = 0;
    Tid extendTid = 0;
  };
  static void ReportEvent(const EventInfo& info);
};

/// A capsule is made, or a facility unlocked.
struct BuildingEventReporter : EventReporterBase {
  enum class EventType : int32_t { Capsule = 1, Base };
  struct EventInfo {
    EventType eventType{};
    Tid buildingId = 0;
  };
  static void ReportEvent(const EventInfo& info);
};

struct BuildingInteractionEventReport : EventReporterBase {
  enum class EventType : int32_t { Enter = 1, Exit };
  struct EventInfo {
    EventType eventType{};
    Tid entityTid = 0;
  };
  static void ReportEvent(const EventInfo& info);
};

struct BuffBuildingUpgradeEventReporter : EventReporterBase {
  enum class EventType : int32_t { Building = 1, Buff };
  struct EventInfo {
    EventType eventType{};
    int64_t level = 0;
  };
  static void ReportEvent(const EventInfo& info);
};

struct DecorateEventReporter : EventReporterBase {
  enum class EventType : int32_t { Building = 1, Decorate };
  enum class ActionType : int32_t { Place = 1, PutAway };
  struct EventInfo {
    EventType eventType{};
    ActionType actionType{};
    Tid resourceId = 0;
  };
  static void ReportEvent(const EventInfo& info);
};

/// Throws unless the decoration has a row.
struct DecorateProduceEventReporter : EventReporterBase {
  struct EventInfo {
    Tid resourceId = 0;
  };
  static void ReportEvent(const EventInfo& info);
};

/// The offer to skip a wait is shown, or paid for.
struct TimeAccelerateEventReport : EventReporterBase {
  enum class EventType : int32_t { Show = 1, Success };
  struct EventInfo {
    EventType eventType{};
    Tid entityTid = 0;
    /// In milliseconds.
    int64_t time = 0;
    int64_t consume = 0;
  };
  static void ReportEvent(const EventInfo& info);
};

struct BackpackUpgradeEventReporter : EventReporterBase {
  enum class EventType : int32_t { Cell = 1, Soda };
  struct EventInfo {
    EventType eventType{};
    /// The new capacity.
    int64_t level = 0;
  };
  static void ReportEvent(const EventInfo& info);
};

}  // namespace project
