/*
 * Picks a position with a chance in proportion to its weight, from a single random draw.
 */
#include "rules/logic/base/weighted_pick.h"

#include "base/math/numbers.h"

namespace rules::logic {

std::optional<int32_t> PickIndexByWeight(std::span<const int64_t> weights, Random& random) {
  int64_t total = 0;
  for (const int64_t weight : weights) total = SaturatingAdd(total, weight);
  if (total <= 0) return std::nullopt;

  const int64_t draw = random.Int64(0, total);
  int32_t index = 0;
  // With weights 2, 0, 3, draws 0 and 1 give 0, and draws 2 to 4 give 2.
  for (int64_t sum = weights[0]; sum <= draw; sum = SaturatingAdd(sum, weights[index])) ++index;
  return index;
}

}  // namespace rules::logic
