// The store behind EntityAutomationState, which its files share: one for the process, dropped at each logout.
#pragma once

#include <mutex>
#include <optional>
#include <unordered_map>

#include "orvanta/data_structure/scalar.h"
#include "project/bound/automation/entities/entity_automation_state.h"

namespace project::automation_store {

using Counts = OrderedMap<Uid, OrderedMap<Tid, int32_t>>;
using StartTimes = OrderedMap<Uid, int64_t>;
using Info = EntityAutomationState::BubblePreDeductInfo;
using RunningTime = EntityAutomationState::RunningTime;

/// Everything is static: one store for the process, dropped at each logout.
struct Store {
  std::mutex mutex;  // guards what follows, up to the persisted maps
  OrderedMap<Uid, Ref<AutomationTask>> tasks;
  OrderedMap<Uid, Tid> workTids;
  OrderedMap<Uid, RunningTime> running;
  OrderedMap<Uid, Tid> lockouts;
  OrderedMap<Uid, Info> reservations;
  int64_t preDeduct = 0;
  bool noEnough = false;
  Ref<Int64> currentBubble;
  OrderedMap<Uid, std::vector<Ref<Resource>>> insects;
  bool listenExecuteTime = false;

  // Handlers. Made and dropped on the main thread, or while the replay ends.
  std::unordered_map<const Object*, Subscription> workEntityHandlers;
  std::unordered_map<Uid, Subscription> executeTimeHandlers;
  std::unordered_map<Uid, Subscription> executeTimeWaits;
  std::vector<Subscription> handlers;
  Subscription bubbleChange;
  Subscription bubbleAdd;

  std::mutex countMutex;
  std::optional<Counts> counts;
  std::mutex startMutex;
  std::optional<StartTimes> starts;
};

/// The one store.
Store& S();

}  // namespace project::automation_store
