/*
 * Makes a batch of tries by one row of the chance table and stores the new place in the cycle in
 * the caller's property.
 */
#include "rules/logic/probability_ensure.h"

#include "base/system/random.h"
#include "rules/table/settings.schema.h"

namespace rules {

void TarnwickProbabilityEnsure::CalcEnsure(Ptr<Int64> property, int64_t ensureTid, uint32_t count,
                                           const std::function<void()>& callback) {
  const auto row = EnsureTable::Get(ensureTid);
  if (!row) return;
  const int64_t ensure = std::max<int64_t>(row->ensure, 0), against = std::max<int64_t>(row->ensure_against, 0);
  const int64_t probability = std::max<int64_t>(row->probability, 0), increase = row->increasing_probability;
  const int64_t cycle = against + ensure;
  // A truncating remainder, as the stored counters expect.
  const auto place = [cycle](int64_t tries) { return cycle == 0 ? tries : tries % cycle; };
  // One generator for all the tries, seeded with the clock's ticks.
  Random random = Random::SeededByLocalTicks();
  int64_t value = property->Value();
  for (uint32_t i = 0; i < count; ++i) {
    // Read again for each try, since the callback may have changed the counter.
    value = property->Value();
    const int64_t at = place(SaturatingAdd(value, i));
    if (at < against) continue;
    // With against 2, ensure 3, probability 1000 and increase 500, places 2 and 3 have chances of
    // 1000 and 1500, and place 4 always hits.
    const bool hit = at == cycle - 1 || random.Int64(0, PROBABILITY_BASE) < probability + increase * (at - against);
    if (hit && callback) callback();
  }
  property->SetValue(place(SaturatingAdd(value, count)));
}

}  // namespace rules
