// Display columns of table rows that hold one entry for each of an entity's levels.
#pragma once

#include "project/common.h"
#include "tarnwick/table/rows.h"

namespace project {

/// What an unlisted level reads.
enum class Unlisted { None, AtLastLevel, LastEntry };

template <class Row, class T, class Value>
Ref<Object> AtLevel(Tid entityTid, int64_t level, TableArray<T> Row::* column, Unlisted unlisted) {
  const RowPtr<Row> row = Row::Get(entityTid);
  if (!row) return nullptr;
  const TableArray<T>& values = (*row).*column;
  int index = -1;
  for (int i = 0; i < row->level.Count(); ++i) {
    if (row->level[i] == level) {
      index = i;
      break;
    }
  }
  if (index < 0 && unlisted != Unlisted::None) {
    index = unlisted == Unlisted::LastEntry ? values.Count() - 1 : row->level.Count() - 1;
  }
  // A column shorter than the levels reads as absent.
  if (index < 0 || index >= values.Count()) return nullptr;
  return Value::New(values[index]);
}

}  // namespace project
