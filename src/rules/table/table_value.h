// The game's tables and their columns by name, for flows and scenes that read values that no code names.
#pragma once

#include "base/object/any.h"
#include "rules/common.h"
#include "tarnwick/table/config_table.h"

namespace rules {

/// The table of `project::table` with that class name ("ResourceTable"); null when there is none, or when it has no
/// tids. For any thread.
ConfigTable* FindGameTable(std::string_view tableName);

/// The copy that FindTableValue gives of that column of the row.
Any TableCellValue(const TableColumn& column, const void* row);

/// A copy of one column of one row: bool, int64_t (also for narrower integers and enumerations), double, std::string,
/// Rgba, Vec2, Vec2i, or a std::vector of one of these. Empty for an absent array, a map or a record. Nothing at all
/// when the table, the row or the column is missing. For any thread.
std::optional<Any> FindTableValue(std::string_view tableName, int64_t tid, std::string_view columnName);

}  // namespace rules
