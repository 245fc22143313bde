// What the player gains, achieves and visits.
#pragma once

#include "orvanta/task/task.h"
#include "project/zendik_sdk/reporter/event_reporter_base.h"

namespace project {

/// One gain or loss that the server pushed. For a currency the id and the uid are 0.
struct ResourceEventReporter : EventReporterBase {
  struct EventInfo {
    Tid resourceId = 0;
    Uid resourceUid = 0;
    /// Negative for a loss.
    int64_t num = 0;
    /// Afterwards, over all containers.
    int64_t balance = 0;
    Tid container = 0;
    int64_t balanceContainer = 0;
    int64_t reason = 0;
    bool operator==(const EventInfo&) const = default;
  };
  static void ReportEvent(const EventInfo& info);
};

/// A task has changed its state. Throws unless it has a row.
struct TaskEventReporter : EventReporterBase {
  struct EventInfo {
    Tid taskTid = 0;
    TaskState state{};
  };
  static void ReportEvent(const EventInfo& info);
};

/// A step of the tutorial is done.
struct GuideEventReporter : EventReporterBase {
  struct EventInfo {
    int64_t guidId = 0;
    int64_t stepId = 0;
  };
  static void ReportEvent(const EventInfo& info);
};

struct ExpressOrderEventReporter : EventReporterBase {
  enum class EventType : int32_t { Unlock = 1, Complete, Over };
  struct EventInfo {
    /// The order's task tids, joined with commas.
    std::string orderId;
    EventType eventType{};
  };
  static void ReportEvent(const EventInfo& info);
};

struct DungeonEnterEventReport : EventReporterBase {
  enum class EventType : int32_t { Ship = 1, Island };
  struct EventInfo {
    Tid dungeonId = 0;
    bool inShipScene = false;
  };
  static void ReportEvent(const EventInfo& info);
};

struct DungeonUnlockEventReport : EventReporterBase {
  struct EventInfo {
    Tid dungeonId = 0;
  };
  static void ReportEvent(const EventInfo& info);
};

struct PlayerDeathEventReport : EventReporterBase {
  struct EventInfo {
    Tid sceneId = 0;
  };
  static void ReportEvent(const EventInfo& info);
};

struct BackToShipSceneEventReport : EventReporterBase {
  struct EventInfo {
    /// The scene that the player leaves.
    Tid sceneId = 0;
  };
  static void ReportEvent(const EventInfo& info);
};

struct ShipModuleLayoutEventReporter : EventReporterBase {
  enum class EventType : int32_t { Buy = 1, Place, PutAway, Repair };
  struct EventInfo {
    EventType eventType{};
    Tid shipId = 0;
  };
  static void ReportEvent(const EventInfo& info);
};

struct ShipUpgradeEventReporter : EventReporterBase {
  struct EventInfo {
    int64_t level = 0;
  };
  static void ReportEvent(const EventInfo& info);
};

}  // namespace project
