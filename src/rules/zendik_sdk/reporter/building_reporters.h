// Machines, buildings, decorations and the bag.
#pragma once

#include "rules/common.h"
#include "rules/zendik_sdk/reporter/event_reporter_base.h"

namespace rules {
namespace event_info {

struct MaterialsProcessingEventReporter {
  // Counting starts at 1, so the zero that eventType defaults to matches neither value: a record
  // whose kind was never set goes out as 0. The other EventType enumerations here follow the same
  // rule.
  enum class EventType : int32_t { Start = 1, Harvest };
  EventType eventType{};
  /// The resource that the machine was placed from.
  Tid machineTid = 0;
  Tid resourceTid = 0;
};

// Both ids go out: entityTid as mach_id and extendTid as slots_id.
struct QueueExtendEventReporter {
  Tid entityTid = 0;
  Tid extendTid = 0;
};

struct BuildingEventReporter {
  // These numbers are sent as machine_type, so reordering the names would change the meaning of
  // the reported data.
  enum class EventType : int32_t { Capsule = 1, Base };
  EventType eventType{};
  Tid buildingId = 0;
};

struct BuildingInteractionEventReport {
  enum class EventType : int32_t { Enter = 1, Exit };
  EventType eventType{};
  Tid entityTid = 0;
};

struct BuffBuildingUpgradeEventReporter {
  enum class EventType : int32_t { Building = 1, Buff };
  EventType eventType{};
  // Sent as lv_up, the same property name that the bag's upgrade uses for a capacity.
  int64_t level = 0;
};

// What was handled and what was done with it are separate choices, so each of the four pairs can
// be reported.
struct DecorateEventReporter {
  enum class EventType : int32_t { Building = 1, Decorate };
  enum class ActionType : int32_t { Place = 1, PutAway };
  EventType eventType{};
  ActionType actionType{};
  Tid resourceId = 0;
};

struct DecorateProduceEventReporter {
  // Serves twice: it is sent as funit_id, and it is the key of the DecorationInfoTable row whose
  // tags are sent.
  Tid resourceId = 0;
};

struct TimeAccelerateEventReport {
  enum class EventType : int32_t { Show = 1, Success };
  // Tells the two moments apart within one event name; the remaining fields are sent in both
  // cases.
  EventType eventType{};
  Tid entityTid = 0;
  /// In milliseconds.
  int64_t time = 0;
  // Sent as sands_num.
  int64_t consume = 0;
};

struct BackpackUpgradeEventReporter {
  enum class EventType : int32_t { Cell = 1, Soda };
  EventType eventType{};
  /// The new capacity.
  int64_t level = 0;
};

}  // namespace event_info

// The first base argument is the reporter itself, which gives the shared instance its type. The
// second is the record, which needs its namespace spelled out because both have the same name.
struct MaterialsProcessingEventReporter
    : SharedEventReporter<MaterialsProcessingEventReporter, event_info::MaterialsProcessingEventReporter, "prod"> {
 private:
  // Private, because callers go through ReportEvent, which sets Event and empties the table first.
  // Called on its own, it would add the properties of the previous record and send nothing.
  void OnReport() override;
};

/// A machine's queue gets another place.
struct QueueExtendEventReporter
    : SharedEventReporter<QueueExtendEventReporter, event_info::QueueExtendEventReporter, "mach_slots"> {
 private:
  void OnReport() override;
};

/// A capsule is made, or a facility unlocked.
struct BuildingEventReporter
    : SharedEventReporter<BuildingEventReporter, event_info::BuildingEventReporter, "machine_make"> {
 private:
  void OnReport() override;
};

struct BuildingInteractionEventReport
    : SharedEventReporter<BuildingInteractionEventReport, event_info::BuildingInteractionEventReport, "machine_intr"> {
 private:
  void OnReport() override;
};

struct BuffBuildingUpgradeEventReporter
    : SharedEventReporter<BuffBuildingUpgradeEventReporter, event_info::BuffBuildingUpgradeEventReporter,
                          "anemone_up"> {
 private:
  void OnReport() override;
};

// The base passes on only the record's EventType, so the second enumeration is named here for
// callers.
struct DecorateEventReporter
    : SharedEventReporter<DecorateEventReporter, event_info::DecorateEventReporter, "furnish"> {
  using ActionType = EventInfo::ActionType;

 private:
  void OnReport() override;
};

/// Throws unless the decoration has a row.
struct DecorateProduceEventReporter
    : SharedEventReporter<DecorateProduceEventReporter, event_info::DecorateProduceEventReporter, "furnit_make"> {
 private:
  void OnReport() override;
};

/// The offer to skip a wait is shown, or paid for.
struct TimeAccelerateEventReport
    : SharedEventReporter<TimeAccelerateEventReport, event_info::TimeAccelerateEventReport, "sands_cost"> {
 private:
  void OnReport() override;
};

// One event for two kinds of growth, told apart by eventType, which is sent as item_up.
struct BackpackUpgradeEventReporter
    : SharedEventReporter<BackpackUpgradeEventReporter, event_info::BackpackUpgradeEventReporter, "pack_up"> {
 private:
  void OnReport() override;
};

}  // namespace rules
