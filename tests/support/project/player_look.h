// A player's figure with a slot for each part of its look, and the skins of the store that dress it.
#pragma once

#include "display/skeleton/skeleton_player.h"
#include "project/common.h"
#include "support/engine/temp_content.h"

namespace project {

inline constexpr int kHeadSlot = 0, kBodySlot = 1, kBagSlot = 2, kToolSlot = 3;

/// SkinStoreTable 1-3 the default head, body and bag; 4 a cap, 5 a shirt, 6 a suit, 7 a skin that the figure lacks,
/// 8 a pack.
/// With the fight rows that a player needs.
inline constexpr std::string_view kPlayerLookContent = R"(
table SkinStoreTable
  1  skin="head1"
  2  skin="body1"
  3  skin="bag1"
  4  skin="cap"
  5  skin="shirt"
  6  skin="suit"
  7  skin="nowhere"
  8  skin="pack"
table FightAttributeTypeTable  base_value=1 calc=1
  1001001  calc=2
  3001007
  3001008
  3001009
table FightConstantTable  value=1
  1
  2
)";

/// A store of hats 31 and 33, the coat 32 (owned from the start) and the bag 34, in a skin container of 10.
inline constexpr std::string_view kWardrobeContent = R"(
table ResourceContainerTable  type=ResourceContainerTypeCode.RESOURCE base_capacity=10
  ResourceContainerCode.SKIN
table ResourceTable  db_type=2
  31
  32
  33
  34
table SkinStoreTable
  31  skin_part=SkinPartCode.HEAD
  32  skin_part=SkinPartCode.BODY is_default_unlock=true
  33  skin_part=SkinPartCode.HEAD
  34  skin_part=SkinPartCode.BAG
)";

/// Writes "look.skeleton": every skin shows its own picture, named after it ("head", "body" and "bag" by default).
void WriteLook(const engine::TempContent& content);
/// The picture's name in the slot, or empty.
std::string ShownIn(const display::SkeletonPlayer& figure, int slot);
/// Head, body and bag.
std::string LookOf(const display::SkeletonPlayer& figure);

}  // namespace project
