// Draws by weight. Like every draw of a unit they come from Random::Shared(), which a test steers with Random::Script.
#pragma once

#include "base/system/random.h"
#include "rules/common.h"

namespace rules::logic {

/// Makes one draw in [0, the weights' sum), and gives the first position whose running sum exceeds it. Nothing unless
/// that sum is positive.
std::optional<int32_t> PickIndexByWeight(std::span<const int64_t> weights);

/// The same over any range: `PickIndexByWeight(rows, &HotSellBonusTable::weight)`.
template <class Items, class WeightOf>
std::optional<int32_t> PickIndexByWeight(const Items& items, WeightOf weightOf) {
  std::vector<int64_t> weights;
  for (const auto& item : items) weights.push_back(std::invoke(weightOf, item));
  return PickIndexByWeight(weights);
}

/// The item itself, or null.
template <class Items, class WeightOf>
auto PickByWeight(const Items& items, WeightOf weightOf) -> decltype(&*items.begin()) {
  const std::optional<int32_t> index = PickIndexByWeight(items, weightOf);
  return index ? &*std::ranges::next(items.begin(), *index) : nullptr;
}

}  // namespace rules::logic
