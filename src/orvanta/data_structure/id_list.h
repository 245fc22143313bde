// A list of numbers that holds each once, as the lists of ids and tids do.
#pragma once

#include "orvanta/data_structure/list.h"
#include "orvanta/data_structure/scalar.h"

namespace orvanta {

/// Appends `value` unless an element holds it already. True if it was appended.
inline bool AddIfAbsent(List<Int64>& list, int64_t value) {
  if (list.IndexOfValue(value) >= 0) return false;
  list.AddItem(Int64::New(value));
  return true;
}

}  // namespace orvanta
