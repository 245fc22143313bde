/*
 * Turns parsed content values into the JSON text of table rows, checking each against its column's
 * type, and gathers the rows into one JSON object per table. A RecordText takes columns from
 * content, then worked-out ones through Fill; the finished row is moved into TableTexts::Add,
 * which checks it as a whole and notes what it refers to. Mistakes in form throw through
 * Place::Fail, while values that the rules cannot use are collected as faults and the work goes
 * on. Moves are only recorded, and are carried out when Entries writes the tables.
 */
#include "tarnwick/authoring/record_text.h"

#include "base/math/rgba.h"
#include "base/text/text.h"

namespace tarnwick::authoring {
namespace {

// Only the name is quoted and escaped. `json` goes in as it stands, so it has to be complete JSON
// already.
JsonText JsonMember(std::string_view name, std::string_view json) { return JsonString(name).append(":").append(json); }
JsonText JsonObject(const std::vector<JsonText>& members, std::string_view separator = ",") {
  return '{' + Join(members, separator) + '}';
}

}  // namespace

JsonText JsonString(std::string_view text) {
  JsonText json = "\"";
  for (char c : text) {
    bool plain = static_cast<unsigned char>(c) >= ' ' && c != '"' && c != '\\';
    json += plain ? std::string(1, c) : Format("\\u{0:X4}", static_cast<int>(c));
  }
  return json + '"';
}

JsonText JsonArray(const std::vector<JsonText>& elements) { return '[' + Join(elements, ",") + ']'; }
JsonText JsonArray(const std::vector<int64_t>& numbers) { return '[' + Join(numbers, ",") + ']'; }

// JSON has only texts as keys, so the key 3 with the text 7 gives {"3":7}.
JsonText JsonMap(const std::map<int64_t, JsonText>& entries) {
  std::vector<JsonText> members;
  for (const auto& [key, json] : entries) members.push_back(JsonMember(ToText(key), json));
  return JsonObject(members);
}

void RecordText::Take(const Item& item, std::string_view likelyClass) {
  const TableColumn* column = m_Type->FindColumn(item.key.text);
  if (!column) item.key.place.Fail("{0} has no column {1}", m_Type->name, item.key.text);
  // This also fails for a column that Fill has set, so what content gives has to be taken before
  // anything is filled in.
  if (m_Values.contains(column)) item.key.place.Fail("{0} is given twice", column->name);
  m_Values[column] = Convert(item.ValueOrTrue(), *column->type, likelyClass, column->name);
}

void RecordText::Fill(std::string_view column, JsonText json) {
  const TableColumn* found = m_Type->FindColumn(column);
  if (!found) ThrowAbsent(column);
  // try_emplace leaves a value that is already there, which is how content wins over a worked-out
  // value.
  m_Values.try_emplace(found, std::move(json));
}

std::string_view RecordText::Find(std::string_view column) const {
  // An unknown column gives a null key, which Take and Fill never store, so it reads as not set.
  // The view points into m_Values and is good only while this row stays in place.
  auto found = m_Values.find(m_Type->FindColumn(column));
  return found == m_Values.end() ? std::string_view() : found->second;
}

JsonText RecordText::ToJson() const {
  std::vector<JsonText> members;
  for (const auto& [column, json] : m_Values) members.push_back(JsonMember(column->name, json));
  return JsonObject(members);
}

// Each case returns as soon as value and type agree. Whatever breaks out of the switch ends in the
// one failure at the bottom, so a new case needs no message of its own.
JsonText RecordText::Convert(const Value& value, const ColumnType& type, std::string_view likelyClass,
                             std::string_view column) const {
  using Kind = ColumnType::Kind;
  bool isReal = type.kind == Kind::Float || type.kind == Kind::Double;
  switch (value.kind) {
    case Value::Kind::Word:
    case Value::Kind::Integer: {
      // The type's own member names come before all other names, so an enum's word is never looked
      // up elsewhere.
      if (const NamedNumber* member = FindNamed(type.members, value.text)) return ToText(member->value);
      if (type.kind == Kind::Enum && value.kind == Value::Kind::Word) break;
      int64_t number = m_Names->Number(value, m_Scope, likelyClass);
      // A number outside 32 bits is refused rather than cut: 3000000000 fails for an Int32 column
      // but passes for an Int64 or a real one.
      bool fits = (type.kind == Kind::Int32 || type.kind == Kind::Enum) && std::in_range<int32_t>(number);
      if (fits || isReal || type.kind == Kind::Int64) return ToText(number);
      // Some tables keep tids as texts.
      if (type.kind == Kind::String && value.kind == Value::Kind::Word) return JsonString(ToText(number));
      break;
    }
    case Value::Kind::Bool:
      if (type.kind == Kind::Bool) return value.text;
      break;
    case Value::Kind::Real:
      if (isReal) return value.text;
      break;
    case Value::Kind::Text:
      if (type.kind == Kind::String) return JsonString(value.text);
      // The type is tested first, so a text is parsed as a colour only for a colour column. A text
      // that does not parse falls through to the failure below.
      if (auto color = type.kind == Kind::Color ? Rgba::Parse(value.text) : std::nullopt) {
        return Format(R"({{"r":{0},"g":{1},"b":{2},"a":{3}}})", color->r, color->g, color->b, color->a);
      }
      break;
    case Value::Kind::List:
      if (type.kind == Kind::Array) return ConvertList(value, type, likelyClass, column);
      // A record has to name its columns in a map. Other types with columns take a list only when
      // the counts agree, which keeps the index in ConvertList within the columns.
      if (type.kind == Kind::Record || type.columns.empty() || type.columns.size() != value.items.size()) break;
      return ConvertList(value, type, likelyClass, column);
    case Value::Kind::Map:
      if (type.kind == Kind::Map || type.kind == Kind::Record) return ConvertMap(value, type, column);
      break;
  }
  value.place.Fail("{0}: expected a value of type {1}", column, type.name);
}

/// A list also gives the components of a colour or a vector.
JsonText RecordText::ConvertList(const Value& list, const ColumnType& type, std::string_view likelyClass,
                                 std::string_view column) const {
  std::vector<JsonText> parts;
  for (const Value& item : list.items) {
    // The number of parts made so far is the index of the next component, so the list's order is
    // the order of the type's columns.
    const TableColumn* component = type.element ? nullptr : &type.columns[parts.size()];
    JsonText json = Convert(item, component ? *component->type : *type.element, likelyClass, column);
    parts.push_back(component ? JsonMember(component->name, json) : json);
  }
  return type.element ? JsonArray(parts) : JsonObject(parts);
}

JsonText RecordText::ConvertMap(const Value& map, const ColumnType& type, std::string_view column) const {
  if (type.kind == ColumnType::Kind::Record) {
    // A nested record goes through Take like a row, so unknown and repeated columns fail there
    // too. It keeps the scope but gets no likely class.
    RecordText record(type, *m_Names, m_Scope);
    // Items hold key and value in turn, as the parser leaves them, hence the steps of two.
    for (size_t i = 0; i < map.items.size(); i += 2) record.Take({map.items[i], map.items[i + 1]});
    return record.ToJson();
  }
  std::vector<JsonText> members;
  std::unordered_set<std::string> keys;
  for (size_t i = 0; i < map.items.size(); i += 2) {
    const Value& key = map.items[i];
    std::string text = type.key->kind == ColumnType::Kind::String ? key.text : Convert(key, *type.key, {}, column);
    // Keys are compared after conversion, so a name and the number that it stands for count as the
    // same key.
    if (!keys.insert(text).second) key.place.Fail("{0} is given twice", key.text);
    members.push_back(JsonMember(text, Convert(map.items[i + 1], *type.element, {}, column)));
  }
  return JsonObject(members);
}

/// Only what the rules cannot mean, each with what they would make of it.
void TableTexts::CheckValues(const TableColumn& column, std::string_view json, const Place& place) {
  const Json values = Json::Parse(json);
  // A single value is treated as a list of one, so the checks below serve both forms.
  const std::span<const Json> entries = values.IsArray() ? values.Items() : std::span<const Json>(&values, 1);
  // Only the largest entry counts here: 0, 5, 10 passes, while 0, 0 is a fault. An empty list has
  // no largest entry and is passed over.
  if (column.check == "peak" && !entries.empty() &&
      std::ranges::max(entries, {}, [](const Json& entry) { return entry.Int64(); }).Int64() < 1) {
    AddFault(place, "{0}={1}: the largest entry is the goal that the rules count up to, so it is at least 1",
             column.name, json);
  }
  for (const Json& entry : entries) {
    // The first bad entry returns, so a long list gives one fault and not one for each entry.
    if ((column.check == "amount" || column.check == "price") && entry.Int64() < 0) {
      return AddFault(place, "{0}={1}: an amount below 0 would be paid or taken the wrong way round", column.name,
                      json);
    }
    if (column.check == "divisor" && entry.Int64() < 1) {
      return AddFault(place, "{0}={1}: the rules divide by it, so it is at least 1", column.name, json);
    }
    if (column.check == "stack" && entry.Int64() < 1) {
      return AddFault(place,
                      "{0}={1}: the rules make no stack that holds less than 1, so nothing of the kind would be "
                      "given",
                      column.name, json);
    }
    if (column.check == "capacity" && entry.Int64() < 0) {
      return AddFault(place, "{0}={1}: it is the most that it holds, which is never below 0", column.name, json);
    }
  }
}

void TableTexts::Add(const ConfigTable& table, int64_t tid, RecordText row, const Place& place) {
  if (!row.Find("tid").empty()) place.Fail("a row's tid stands at its head, not among its columns");
  row.Fill("tid", ToText(tid));
  // The game pairs their entries by index, and would read past the end of the shorter one. A list left out has no
  // entries, so counts without what they count are refused too: the game would look up an entry that is not there.
  for (const TableColumn& column : row.Type().columns) {
    // These views point into `row`, so everything that reads them has to come before the row is
    // moved into the table.
    const std::string_view own = row.Find(column.name), partner = column.pairs.empty() ? "" : row.Find(column.pairs);
    if (own.empty() || column.pairs.empty()) continue;
    const size_t ownCount = Json::Parse(own).Items().size();
    if (partner.empty() && ownCount > 0) {
      place.Fail(
          "{0} row {1}: {2} has {3} entries but {4} is left out: they pair up by index, so each of them "
          "would stand for an entry of {4} that is not there",
          table.Name(), tid, column.name, ownCount, column.pairs);
    }
    // An empty list and a column left out both count 0, so they match; 3 entries against 2 fail.
    const size_t partnerCount = partner.empty() ? 0 : Json::Parse(partner).Items().size();
    if (ownCount != partnerCount) {
      place.Fail("{0} has {1} entries but {2} has {3}: they pair up by index", column.pairs, partnerCount, column.name,
                 ownCount);
    }
  }
  for (const TableColumn& column : row.Type().columns) {
    const std::string_view json = column.check.empty() ? "" : row.Find(column.name);
    if (!json.empty()) CheckValues(column, json, place);
  }
  for (const TableColumn& column : row.Type().columns) {
    const std::string_view json = column.refers.empty() ? "" : row.Find(column.name);
    if (json.empty()) continue;
    const Json values = Json::Parse(json);
    using Kind = ContentReference::Kind;
    const Kind kind = column.refers == "text" ? Kind::Text : column.refers == "asset" ? Kind::Asset : Kind::Row;
    const auto add = [&](const Json& value) {
      std::string text = value.IsString() ? value.String() : ToText(value.Int64());
      // An empty text names nothing, and neither does a tid of 0 or less. The empty text is tested
      // first, so it is not read as a number. An asset is kept whatever its number.
      if (text.empty() || (kind != Kind::Asset && value.Int64() <= 0)) return;
      m_References.push_back({kind, kind == Kind::Row ? std::string(column.refers) : std::string(), place.ToString(),
                              std::string(column.name), std::move(text), column.length});
    };
    if (!values.IsArray()) add(values);
    for (const Json& value : values.IsArray() ? values.Items() : Json::Array()) add(value);
  }
  Rows& rows = m_Tables[table.EntryName()];
  // try_emplace keeps the first row, whose place the message needs. The tid joins the order only
  // once the row is in, so the order names each row of the table exactly once.
  auto [added, isNew] = rows.byTid.try_emplace(tid, std::move(row), place);
  if (!isNew) place.Fail("{0} already has the tid {1}, from {2}", table.Name(), tid, added->second.second);
  rows.order.push_back(tid);
}

void TableTexts::MoveBefore(const ConfigTable& table, int64_t tid, int64_t before, const Place& place) {
  Rows& rows = m_Tables[table.EntryName()];
  const std::vector<int64_t>& order = rows.order;
  if (tid == before) place.Fail("a row cannot go before itself");
  // `before` has to be added already. `tid` is not looked up here, but its row has to be there
  // when Entries runs, which fetches it with `at`.
  if (std::ranges::find(order, before) == order.end())
    place.Fail("{0} has no row {1} to go before", table.Name(), before);
  rows.moves.push_back({table.Name(), tid, before, place});
}

std::vector<int64_t> TableTexts::Rows::MovedOrder() const {
  // Each row that goes before another is placed once that one stands where it goes, in the order of the moves.
  std::unordered_map<int64_t, const Move*> byTid;
  // A later move of the same row replaces the earlier one. The pointers stay good because `moves`
  // does not change in here.
  for (const Move& move : moves) byTid[move.tid] = &move;
  std::vector<int64_t> placed;
  for (int64_t tid : order) {
    if (!byTid.contains(tid)) placed.push_back(tid);
  }
  std::unordered_set<int64_t> done;
  std::vector<int64_t> path;
  // With rows 1, 2, 3, 4 and the moves 3 before 4 and 4 before 2, the unmoved 1, 2 are placed
  // first. Placing 3 first places 4, giving 1, 4, 2, and then 3 goes in: 1, 3, 4, 2.
  const std::function<void(int64_t)> place = [&](int64_t tid) {
    if (done.contains(tid)) return;
    const Move& move = *byTid.at(tid);
    if (const auto from = std::ranges::find(path, tid); from != path.end()) {
      // The path may lead into the circle from outside, so only the part from the repeated row on
      // is shown, closed with that row, as in 1 > 2 > 1.
      std::vector<int64_t> circle(from, path.end());
      circle.push_back(tid);
      move.place.Fail("{0}'s rows go before each other round in a circle: {1}", move.table, Join(circle, " > "));
    }
    path.push_back(tid);
    if (byTid.contains(move.before)) place(move.before);
    // The target is in `placed` by now: it is either an unmoved row or was placed by the call
    // above. Two rows sent before the same one keep the order of their moves.
    placed.insert(std::ranges::find(placed, move.before), tid);
    done.insert(tid);
    path.pop_back();
  };
  for (const Move& move : moves) {
    // Skips moves that a later one for the same row has replaced.
    if (byTid.at(move.tid) == &move) place(move.tid);
  }
  return placed;
}

const RecordText* TableTexts::Find(const ConfigTable& table, int64_t tid) const {
  auto rows = m_Tables.find(table.EntryName());
  if (rows == m_Tables.end()) return nullptr;
  auto row = rows->second.byTid.find(tid);
  // The pointer stays good while more rows are added, since std::map does not move its entries.
  return row == rows->second.byTid.end() ? nullptr : &row->second.first;
}

std::map<std::string, std::map<int64_t, std::string>> TableTexts::Places() const {
  std::map<std::string, std::map<int64_t, std::string>> places;
  for (const auto& [name, rows] : m_Tables) {
    for (const auto& [tid, row] : rows.byTid) places[name][tid] = row.second.ToString();
  }
  return places;
}

std::map<std::string, JsonText> TableTexts::Entries() const {
  std::map<std::string, JsonText> entries;
  for (const auto& [name, rows] : m_Tables) {
    std::vector<JsonText> members;
    // Moves take effect here, so a circle among them throws at this point and not when the move is
    // recorded.
    for (int64_t tid : rows.MovedOrder()) members.push_back(JsonMember(ToText(tid), rows.byTid.at(tid).first.ToJson()));
    entries[name] = JsonObject(members, ",\n");
  }
  return entries;
}

}  // namespace tarnwick::authoring
