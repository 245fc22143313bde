// Gives tables their rows without an archive or a loader.
#pragma once

#include "tarnwick/authoring/content_compiler.h"
#include "tarnwick/table/config_table.h"
#include "tarnwick/table/decoded_table.h"

namespace tarnwick {

/// Compiles tables, entities and flows written as in content/ (docs/tools/content.md), and installs them. Calls within
/// one test add up. Tables that have not been loaded in any way become empty.
///
///     auto content = InstallContent(R"(
///       table ResourceTable
///         Wood = 7  type=[MATERIAL]
///     )");
///     ResourceTable::Get(content["Wood"])
CompiledContent InstallContent(std::string_view text);

/// The two halves of InstallContent, for fixtures that derive further tables in between.
CompiledContent CompileTestContent(std::string_view text);
void InstallCompiled(const CompiledContent& content);

/// Replaces a table's rows with those of a text in either archive form:
///
///     InstallTable<ResourceTable>(R"({"7": {"tid": 7, "type": [2]}})");
template <class Table>
void InstallTable(std::string_view text) {
  Table::s_Table.Replace(DecodedTable::Decode(text, Table::s_Table.RowType()));
}

}  // namespace tarnwick
