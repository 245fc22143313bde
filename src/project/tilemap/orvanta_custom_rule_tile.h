#pragma once

#include "display/tilemap/rule_tile.h"
#include "project/common.h"

namespace project {

/// An isometric rule tile whose `Random` rules pick their sprite by configured weights, the same for a cell every time
/// the map is drawn, so painted ground shows a chosen mix of variants.
class OrvantaCustomRuleTile : public display::IsometricRuleTile {
  REFLECTED(OrvantaCustomRuleTile);

 public:
  /// The weight of each sprite index, for every rule of the tile.
  std::vector<int32_t> weightForIndex;

  /// An index in [0, length) by weight, from the shared generator seeded by the cell; the generator's sequence is left
  /// as it was. 0, with an error logged, when fewer weights than sprites are configured.
  int RandomIndexForWeight(Vec3i position, int length) const;
  /// The generator's seed for a cell.
  static uint32_t CellSeed(int32_t x, int32_t y);

 protected:
  int RandomSpriteIndex(Vec3i cell, const display::TilingRule&, int spriteCount) const override {
    return RandomIndexForWeight(cell, spriteCount);
  }
};

}  // namespace project
