#include "pack/list_rules.h"

#include <set>

#include "base/text/text.h"
#include "rules/table/islands.schema.h"
#include "rules/table/scenes.schema.h"

namespace pack {
namespace {

/// The entries of a list column, or nothing where the row leaves it out or holds one value.
std::span<const Json> Entries(const Json& row, std::string_view column) {
  const Json* value = row.Find(column);
  return value && value->IsArray() ? value->Items() : std::span<const Json>();
}

/// The columns that `upper` bounds from above: its name with the word max made min or init, end begin or start, high
/// low; and max made default, a value that the row starts from within its bounds.
std::vector<std::string_view> LowerBoundsOf(const ColumnType& type, std::string_view upper) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kBounds{
      {{"max", "min"}, {"end", "begin"}, {"end", "start"}, {"high", "low"}, {"max", "init"}, {"max", "default"}}};
  std::vector<std::string_view> bounds;
  const std::vector<std::string> words = Split(upper, '_');
  for (const auto& [high, low] : kBounds) {
    for (size_t at = 0; at < words.size(); ++at) {
      if (words[at] != high) continue;
      std::vector<std::string> lower = words;
      lower[at] = low;
      const TableColumn* column = type.FindColumn(Join(lower, "_"));
      if (column && std::ranges::find(bounds, column->name) == bounds.end()) bounds.push_back(column->name);
    }
  }
  return bounds;
}

/// Of a value that the row starts from (its name has the word default or init) and whose upper bound the schema
/// declares, the lower bound: the upper's name with min for max.
std::string_view StartBoundOf(const ColumnType& type, std::string_view start) {
  const std::vector<std::string> words = Split(start, '_');
  for (size_t at = 0; at < words.size(); ++at) {
    if (words[at] != "default" && words[at] != "init") continue;
    std::vector<std::string> upper = words, lower = words;
    upper[at] = "max";
    lower[at] = "min";
    const TableColumn* bound = type.FindColumn(Join(upper, "_"));
    const TableColumn* column = type.FindColumn(Join(lower, "_"));
    if (bound && (bound->check == "max" || bound->check == "maxornone") && column) return column->name;
  }
  return {};
}

/// A list names rows, and goes with no other list: a row named twice would only be shown or offered twice.
bool IsSetOfRows(const ColumnType& type, const TableColumn& column) {
  if (column.type->kind != ColumnType::Kind::Array || column.refers.empty() || column.refers == "text" ||
      column.refers == "asset" || !column.along.empty() || !column.pairs.empty() || !column.check.empty()) {
    return false;
  }
  // A value that is one of its entries (check=among) leaves it a set.
  return std::ranges::none_of(type.columns, [&](const TableColumn& other) {
    return (other.along == column.name && other.check != "among") || other.pairs == column.name;
  });
}

class ListRules {
 public:
  explicit ListRules(const ContentRows& rows) : m_Rows(rows) {}

  void Check() {
    std::set<std::string, std::less<>> checked;
    for (const ConfigTable* table : ConfigTable::All()) {
      if (!table->HasTids() || !m_Rows.Compiled().places.contains(table->EntryName())) continue;
      if (!checked.emplace(table->Name()).second) continue;
      const TableRows& rows = m_Rows.Of(table->Name());
      for (const TableColumn& column : rows.Table().RowType().columns) CheckColumn(rows, column);
      CheckGrowingSteps(rows);
    }
    CheckIslandCells();
    CheckSceneUids();
  }

  /// A table of steps, each naming the one that follows by `next` (the bag's, by which it grows), holds more at each:
  /// a `capacity` that falls would take room from the player as it grows. Where the column does not hold the most
  /// that something holds (check=capacity), 0 or less is without a limit.
  void CheckGrowingSteps(const TableRows& rows) {
    const ColumnType& type = rows.Table().RowType();
    const TableColumn* next = type.FindColumn("next");
    const TableColumn* capacity = type.FindColumn("capacity");
    if (!next || !capacity || next->refers != rows.Table().Name() || next->type->kind == ColumnType::Kind::Array) {
      return;
    }
    const bool limited = capacity->check == "capacity";
    constexpr int64_t kNoLimit = std::numeric_limits<int64_t>::max();
    const auto room = [&](const Json& row) {
      const int64_t held = Number(&row, "capacity");
      return !limited && held <= 0 ? kNoLimit : held;
    };
    for (const auto& [key, row] : rows.All()) {
      const Json* following = Number(&row, "next") > 0 ? rows.Find(Number(&row, "next")) : nullptr;
      // A step without a limit may lead to another without one: that takes no room either.
      if (!following || room(*following) > room(row) || room(*following) == kNoLimit) continue;
      throw ContentError(
          Format("{0}: {1} row {2}: next={3}: the step {3} ({4}) holds {5}, and this one {6}: the next step holds "
                 "more",
                 rows.PlaceOf(TidOf(row)), rows.Table().Name(), TidOf(row), TidOf(*following),
                 rows.PlaceOf(TidOf(*following)), Number(following, "capacity"), Number(&row, "capacity")));
    }
  }

 private:
  void CheckColumn(const TableRows& rows, const TableColumn& column) {
    const ColumnType& type = rows.Table().RowType();
    const bool isSet = IsSetOfRows(type, column);
    std::map<std::string, int64_t> owners;  // by the value's text, for check=once
    for (const auto& [key, row] : rows.All()) {
      const int64_t tid = TidOf(row);
      const auto fail = [&](const std::string& why) {
        throw ContentError(
            Format("{0}: {1} row {2}: {3}: {4}", rows.PlaceOf(tid), rows.Table().Name(), tid, column.name, why));
      };
      const std::span<const Json> entries = Entries(row, column.name);
      if (column.check == "filled" && entries.empty()) {
        fail("it is empty, and the game reads at least its first entry");
      }
      if (column.check == "counted") {
        int64_t counted = 0;
        for (const int64_t count : Numbers(row, column.along)) counted += std::max<int64_t>(count, 0);
        if (std::ssize(entries) != counted) {
          fail(Format("it has {0} entries, and {1} counts {2}: one for each", entries.size(), column.along, counted));
        }
      }
      if (isSet) {
        std::set<int64_t> seen;
        for (const int64_t each : Numbers(row, column.name)) {
          if (each > 0 && !seen.insert(each).second) {
            fail(Format("it names {0} twice: each of the rows of {1} that it lists stands in it once", each,
                        column.refers));
          }
        }
      }
      if (column.check == "rising" || column.check == "peak") {
        for (size_t i = 1; i < entries.size(); ++i) {
          if (!entries[i].IsNumber() || !entries[i - 1].IsNumber() || entries[i].Number() >= entries[i - 1].Number()) {
            continue;
          }
          fail(Format("entry {0} ({1}) is below entry {2} ({3}): the rules take them from the lowest up", i + 1,
                      entries[i].ToString(), i, entries[i - 1].ToString()));
        }
      }
      if (column.check == "once") {
        const Json* value = row.Find(column.name);
        const std::string text = value ? value->ToString() : std::string();
        const auto [first, isNew] = value ? owners.try_emplace(text, tid) : std::pair(owners.end(), true);
        if (!isNew) {
          fail(
              Format("{0} is row {1}'s already ({2}): no two rows give the same, and the game would find only the "
                     "first",
                     text, first->second, rows.PlaceOf(first->second)));
        }
      }
      if (column.check == "among" && Number(&row, column.name) > 0) {
        const std::vector<int64_t> listed = Numbers(row, column.along);
        if (std::ranges::find(listed, Number(&row, column.name)) == listed.end()) {
          fail(Format("{0} is not among the row's {1} [{2}]: it names one of them", Number(&row, column.name),
                      column.along, Join(listed, ", ")));
        }
      }
      if (column.check == "max" || column.check == "maxornone") {
        for (const std::string_view lower : LowerBoundsOf(type, column.name)) CheckBound(row, column, lower, fail);
      }
      if (const std::string_view lower = StartBoundOf(type, column.name); !lower.empty()) {
        const Json* start = row.Find(column.name);
        const Json* bound = row.Find(lower);
        if (start && bound && start->IsNumber() && bound->IsNumber() && start->Number() < bound->Number()) {
          fail(
              Format("{0} is below {1}={2}, which bounds it from below: the game would start from a value that "
                     "it can never be set to",
                     start->ToString(), lower, bound->ToString()));
        }
      }
    }
  }

  /// Each upper bound, alone or entry by entry, is at least its lower bound; with maxornone, one of 0 or less is none.
  template <class Fail>
  static void CheckBound(const Json& row, const TableColumn& column, std::string_view lowerName, const Fail& fail) {
    const Json* upper = row.Find(column.name);
    const Json* lower = row.Find(lowerName);
    if (!upper || !lower) return;  // a bound left out is the table's default, which the schema holds in order
    const std::span<const Json> uppers = upper->IsArray() ? upper->Items() : std::span<const Json>(upper, 1);
    const std::span<const Json> lowers = lower->IsArray() ? lower->Items() : std::span<const Json>(lower, 1);
    for (size_t i = 0; i < uppers.size() && i < lowers.size(); ++i) {
      if (!(uppers[i].IsNumber() && lowers[i].IsNumber())) continue;
      const double high = uppers[i].Number(), low = lowers[i].Number();
      if (column.check == "maxornone" && high <= 0) continue;
      if (high < low) {
        fail(Format("{0}{1} is below {2}={3}, which it bounds from above",
                    upper->IsArray() ? Format("entry {0}, ", i + 1) : std::string(), uppers[i].ToString(), lowerName,
                    lowers[i].ToString()));
      }
    }
  }

  /// The world map plans a voyage over the cells of its sea, on which an island stands alone; an island of no fixed
  /// cell is put on the map by the game.
  void CheckIslandCells() {
    const TableRows& islands = m_Rows.Of(IslandTable::s_Table.Name());
    std::map<std::pair<int64_t, std::string>, int64_t> standing;
    for (const auto& [key, row] : islands.All()) {
      const int64_t tid = TidOf(row);
      const Json* cell = row.Find("position");
      if (!cell || Number(&row, "type") == IslandTypeCode::RANDOM) continue;
      const std::string at =
          cell->IsObject() ? Format("[{0}, {1}]", Number(cell, "x"), Number(cell, "y")) : cell->ToString();
      const auto [first, isNew] = standing.try_emplace({Number(&row, "sea_area"), at}, tid);
      if (isNew) continue;
      throw ContentError(
          Format("{0}: IslandTable row {1}: position={2}: the island {3} ({4}) stands on that cell of the same sea "
                 "already, and no voyage could be planned to either",
                 islands.PlaceOf(tid), tid, at, first->second, islands.PlaceOf(first->second)));
    }
  }

  /// A scene's sprites go by their uids, which the scene's objects are bound to: two of one uid would be one.
  void CheckSceneUids() {
    const TableRows& placed = m_Rows.Of(SceneSpriteTable::s_Table.Name());
    std::map<std::pair<int64_t, int64_t>, int64_t> standing;
    for (const auto& [key, row] : placed.All()) {
      const int64_t tid = TidOf(row), uid = Number(&row, "uid");
      if (uid == 0) continue;
      const auto [first, isNew] = standing.try_emplace({Number(&row, "scene"), uid}, tid);
      if (isNew) continue;
      throw ContentError(
          Format("{0}: SceneSpriteTable row {1}: uid={2}: row {3} ({4}) puts a sprite of that uid in "
                 "the same scene already, and the scene would show one of them",
                 placed.PlaceOf(tid), tid, uid, first->second, placed.PlaceOf(first->second)));
    }
  }

  const ContentRows& m_Rows;
};

}  // namespace

void CheckListsAndBounds(const ContentRows& rows) { ListRules(rows).Check(); }

}  // namespace pack
