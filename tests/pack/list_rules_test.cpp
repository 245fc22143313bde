#include "pack/list_rules.h"

#include "base/text/text.h"
#include "support/common.h"
#include "tarnwick/table/config_table.h"

namespace pack {
namespace {

/// A column named as an upper bound of another (`shipping_time_max` of `shipping_time_min`, `rank_end` of
/// `rank_begin`, `satiety_value_max` of `satiety_value_init`) says so, so that the packer holds the two in order: else
/// a range the wrong way round packs, and the game draws from nothing.
TEST(TableColumns, AnUpperBoundSaysSo) {
  const std::pair<std::string_view, std::string_view> bounds[] = {
      {"max", "min"}, {"end", "begin"}, {"end", "start"}, {"high", "low"}, {"max", "init"}};
  int found = 0;
  for (const ConfigTable* table : ConfigTable::All()) {
    for (const TableColumn& column : table->RowType().columns) {
      const std::vector<std::string> words = Split(column.name, '_');
      for (const auto& [upper, lower] : bounds) {
        for (size_t at = 0; at < words.size(); ++at) {
          if (words[at] != upper) continue;
          std::vector<std::string> other = words;
          other[at] = lower;
          if (!table->RowType().FindColumn(Join(other, "_"))) continue;
          ++found;
          EXPECT_TRUE(column.check == "max" || column.check == "maxornone") << table->Name() << "." << column.name;
        }
      }
    }
  }
  EXPECT_GT(found, 10);
}

}  // namespace
}  // namespace pack
