// Draws by weight. Like every draw of a unit they come from Random::Shared(), which a test steers with Random::Script,
// unless the rule names a generator of its own.
#pragma once

#include "base/system/random.h"
#include "rules/common.h"

namespace rules::logic {

/// Makes one draw in [0, the weights' sum), and gives the first position whose running sum exceeds it. Nothing unless
/// that sum is positive.
std::optional<int32_t> PickIndexByWeight(std::span<const int64_t> weights, Random& random = Random::Shared());

/// The same over any range: `PickIndexByWeight(rows, &HotSellBonusTable::weight)`.
template <class Items, class WeightOf>
std::optional<int32_t> PickIndexByWeight(const Items& items, WeightOf weightOf, Random& random = Random::Shared()) {
  std::vector<int64_t> weights;
  for (const auto& item : items) weights.push_back(std::invoke(weightOf, item));
  return PickIndexByWeight(std::span<const int64_t>(weights), random);
}

/// The item itself, or null.
template <class Items, class WeightOf>
auto PickByWeight(const Items& items, WeightOf weightOf, Random& random = Random::Shared())
    -> decltype(&*items.begin()) {
  const std::optional<int32_t> index = PickIndexByWeight(items, weightOf, random);
  return index ? &*std::ranges::next(items.begin(), *index) : nullptr;
}

}  // namespace rules::logic
