/*
 * Writes two tables into the compiled content as JSON text. The counter index is computed from the
 * content's own counter table, while the value codes come from the ValueKind list alone. Neither
 * step reads what the other writes, and each replaces an entry that already has its name.
 */
#include "rules/table/derived_tables.h"

#include "base/text/text.h"
#include "rules/structure/value_kinds.h"
#include "rules/table/counters.schema.h"
#include "rules/table/structure.schema.h"
#include "tarnwick/table/decoded_table.h"

namespace rules {
namespace {

void AddCounterIndex(CompiledContent& content) {
  auto text = content.entries.find(CounterTable::s_Table.EntryName());
  // Content without a counter table gets no index, and no error either.
  if (text == content.entries.end()) return;
  const DecodedTable counters = DecodedTable::Decode(text->second, CounterTable::s_Table.RowType());
  std::map<std::string, int64_t> tids;
  Json::Object index;
  for (const DecodedTable::KeyedRow& row : counters.Rows()) {
    const auto& counter = *static_cast<const CounterTable*>(row.row);
    std::string key = ToText(counter.type);
    // A counter of type T with links 12 and 3 gets the key T-12-3; without links the key is T
    // alone.
    for (const std::string& extension : counter.link) key += '-' + extension;
    // try_emplace leaves the earlier tid in place, so the error can name both rows.
    if (auto [earlier, isNew] = tids.try_emplace(key, counter.tid); !isNew) {
      throw ContentError(Format("CounterTable: {0} and {1} have the same type and link", earlier->second, counter.tid));
    }
    index.emplace_back(key, counter.tid);
  }
  content.entries[CounterIndexTable::s_Table.EntryName()] = Json(std::move(index)).ToString();
}

void AddDataStructures(CompiledContent& content) {
  Json::Object rows;
  for (const ValueKind& kind : ValueKind::All()) {
    for (const int64_t code : kind.codes) {
      rows.emplace_back(ToText(code), Json::Object{{"tid", code},
                                                   {"csharp_type", kind.className},
                                                   {"protobuf_type", std::string(kind.messageName)}});
    }
  }
  content.entries[DataStructureTable::s_Table.EntryName()] = Json(std::move(rows)).ToString();
}

}  // namespace

void AddDerivedTables(CompiledContent& content) {
  AddCounterIndex(content);
  AddDataStructures(content);
}

}  // namespace rules
