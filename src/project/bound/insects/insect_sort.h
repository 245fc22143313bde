// The sort types and rarity bits of the insect lists.
#pragma once

#include "project/common.h"

namespace project {

/// What an insect list is ordered by.
enum class InsectResourceSortType : int32_t {
  Tid = 0,
  Level = 1,
  Efficiency = 2,
  MoveSpeed = 3,
  BubbleConsumption = 4
};

/// The rarity levels in table order, each with its bit of the insect list filter: 1, 2, 4, ... Made from the table on
/// each call, so that it always follows the table.
std::vector<std::pair<int64_t, int64_t>> InsectRarityFilterMap();

}  // namespace project
