#include <nlohmann/json.hpp>
#include <random>

#include "rules/common.h"
#include "rules/table/resource.schema.h"
#include "support/figure.h"
#include "support/tarnwick/tables.h"

namespace rules {
namespace {

constexpr int kBenchRows = 5'000;

int64_t BenchTid(int row) { return 110'010'001 + row % 50 * 10'000 + row / 50; }

nlohmann::ordered_json BenchResource(int row) {
  return {{"tid", BenchTid(row)},
          {"name", 400'000 + row},
          {"type", {row % 83, row % 7 + 1}},
          {"db_type", row % 16},
          {"level", row % 10},
          {"quality", 10'002'001 + row % 3},
          {"icon", Format("icon_resource_{0}", row)},
          {"desc", 500'000 + row},
          {"could_use", row % 4 == 0},
          {"price", row * 0.25},
          {"compost_power", row % 9 * 1.5},
          {"properties", {1, 4097 + row % 10}},
          {"values", {row, 100}},
          {"max_values", {row * 2, 0}},
          {"obtain_method", std::vector<int>(row % 3, row % 40)}};
}

std::string BenchJson() {
  nlohmann::ordered_json rows;
  for (int row = 0; row < kBenchRows; ++row) rows[ToText(BenchTid(row))] = BenchResource(row);
  return rows.dump();
}

/// Without ditto marks, which would only make it quicker.
std::string BenchIndented() {
  std::string text;
  for (const TableColumn& column : ResourceTable::s_Table.RowType().columns) text.append(column.name).append(",");
  text.back() = '\n';
  for (int row = 0; row < kBenchRows; ++row) {
    text += ToText(BenchTid(row)) + '\n';
    for (const auto& value : BenchResource(row)) text += ' ' + value.dump() + '\n';
  }
  return text;
}

/// Up to rows that can be found by tid. Neither side counts freeing what it has built.
double DecodeOverParse(const std::string& text) {
  const std::string json = BenchJson();
  return bench::RatioOfTimes([&] { return bench::RunningSeconds([&] { InstallTable<ResourceTable>(text); }); },
                             [&] {
                               nlohmann::json parsed;
                               return bench::RunningSeconds([&] { parsed = nlohmann::json::parse(json); });
                             });
}

FIGURE("table.decode", 0.33) { return DecodeOverParse(BenchJson()); }
FIGURE("table.indented", 0.33) { return DecodeOverParse(BenchIndented()); }

FIGURE("table.get", 1.5) {
  InstallTable<ResourceTable>(BenchJson());
  std::unordered_map<int64_t, const ResourceTable*> map;
  std::vector<int64_t> tids;
  for (const ResourceTable& row : ResourceTable::Get()) {
    map[row.tid] = &row;
    tids.push_back(row.tid);
  }
  std::ranges::shuffle(tids, std::mt19937(1));
  return Ratio([&] { std::ranges::for_each(tids, [](int64_t tid) { bench::Keep(ResourceTable::Get(tid)); }); },
               [&] { std::ranges::for_each(tids, [&](int64_t tid) { bench::Keep(map.find(tid)->second); }); });
}

}  // namespace
}  // namespace rules
