/*
 * Picks sprite variants by weight through the shared generator, which is seeded from the cell for
 * one draw and then put back.
 */
#include "project/tilemap/orvanta_custom_rule_tile.h"

#include "base/object/scope_exit.h"
#include "base/system/random.h"

namespace project {

DESCRIBE(OrvantaCustomRuleTile, "").Field(FIELD(weightForIndex));

uint32_t OrvantaCustomRuleTile::CellSeed(int32_t x, int32_t y) {
  const uint64_t v = static_cast<uint64_t>(static_cast<int64_t>(x)) * 32769u + 2882343476u;
  const auto a = static_cast<uint32_t>(v >> 11);
  const uint32_t b = static_cast<uint32_t>(x) * 32769u - 1252720161u;
  const uint32_t h = (a ^ static_cast<uint32_t>(y) ^ b) * 129u;
  return (h + 88294316u) ^ ((h << 11) + 1620568064u);
}

int OrvantaCustomRuleTile::RandomIndexForWeight(Vec3i position, int length) const {
  Random& shared = Random::Shared();
  const uint64_t saved = shared.State();
  // The guard is set up before seeding, so the early error return restores the state too.
  const ScopeExit restore([&] { shared.Restore(saved); });
  shared.Seed(CellSeed(position.x, position.y));
  if (std::ssize(weightForIndex) < length) {
    Log::Error("sprite数量大于已配置的权重数量");
    return 0;
  }
  int64_t total = 0;
  for (int i = 0; i < length; ++i) total += weightForIndex[i];
  if (total <= 0) return length - 1;
  auto left = static_cast<int32_t>(shared.Int64(0, total));
  // With weights 1, 3, 2 a draw of 0 or 1 gives index 2, 2 to 4 give index 1, and 5 gives index 0.
  for (int index = length - 1; index >= 0; --index) {
    if ((left -= weightForIndex[index]) < 0) return index;
  }
  return length - 1;
}

}  // namespace project
