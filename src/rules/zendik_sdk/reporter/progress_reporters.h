// What the player gains, achieves and visits.
#pragma once

#include "orvanta/task/task.h"
#include "rules/common.h"
#include "rules/zendik_sdk/reporter/event_reporter_base.h"

namespace rules {
namespace event_info {

struct ResourceEventReporter {
  Tid resourceId = 0;
  Uid resourceUid = 0;
  /// Negative for a loss.
  int64_t num = 0;
  /// Afterwards, over all containers.
  int64_t balance = 0;
  Tid container = 0;
  int64_t balanceContainer = 0;
  int64_t reason = 0;
  bool operator==(const ResourceEventReporter&) const = default;
};

struct TaskEventReporter {
  Tid taskTid = 0;
  TaskState state{};
};

struct GuideEventReporter {
  int64_t guidId = 0;
  int64_t stepId = 0;
};

struct ExpressOrderEventReporter {
  enum class EventType : int32_t { Unlock = 1, Complete, Over };
  /// The order's task tids, joined with commas.
  std::string orderId;
  EventType eventType{};
};

struct DungeonEnterEventReport {
  enum class EventType : int32_t { Ship = 1, Island };
  Tid dungeonId = 0;
  bool inShipScene = false;
};

struct DungeonUnlockEventReport {
  Tid dungeonId = 0;
};

struct PlayerDeathEventReport {
  Tid sceneId = 0;
};

struct ShipModuleLayoutEventReporter {
  enum class EventType : int32_t { Buy = 1, Place, PutAway, Repair };
  EventType eventType{};
  Tid shipId = 0;
};

struct ShipUpgradeEventReporter {
  int64_t level = 0;
};

struct BackToShipSceneEventReport {
  /// The scene that the player leaves.
  Tid islandId = 0;
};

}  // namespace event_info

/// One gain or loss that the server pushed. For a currency the id and the uid are 0. Its one instance is the resource
/// implementation's.
struct ResourceEventReporter : EventReport<event_info::ResourceEventReporter, "resource_change"> {
 private:
  void OnReport() override;
};

/// A task has changed its state. Throws unless it has a row. Its one instance is the task handle's.
struct TaskEventReporter : EventReport<event_info::TaskEventReporter, "mission"> {
 private:
  void OnReport() override;
};

/// A step of the tutorial is done. Each guide manager has its own.
struct GuideEventReporter : EventReport<event_info::GuideEventReporter, "guide_finish"> {
 private:
  void OnReport() override;
};

struct ExpressOrderEventReporter
    : SharedEventReporter<ExpressOrderEventReporter, event_info::ExpressOrderEventReporter, "pelican_order"> {
 private:
  void OnReport() override;
};

struct DungeonEnterEventReport
    : SharedEventReporter<DungeonEnterEventReport, event_info::DungeonEnterEventReport, "dreamland_enter"> {
 private:
  void OnReport() override;
};

struct DungeonUnlockEventReport
    : SharedEventReporter<DungeonUnlockEventReport, event_info::DungeonUnlockEventReport, "dreamland_unlock"> {
 private:
  void OnReport() override;
};

struct PlayerDeathEventReport
    : SharedEventReporter<PlayerDeathEventReport, event_info::PlayerDeathEventReport, "death"> {
 private:
  void OnReport() override;
};

/// The player leaves the current scene for the ship. Each renderer that reports it has its own.
struct BackToShipSceneEventReport : EventReport<event_info::BackToShipSceneEventReport, "back_toship"> {
 private:
  void OnReport() override;
};

struct ShipModuleLayoutEventReporter
    : SharedEventReporter<ShipModuleLayoutEventReporter, event_info::ShipModuleLayoutEventReporter, "dock"> {
 private:
  void OnReport() override;
};

struct ShipUpgradeEventReporter
    : SharedEventReporter<ShipUpgradeEventReporter, event_info::ShipUpgradeEventReporter, "main_ship"> {
 private:
  void OnReport() override;
};

}  // namespace rules
