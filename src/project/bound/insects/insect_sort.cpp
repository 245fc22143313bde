/*
 * Gives rarity levels single bits by table position: the fourth gets 8.
 */
#include "project/bound/insects/insect_sort.h"

#include "rules/table/insects.schema.h"

namespace project {

std::vector<std::pair<int64_t, int64_t>> InsectRarityFilterMap() {
  std::vector<std::pair<int64_t, int64_t>> map;
  // Unsigned, so that shifting out the top bit is well defined.
  uint64_t bit = 1;
  for (const InsectLevelTable& level : InsectLevelTable::Get()) {
    map.emplace_back(level.tid, static_cast<int64_t>(bit));
    bit <<= 1;
  }
  return map;
}

}  // namespace project
