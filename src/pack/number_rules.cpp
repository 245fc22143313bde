#include "pack/number_rules.h"

#include "base/text/text.h"
#include "rules/table/buffs.schema.h"
#include "rules/table/fight.schema.h"
#include "rules/table/resource.schema.h"
#include "rules/table/sprites.schema.h"

namespace pack {

Range Range::Of(std::string_view text) {
  const size_t dots = text.find("..");
  std::string_view low = text.substr(0, dots);
  const bool isAbove = low.starts_with('>');
  if (isAbove) low.remove_prefix(1);
  // The schema reader let only numbers through.
  return {ParseDouble(low), ParseDouble(text.substr(dots + 2)), isAbove};
}

bool Range::Holds(double number) const {
  return (!low || number > *low || (!isAbove && number == *low)) && (!high || number <= *high);
}

std::string Range::Said() const {
  if (low && high && isAbove) return Format("above {0} and at most {1}", *low, *high);
  if (low && high) return Format("from {0} to {1}", *low, *high);
  if (!low) return Format("at most {0}", *high);
  if (*low == 0 && !isAbove) return "never below 0";
  return Format("{0} {1}", isAbove ? "above" : "at least", *low);
}

namespace {

/// A text that the player types or is shown, which is never empty; its column's check says something else already.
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

/// The numbers of a value, a vector's components and a list's entries among them.
std::vector<double> NumbersOf(const Json& value) {
  std::vector<double> numbers;
  const std::function<void(const Json&)> add = [&](const Json& each) {
    if (each.IsNumber()) numbers.push_back(each.Number());
    if (each.IsArray()) {
      for (const Json& item : each.Items()) add(item);
    }
    if (each.IsObject()) {
      for (const auto& [key, member] : each.Members()) add(member);
    }
  };
  add(value);
  return numbers;
}

/// The numbers of a column; none where the row leaves it out.
std::vector<double> NumbersIn(const Json& row, std::string_view column) {
  const Json* value = row.Find(column);
  return value ? NumbersOf(*value) : std::vector<double>();
}

class NumberRules {
 public:
  explicit NumberRules(const ContentRows& rows) : m_Rows(rows) {}

  void Check() {
    CheckRanges();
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
    CheckWeights();
    CheckBubbleScores();
    CheckBuffs();
    CheckFighters();
    CheckPackages();
  }

 private:
  /// `range=`: every number of every column that the schema bounds, in the tables and in the records inside them.
  void CheckRanges() {
    std::set<std::string, std::less<>> checked;
    for (const ConfigTable* table : ConfigTable::All()) {
      if (!table->HasTids() || !m_Rows.Compiled().places.contains(table->EntryName())) continue;
      if (!checked.emplace(table->Name()).second) continue;
      const TableRows& rows = m_Rows.Of(table->Name());
      for (const auto& [key, row] : rows.All()) CheckRangesIn(rows, TidOf(row), row, rows.Table().RowType(), "");
    }
  }

  void CheckRangesIn(const TableRows& rows, int64_t tid, const Json& value, const ColumnType& type,
                     const std::string& path) {
    if (type.kind == ColumnType::Kind::Array && value.IsArray()) {
      for (const Json& item : value.Items()) CheckRangesIn(rows, tid, item, *type.element, path);
    }
    if (type.kind == ColumnType::Kind::Map && value.IsObject()) {
      for (const auto& [key, member] : value.Members()) CheckRangesIn(rows, tid, member, *type.element, path);
    }
    if (type.kind != ColumnType::Kind::Record || !value.IsObject()) return;
    for (const TableColumn& column : type.columns) {
      // A column that the row leaves out is not held to its range: the game reads 0 there, as it does in the many
      // columns that a kind of row has no use for.
      const Json* member = value.Find(column.name);
      const std::string name = path.empty() ? std::string(column.name) : Format("{0}.{1}", path, column.name);
      if (!member) {
        if (column.with.empty() || Number(&value, column.with) > 0) CheckLeftOut(rows, tid, column, name);
        continue;
      }
      CheckRangesIn(rows, tid, *member, *column.type, name);
      if (!column.range.empty()) CheckRange(rows, tid, *member, column, name);
    }
  }

  /// A number that a row leaves out is read as 0: where the schema's range leaves 0 out, the row must give it.
  static void CheckLeftOut(const TableRows& rows, int64_t tid, const TableColumn& column, const std::string& name) {
    using Kind = ColumnType::Kind;
    const Kind kind = column.type->kind;
    if (column.range.empty() ||
        !(kind == Kind::Int32 || kind == Kind::Int64 || kind == Kind::Double || kind == Kind::Float)) {
      return;
    }
    const Range range = Range::Of(column.range);
    if (range.Holds(0)) return;
    const std::string why = column.doc.empty() ? std::string() : Format(" ({0})", column.doc);
    FailAtRow(rows, tid,
              Format("{0}: the row leaves it out, and the game reads 0 there; it is {1}{2}: give {0}=NUMBER", name,
                     range.Said(), why));
  }

  static void CheckRange(const TableRows& rows, int64_t tid, const Json& value, const TableColumn& column,
                         const std::string& name) {
    const Range range = Range::Of(column.range);
    const std::string why = column.doc.empty() ? std::string() : Format(" ({0})", column.doc);
    const std::span<const Json> entries = value.IsArray() ? value.Items() : std::span<const Json>(&value, 1);
    for (size_t i = 0; i < entries.size(); ++i) {
      for (const double number : NumbersOf(entries[i])) {
        if (range.Holds(number)) continue;
        const std::string which =
            value.IsArray() ? Format("{0}: entry {1} is {2}", name, i + 1, number) : Format("{0}={1}", name, number);
        FailAtRow(rows, tid, Format("{0}: it is {1}{2}", which, range.Said(), why));
      }
    }
  }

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

  /// `check=weight`: a draw by weights draws nothing where none is above 0, whether its weights are one a row or a
  /// list.
  void CheckWeights() {
    std::set<std::string, std::less<>> checked;
    for (const ConfigTable* table : ConfigTable::All()) {
      if (!table->HasTids() || !m_Rows.Compiled().places.contains(table->EntryName())) continue;
      if (!checked.emplace(table->Name()).second) continue;
      const TableRows& rows = m_Rows.Of(table->Name());
      for (const TableColumn& column : rows.Table().RowType().columns) {
        if (column.check != "weight") continue;
        if (column.type->kind != ColumnType::Kind::Array && !rows.All().empty()) {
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
        if (column.type->kind != ColumnType::Kind::Array) continue;
        // A list of weights: the entries of the list that goes with it are drawn, or its own.
        const std::string_view drawn = !column.along.empty() ? column.along : column.pairs;
        for (const auto& [key, row] : rows.All()) {
          const std::vector<int64_t> weights = Numbers(row, column.name);
          if (weights.empty() || std::ranges::any_of(weights, [](int64_t weight) { return weight > 0; })) continue;
          FailAtRow(rows, TidOf(row),
                    Format("{0}=[{1}]: every entry{2} is drawn with a weight of 0, so none would ever be", column.name,
                           Join(weights, ", "), drawn.empty() ? std::string() : Format(" of {0}", drawn)));
        }
      }
    }
  }

  /// A bubble round's stars ask for a score of at least 1, which only the taps of its bubbles make: one whose drawn
  /// bubbles all score 0 or less could never be won.
  void CheckBubbleScores() {
    const TableRows& rounds = m_Rows.Of("BubbleGameConfigTable");
    const TableRows& bubbles = m_Rows.Of("BubbleTypeTable");
    for (const auto& [key, row] : rounds.All()) {
      const std::vector<int64_t> kinds = Numbers(row, "bubble_type"), weights = Numbers(row, "weight");
      bool scores = kinds.empty();  // an empty list is its own mistake
      for (size_t i = 0; i < kinds.size(); ++i) {
        const bool isDrawn = i >= weights.size() || weights[i] > 0;
        if (isDrawn && Number(bubbles.Find(kinds[i]), "score") > 0) scores = true;
      }
      if (scores) continue;
      FailAtRow(rounds, TidOf(row),
                Format("bubble_type=[{0}]: none of the bubbles that the round draws scores above 0, so no tap "
                       "would bring it nearer a star",
                       Join(kinds, ", ")));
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

  /// Each entry of a package gives or takes something that a container keeps, or time (its count's range says at
  /// least 1).
  void CheckPackages() {
    const TableRows& packages = m_Rows.Of("ResourcePackageTable");
    const TableRows& resources = m_Rows.Of("ResourceTable");
    const TableRows& storage = m_Rows.Of("ResourceDBTypeTable");
    for (const auto& [key, row] : packages.All()) {
      const std::vector<int64_t> items = Numbers(row, "resource"), counts = Numbers(row, "count");
      for (size_t i = 0; i < items.size() && i < counts.size(); ++i) {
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
