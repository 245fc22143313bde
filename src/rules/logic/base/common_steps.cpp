/*
 * Small reads and updates of lists, counters and tasks, in which a missing entry counts as 0 or as
 * not found. Sums saturate, so a counter near the int64 limit stays there instead of wrapping
 * round.
 */
#include "rules/logic/base/common_steps.h"

namespace rules::logic {

bool Holds(Ptr<const IdList> list, int64_t id) { return list && list->GetItemIndexByValue(id) >= 0; }

bool RemoveFirst(IdList& list, int64_t id) { return static_cast<bool>(list.DelItem(list.GetItemIndexByValue(id))); }

void AddToEntry(Counts& map, int64_t key, int64_t amount) {
  map.SetItem(key, SaturatingAdd(ValueOf(map.GetItem(key)), amount));
}

void AddToProperty(ComputeUnitParam& param, Tid property, int64_t amount) {
  param.SetDynamicProperty(property, SaturatingAdd(ValueOf(param.GetDynamicProperty<Int64>(property)), amount));
}

void ClearProperty(const ComputeUnitParam& param, Tid property) {
  if (const auto collection = param.GetDynamicProperty<ICollection>(property)) collection->Clear();
}

// A refused start still counts as anew when a server is there to decide, or when no such task
// exists.
bool StartTaskAnew(Tid task) {
  return Tasks().Start(task) || TaskManager::Catalogue()->HasServer() || !Tasks().GetTask(task);
}

// For 120,000 shown, 60,000 to 180,000 passes. Testing for a negative first keeps the subtraction
// from overflowing.
bool ClientAgreesOnTimeLeft(ComputeUnitParam& param, int64_t timeLeft) {
  constexpr int64_t kTolerance = 60'000;
  const int64_t shown = param.RequireRequestParam<Int64>()->Value();
  return shown >= 0 && timeLeft >= shown - kTolerance && timeLeft <= SaturatingAdd(shown, kTolerance);
}

}  // namespace rules::logic
