// Writing rows in the JSON form of a table.
#pragma once

#include "tarnwick/authoring/content_compiler.h"
#include "tarnwick/authoring/names.h"
#include "tarnwick/common.h"
#include "tarnwick/table/config_table.h"

namespace tarnwick::authoring {

/// A JSON text.
using JsonText = std::string;

JsonText JsonString(std::string_view text);
JsonText JsonArray(const std::vector<JsonText>& elements);
JsonText JsonArray(const std::vector<int64_t>& numbers);
JsonText JsonMap(const std::map<int64_t, JsonText>& entries);
inline JsonText JsonBool(bool value) { return value ? "true" : "false"; }

/// A row or a nested record, column by column. A column that is never set is left out, and so has its default.
class RecordText {
 public:
  /// `scope` is the entity whose own names need no prefix here.
  RecordText(const ColumnType& type, const Names& names, std::string_view scope = {})
      : m_Type(&type), m_Names(&names), m_Scope(scope) {}

  bool IsColumn(const Item& item) const { return m_Type->FindColumn(item.key.text) != nullptr; }
  /// Sets a column as content gives it, checking its name and type.
  void Take(const Item& item, std::string_view likelyClass = {});
  /// Sets a column that the compiler works out, unless content has given it.
  void Fill(std::string_view column, JsonText json);
  void FillFrom(const RecordText& other) { m_Values.insert(other.m_Values.begin(), other.m_Values.end()); }
  /// Empty when the column is not set.
  std::string_view Find(std::string_view column) const;

  const ColumnType& Type() const { return *m_Type; }
  JsonText ToJson() const;

 private:
  /// `column` is the one that the value is written in, for a mistake to name.
  JsonText Convert(const Value& value, const ColumnType& type, std::string_view likelyClass,
                   std::string_view column) const;
  JsonText ConvertList(const Value& list, const ColumnType& type, std::string_view likelyClass,
                       std::string_view column) const;
  JsonText ConvertMap(const Value& map, const ColumnType& type, std::string_view column) const;

  const ColumnType* m_Type;
  const Names* m_Names;
  std::string_view m_Scope;
  /// In the order of the columns.
  std::map<const TableColumn*, JsonText> m_Values;
};

/// The rows of all tables, in the order in which they are added.
class TableTexts {
 public:
  /// Fills in the row's `tid`, and refuses one that the table already has.
  void Add(const ConfigTable& table, int64_t tid, RecordText row, const Place& place);
  const RecordText* Find(const ConfigTable& table, int64_t tid) const;
  /// Puts the row `tid` just before the row `before`, which the table must have, and which may itself go before
  /// another.
  void MoveBefore(const ConfigTable& table, int64_t tid, int64_t before, const Place& place);
  /// The text of each table that has rows, by its name in the archive.
  std::map<std::string, JsonText> Entries() const;
  /// What the rows name in the columns that refer to texts, assets or rows, and what the steps of flows name.
  const std::vector<ContentReference>& References() const { return m_References; }
  void AddReference(ContentReference reference) { m_References.push_back(std::move(reference)); }
  /// See CompiledContent::places.
  std::map<std::string, std::map<int64_t, std::string>> Places() const;
  /// See CompiledContent::faults.
  const std::vector<std::string>& Faults() const { return m_Faults; }
  template <class... Args>
  void AddFault(const Place& place, std::string_view pattern, const Args&... args) {
    m_Faults.push_back(Format("{0}: {1}", place, Format(pattern, args...)));
  }

 private:
  struct Move {
    std::string_view table;
    int64_t tid;
    int64_t before;
    Place place;
  };
  struct Rows {
    /// As they are written.
    std::vector<int64_t> order;
    std::map<int64_t, std::pair<RecordText, Place>> byTid;
    /// Made once every row is there, so that a row may go before one that goes before another.
    std::vector<Move> moves;

    /// Throws ContentError for rows that go before each other round in a circle.
    std::vector<int64_t> MovedOrder() const;
  };
  void CheckValues(const TableColumn& column, std::string_view json, const Place& place);

  std::map<std::string, Rows> m_Tables;
  std::vector<ContentReference> m_References;
  std::vector<std::string> m_Faults;
};

}  // namespace tarnwick::authoring
