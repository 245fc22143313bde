// Small steps that units of many features take.
#pragma once

#include "rules/common.h"
#include "rules/logic/base/game_unit.h"
#include "rules/logic/base/unit_utility.h"

namespace rules::logic {

// With Counts, the commonest dynamic properties. Where one is only read, none counts as empty.
using IdList = List<Int64>;
using FlagMap = Dictionary<int64_t, Boolean>;

bool Holds(Ptr<const IdList> list, int64_t id);
/// False if it was not there.
bool RemoveFirst(IdList& list, int64_t id);

/// 0 or false for a missing key.
template <class Map>
auto EntryOf(const Ref<Map>& map, int64_t key) {
  return ValueOf(map ? map->GetItem(key) : nullptr);
}
void AddToEntry(Counts& map, int64_t key, int64_t amount);
void AddToProperty(ComputeUnitParam& param, Tid property, int64_t amount);
/// Empties a list or a dictionary, if there is one.
void ClearProperty(const ComputeUnitParam& param, Tid property);

/// A table's condition: 0 for none, or a task that must be over.
inline bool IsConditionOver(Tid task) { return task == 0 || Tasks().IsOver(task); }
/// False only when the task is known to have been running already. With a server, a refusal here decides nothing.
bool StartTaskAnew(Tid task);

/// Whether the client parameter, the milliseconds that the player was offered to skip, is within a minute of the truth.
bool ClientAgreesOnTimeLeft(ComputeUnitParam& param, int64_t timeLeft);

/// A step whose work is the server's, or the scene's.
class EmptyStep : public ComputeUnit {
  Status Run(ComputeUnitParam&) override { return Success; }
};

}  // namespace rules::logic
