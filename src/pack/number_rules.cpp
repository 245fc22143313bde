#include "pack/number_rules.h"

#include "base/text/text.h"
#include "rules/table/buffs.schema.h"
#include "rules/table/fight.schema.h"
#include "rules/table/resource.schema.h"
#include "rules/table/sprites.schema.h"

namespace pack {
namespace {

/// A column whose every number is at least 1, and what the game would make of less.
struct AtLeastOne {
  std::string_view table, column, why;
};
constexpr AtLeastOne kAtLeastOne[] = {
    {"BubbleGameConfigTable", "game_time", "the round lasts that many seconds, so it would end as it starts"},
    {"BubbleGameConfigTable", "generate_speed",
     "the milliseconds between two bubbles: at 0 the game would make one on every frame"},
    {"CultivatePrimaryAnimalInfoTable", "incubate_value", "the points that hatching takes"},
    {"CultivatePrimaryAnimalInfoTable", "output_value",
     "the points that laying takes: at 0 the animal would lay on every calculation, without end"},
    {"FeedInfoTable", "add_satiety", "what a helping adds: the feed would be eaten and fill nothing"},
    {"ResourceSceneEditTable", "size", "the cells that it stands on: a building of no cells cannot be placed"},
    {"InsectBubbleConsumptionTable", "speed", "what a working insect uses up"},
    {"ExpressOrderTaskInfoTable", "output_box_count", "the order pays its output that many times"},
    {"QTEConfigTable", "qte_time", "the seconds that the player has to tap: at 0 no fish could be caught"},
    {"QTEConfigTable", "qte_required_tap", "the taps that a catch takes: at 0 it would be caught untouched"},
    {"FishTable", "normal_weight_min", "a catch weighs at least that much, and one of no weight is no catch"},
    {"InsectTable", "move_speed_min", "an insect of no speed never reaches its work"},
    {"InsectTable", "move_speed_max", "an insect of no speed never reaches its work"},
    {"FightAttributeTypeTable", "base_value", "the attribute's values are counted in it, and the rules divide by it"},
    {"CultivatePrimaryAnimalInfoTable", "life_min",
     "the animal lives that many seconds, so it would end as it hatches"},
    {"CultivatePrimaryAnimalInfoTable", "life_max",
     "the animal lives that many seconds, so it would end as it hatches"},
};

/// A column of times or amounts that counts down or adds, where below 0 reads as none, or the wrong way round.
struct NotBelowZero {
  std::string_view table, column, why;
};
constexpr NotBelowZero kNotBelowZero[] = {
    {"DungeonTable", "cd", "the seconds that the dungeon cools down after a visit"},
    {"AutomationFixedValueTable", "float_value", "a time or a count of the replay"},
    {"SeedWaterInfoTable", "water_need", "the water that a sowing asks for"},
    {"TwBuffTable", "life", "the seconds that the buff lasts"},
};

/// A list that the game draws one entry of, which is never empty.
struct DrawnFrom {
  std::string_view table, column;
};
constexpr DrawnFrom kDrawnFrom[] = {
    {"BubbleGameConfigTable", "bubble_direction"},
    {"BubbleGameConfigTable", "bubble_type"},
};

/// A column of texts that the player types or is shown, which is never empty.
struct Written {
  std::string_view table, column, why;
};
constexpr Written kWritten[] = {
    {"GiftCodeTable", "code", "what the player types to redeem it, and no one can type nothing"},
};

/// A column of times in milliseconds, where a value from 1 to 999 is a second or less: a time meant in seconds.
struct Milliseconds {
  std::string_view table, column;
};
constexpr Milliseconds kMilliseconds[] = {
    {"SceneSpriteTable", "interval"},
    {"FightSpriteTable", "min_flush_time"},
    {"FightSpriteTable", "max_flush_time"},
};

/// Two columns of one row that the rules rank: `high` is never below `low`, unless `unless` (a column of the row)
/// is 0, which leaves `high` unused.
struct Ranked {
  std::string_view table, high, low, unless, why;
};
constexpr Ranked kRanked[] = {
    {"BubbleGameConfigTable", "great_score", "good_score", "", "three stars ask for more than two"},
    {"BubbleGameConfigTable", "good_score", "ok_score", "", "two stars ask for more than one"},
    {"FishTable", "biggest_weight", "normal_weight_max", "biggest_probability",
     "the biggest catch weighs at least as much as the heaviest usual one"},
    {"ResourceTypeTable", "max_values", "values", "", "a property starts at most at its most"},
};

/// The numbers of a column, a vector's components among them.
std::vector<double> NumbersIn(const Json& row, std::string_view column) {
  std::vector<double> numbers;
  const Json* value = row.Find(column);
  const std::function<void(const Json&)> add = [&](const Json& each) {
    if (each.IsNumber()) numbers.push_back(each.Number());
    if (each.IsArray()) {
      for (const Json& item : each.Items()) add(item);
    }
    if (each.IsObject()) {
      for (const auto& [key, member] : each.Members()) add(member);
    }
  };
  if (value) add(*value);
  return numbers;
}

class NumberRules {
 public:
  explicit NumberRules(const ContentRows& rows) : m_Rows(rows) {}

  void Check() {
    for (const AtLeastOne& each : kAtLeastOne) {
      const TableRows& rows = m_Rows.Of(each.table);
      for (const auto& [key, row] : rows.All()) {
        if (!row.Find(each.column)) continue;
        for (const double number : NumbersIn(row, each.column)) {
          if (number >= 1) continue;
          FailAtRow(rows, TidOf(row), Format("{0}={1}: it is at least 1, as {2}", each.column, number, each.why));
        }
      }
    }
    for (const Milliseconds& each : kMilliseconds) {
      const TableRows& rows = m_Rows.Of(each.table);
      for (const auto& [key, row] : rows.All()) {
        const int64_t time = Number(&row, each.column);
        if (time < 1 || time > 999) continue;
        FailAtRow(rows, TidOf(row),
                  Format("{0}={1}: it is in milliseconds, so that is not a second: {2} seconds are {2}_000",
                         each.column, time, time));
      }
    }
    for (const NotBelowZero& each : kNotBelowZero) {
      const TableRows& rows = m_Rows.Of(each.table);
      for (const auto& [key, row] : rows.All()) {
        for (const double number : NumbersIn(row, each.column)) {
          if (number >= 0) continue;
          FailAtRow(rows, TidOf(row),
                    Format("{0}={1}: it is {2}, which is never below 0", each.column, number, each.why));
        }
      }
    }
    for (const DrawnFrom& each : kDrawnFrom) {
      const TableRows& rows = m_Rows.Of(each.table);
      for (const auto& [key, row] : rows.All()) {
        if (!Numbers(row, each.column).empty()) continue;
        FailAtRow(rows, TidOf(row), Format("{0}: it is empty, and the game draws one of its entries", each.column));
      }
    }
    for (const Written& each : kWritten) {
      const TableRows& rows = m_Rows.Of(each.table);
      for (const auto& [key, row] : rows.All()) {
        const Json* text = row.Find(each.column);
        if (!text || !text->IsString() || !Trim(text->String()).empty()) continue;
        FailAtRow(rows, TidOf(row), Format("{0}: it is empty, and it is {1}", each.column, each.why));
      }
    }
    for (const Ranked& each : kRanked) CheckRanked(each);
    CheckChildCounts();
    CheckDurabilities();
    CheckChances();
    CheckWeights();
    CheckBuffs();
    CheckFighters();
    CheckPackages();
  }

 private:
  void CheckRanked(const Ranked& ranked) {
    const TableRows& rows = m_Rows.Of(ranked.table);
    for (const auto& [key, row] : rows.All()) {
      if (!ranked.unless.empty() && Number(&row, ranked.unless) <= 0) continue;
      const std::vector<double> highs = NumbersIn(row, ranked.high), lows = NumbersIn(row, ranked.low);
      for (size_t i = 0; i < highs.size() && i < lows.size(); ++i) {
        if (highs[i] >= lows[i]) continue;
        FailAtRow(rows, TidOf(row),
                  Format("{0}{1}={2} is below {3}={4}: {5}", highs.size() > 1 ? Format("entry {0} of ", i + 1) : "",
                         ranked.high, highs[i], ranked.low, lows[i], ranked.why));
      }
    }
  }

  /// A chance in ten thousand.
  void CheckChances() {
    const TableRows& rows = m_Rows.Of("FishTable");
    for (const auto& [key, row] : rows.All()) {
      const int64_t chance = Number(&row, "biggest_probability");
      if (chance >= 0 && chance <= 10'000) continue;
      FailAtRow(rows, TidOf(row),
                Format("biggest_probability={0}: it is a chance in ten thousand, from 0 to 10_000", chance));
    }
  }

  /// A list of weights that goes with a list of what is drawn by them draws nothing where none is above 0.
  void CheckWeights() {
    std::set<std::string, std::less<>> checked;
    for (const ConfigTable* table : ConfigTable::All()) {
      if (!table->HasTids() || !m_Rows.Compiled().places.contains(table->EntryName())) continue;
      if (!checked.emplace(table->Name()).second) continue;
      const TableRows& rows = m_Rows.Of(table->Name());
      for (const TableColumn& column : rows.Table().RowType().columns) {
        const bool isWeight = column.name == "weight" || column.name.ends_with("_weight");
        if (isWeight && column.type->kind != ColumnType::Kind::Array && !rows.All().empty()) {
          // One weight a row: the rows are drawn among each other.
          const bool drawn = std::ranges::any_of(rows.All(), [&](const auto& each) {
            return !each.second.Find(column.name) || Number(&each.second, column.name) > 0;
          });
          if (!drawn) {
            const int64_t first = TidOf(rows.All().begin()->second);
            FailAtRow(rows, first,
                      Format("{0}: every row of {1} is drawn with a weight of 0, so none would ever be", column.name,
                             rows.Table().Name()));
          }
        }
        if (!isWeight || column.along.empty() || column.type->kind != ColumnType::Kind::Array) continue;
        for (const auto& [key, row] : rows.All()) {
          const std::vector<int64_t> weights = Numbers(row, column.name);
          if (weights.empty() || std::ranges::any_of(weights, [](int64_t weight) { return weight > 0; })) continue;
          FailAtRow(rows, TidOf(row),
                    Format("{0}=[{1}]: every entry of {2} is drawn with a weight of 0, so none would ever be",
                           column.name, Join(weights, ", "), column.along));
        }
      }
    }
  }

  /// A child count of an entity's variant makes that many children, and 0 makes none: a farm of no plots.
  void CheckChildCounts() {
    const TableRows& entities = m_Rows.Of("EntityTable");
    for (const auto& [key, entity] : entities.All()) {
      const std::function<void(const Json&)> walk = [&](const Json& value) {
        if (value.IsArray()) {
          for (const Json& item : value.Items()) walk(item);
        }
        if (!value.IsObject()) return;
        for (const auto& [name, member] : value.Members()) {
          if (name == "childCounts") {
            for (const int64_t count : Numbers(value, name)) {
              if (count >= 1) continue;
              FailAtRow(entities, TidOf(entity),
                        Format("childCounts: a count of {0} makes no child by its flow: leave the flow out, or give "
                               "how many",
                               count));
            }
          }
          walk(member);
        }
      };
      walk(entity);
    }
  }

  /// A property that wears down, as a tool's durability, starts above 0, or the tool is used up before it is used.
  void CheckDurabilities() {
    const TableRows& rows = m_Rows.Of("ResourceTypeTable");
    for (const auto& [key, row] : rows.All()) {
      const std::vector<int64_t> values = Numbers(row, "values"), most = Numbers(row, "max_values");
      for (size_t i = 0; i < values.size() && i < most.size(); ++i) {
        if (most[i] <= 0 || values[i] >= 1) continue;
        FailAtRow(rows, TidOf(row),
                  Format("values: entry {0} is {1}, and its most is {2}: the item would start used up", i + 1,
                         values[i], most[i]));
      }
    }
  }

  /// A buff by hundredths that lowers by more than a hundred turns what it lowers below 0.
  void CheckBuffs() {
    const TableRows& rows = m_Rows.Of("TwBuffTable");
    for (const auto& [key, row] : rows.All()) {
      const Json* value = row.Find("value");
      if (Number(&row, "style") != BuffStyleCode::PER_HUNDRED || !value || !value->IsNumber() ||
          value->Number() >= -100) {
        continue;
      }
      FailAtRow(rows, TidOf(row),
                Format("value={0}: the buff counts in hundredths of what it changes, and below -100 it would "
                       "turn it below 0",
                       value->ToString()));
    }
  }

  /// A living sprite starts with its attributes: one of no HP is down before it is seen, and a player of no speed
  /// cannot move.
  void CheckFighters() {
    const TableRows& attributes = m_Rows.Of("FightAttributeTable");
    for (const auto& [key, row] : attributes.All()) {
      const std::vector<int64_t> kinds = Numbers(row, "attributes"), values = Numbers(row, "values");
      for (size_t i = 0; i < kinds.size() && i < values.size(); ++i) {
        if (kinds[i] != FightAttributeTypeCode::HP || values[i] >= 1) continue;
        FailAtRow(attributes, TidOf(row),
                  Format("values: HP={0}: a sprite of these attributes would be down before it is seen, and its "
                         "HP is at least 1",
                         values[i]));
      }
    }
    const TableRows& sprites = m_Rows.Of("SpriteTable");
    const TableRows& fighters = m_Rows.Of("FightSpriteTable");
    for (const auto& [key, sprite] : sprites.All()) {
      if (Number(&sprite, "type") != SpriteTypeCode::PLAYER) continue;
      const int64_t set = Number(fighters.Find(TidOf(sprite)), "attribute");
      const Json* row = attributes.Find(set);
      if (!row) continue;
      const std::vector<int64_t> kinds = Numbers(*row, "attributes"), values = Numbers(*row, "values");
      for (size_t i = 0; i < kinds.size() && i < values.size(); ++i) {
        if (kinds[i] != FightAttributeTypeCode::VELOCITY || values[i] > 0) continue;
        FailAtRow(attributes, set,
                  Format("values: VELOCITY={0}: the player {1} has these attributes, and would not move", values[i],
                         TidOf(sprite)));
      }
    }
  }

  /// Each entry of a package gives or takes at least 1 of something that a container keeps, or time.
  void CheckPackages() {
    const TableRows& packages = m_Rows.Of("ResourcePackageTable");
    const TableRows& resources = m_Rows.Of("ResourceTable");
    const TableRows& storage = m_Rows.Of("ResourceDBTypeTable");
    for (const auto& [key, row] : packages.All()) {
      const std::vector<int64_t> items = Numbers(row, "resource"), counts = Numbers(row, "count");
      for (size_t i = 0; i < items.size() && i < counts.size(); ++i) {
        if (counts[i] == 0) {
          FailAtRow(packages, TidOf(row),
                    Format("count: entry {0}, of {1}, is 0, which gives or takes nothing: leave it out, or give "
                           "its count",
                           i + 1, items[i]));
        }
        const Json* item = resources.Find(items[i]);
        if (!item || items.size() < 2) continue;  // a package of one entry that is kept nowhere, row_rules names
        const bool isTime = Holds(Numbers(*item, "type"), ResourceTypeCode::TIME);
        if (isTime || Number(storage.Find(Number(item, "db_type")), "container") != 0) continue;
        FailAtRow(packages, TidOf(row),
                  Format("resource: entry {0}, {1} ({2}), has no db_type that a container keeps, so it would be "
                         "lost where the package pays it, and never had where it asks for it",
                         i + 1, items[i], resources.PlaceOf(items[i])));
      }
    }
  }

  const ContentRows& m_Rows;
};

}  // namespace

void CheckNumberMeanings(const ContentRows& rows) { NumberRules(rows).Check(); }

}  // namespace pack
