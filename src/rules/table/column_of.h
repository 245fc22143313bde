#pragma once

#include "rules/common.h"
#include "tarnwick/table/rows.h"

namespace rules {

/// One column of one row, for callers that answer 0 or nothing when the row is missing:
/// `ColumnOf(&NpcTalkTable::sprite, talkId)`.
template <class Table, class Column>
Column ColumnOf(Column Table::* column, Tid tid) {
  const RowPtr<Table> row = Table::Get(tid);
  return row ? *row.*column : Column{};
}

}  // namespace rules
