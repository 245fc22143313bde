/*
 * Parses the compiled content's JSON text into rows by table and reads their columns as numbers.
 * ContentRows::Of picks a table by name, parses it on the first request and keeps it for later
 * ones. A rule that finds a bad row ends in FailAtRow, which throws with the row's place.
 */
#include "pack/content_rows.h"

#include "base/text/text.h"

namespace pack {

TableRows::TableRows(const CompiledContent& compiled, const ConfigTable& table) : m_Table(&table) {
  const auto entry = compiled.entries.find(table.EntryName());
  if (entry != compiled.entries.end()) m_Rows = Json::Parse(entry->second);
  const auto places = compiled.places.find(table.EntryName());
  // Points into the compiled content, which must outlive this object.
  if (places != compiled.places.end()) m_Places = &places->second;
}

const Json::Object& TableRows::All() const {
  // Static, because the caller gets a reference to it.
  static const Json::Object kNone;
  return m_Rows.IsObject() ? m_Rows.Members() : kNone;
}

std::string TableRows::PlaceOf(int64_t tid) const {
  if (m_Places) {
    if (const auto found = m_Places->find(tid); found != m_Places->end()) return found->second;
  }
  return Format("{0} {1}", m_Table->Name(), tid);
}

const TableRows& ContentRows::Of(std::string_view name) const {
  if (const auto found = m_Rows.find(name); found != m_Rows.end()) return found->second;
  const ConfigTable* chosen = nullptr;
  for (const ConfigTable* table : ConfigTable::All()) {
    if (table->Name() != name) continue;
    // The first table of the name stands in until one with an entry replaces it, so a name without
    // rows still finds a table.
    if (!chosen || m_Compiled.entries.contains(table->EntryName())) chosen = table;
  }
  if (!chosen) throw ContentError(Format("a rule reads the rows of {0}, which is no table", name));
  // A std::map never moves its elements, so references handed out earlier stay valid as tables are
  // added.
  return m_Rows.try_emplace(std::string(name), m_Compiled, *chosen).first->second;
}

std::vector<int64_t> Numbers(const Json& row, std::string_view column) {
  std::vector<int64_t> numbers;
  const Json* value = row.Find(column);
  if (!value) return numbers;
  if (value->IsInteger()) numbers.push_back(value->Int64());
  if (value->IsArray()) {
    for (const Json& item : value->Items()) {
      // Other items are skipped: [3, "x", 5] gives 3 and 5.
      if (item.IsInteger()) numbers.push_back(item.Int64());
    }
  }
  return numbers;
}

int64_t Number(const Json* row, std::string_view column) {
  const std::vector<int64_t> numbers = row ? Numbers(*row, column) : std::vector<int64_t>();
  // A given 0 looks the same as a missing column.
  return numbers.empty() ? 0 : numbers.front();
}

void FailAtRow(const TableRows& rows, int64_t tid, std::string_view why) {
  throw ContentError(Format("{0}: {1} row {2}: {3}", rows.PlaceOf(tid), rows.Table().Name(), tid, why));
}

bool IsCost(std::string_view column) {
  return std::ranges::any_of(std::array{"input", "study", "upgrade", "repair", "extra_resource"},
                             [&](std::string_view word) { return Contains(column, word); });
}

}  // namespace pack
