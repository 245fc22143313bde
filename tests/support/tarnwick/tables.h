// Gives tables their rows without an archive or a loader.
#pragma once

#include "tarnwick/table/config_table.h"
#include "tarnwick/table/decoded_table.h"

namespace tarnwick {

/// Replaces a table's rows with those of a text in either archive form:
///
///     InstallTable<ResourceTable>(R"({"7": {"tid": 7, "type": [2]}})");
template <class Table>
void InstallTable(std::string_view text) {
  Table::s_Table.Replace(DecodedTable::Decode(text, Table::s_Table.RowType()));
}

}  // namespace tarnwick
