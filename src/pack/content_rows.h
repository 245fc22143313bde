// The rows of the compiled content, by table, with the file and line of each: what the rules of meaning read.
#pragma once

#include "engine/assets/json.h"
#include "pack/common.h"
#include "server/common.h"
#include "tarnwick/authoring/content_compiler.h"
#include "tarnwick/table/config_table.h"

namespace pack {

/// The rows that the content gives one table, read from the archive's text, with the place of each.
class TableRows {
 public:
  TableRows(const CompiledContent& compiled, const ConfigTable& table);

  const ConfigTable& Table() const { return *m_Table; }
  const Json::Object& All() const;
  const Json* Find(int64_t tid) const { return m_Rows.IsObject() ? m_Rows.Find(ToText(tid)) : nullptr; }
  /// "file:line", or the table's name for a row that the packer derives.
  std::string PlaceOf(int64_t tid) const;

 private:
  const ConfigTable* m_Table;
  Json m_Rows;
  const std::map<int64_t, std::string>* m_Places = nullptr;
};

/// Each table's rows, read once, by the table's name.
class ContentRows {
 public:
  explicit ContentRows(const CompiledContent& compiled) : m_Compiled(compiled) {}

  /// Of the tables that share a name, the one that the content gives rows. Throws ContentError where no table has
  /// the name, which is a mistake of the rule that asks.
  const TableRows& Of(std::string_view name) const;
  const CompiledContent& Compiled() const { return m_Compiled; }

 private:
  const CompiledContent& m_Compiled;
  mutable std::map<std::string, TableRows, std::less<>> m_Rows;
};

/// A column's value as a list of numbers, whether it holds one or a list; empty where it is not given.
std::vector<int64_t> Numbers(const Json& row, std::string_view column);

/// The first of them, or 0; 0 also for no row.
int64_t Number(const Json* row, std::string_view column);

/// The row's own tid.
inline int64_t TidOf(const Json& row) { return row["tid"].Int64(); }

/// Whether the numbers hold `value`.
inline bool Holds(const std::vector<int64_t>& numbers, int64_t value) {
  return std::ranges::find(numbers, value) != numbers.end();
}

/// Whether a package column is one that the player pays with (`input`, `study`, `upgrade`, ...), rather than one that
/// pays the player.
bool IsCost(std::string_view column);

/// Throws ContentError at the row, as "file:line: Table row 7: why".
[[noreturn]] void FailAtRow(const TableRows& rows, int64_t tid, std::string_view why);

}  // namespace pack
