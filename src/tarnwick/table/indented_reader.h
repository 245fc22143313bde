#pragma once

#include "tarnwick/common.h"
#include "tarnwick/table/decoded_table.h"

namespace tarnwick {

/// Reads the indented form of a table's text (docs/logic/tables.md) into `table`. Throws TableError, naming the line.
void ReadIndentedRows(std::string_view text, const ColumnType& rowType, DecodedTable& table);

}  // namespace tarnwick
