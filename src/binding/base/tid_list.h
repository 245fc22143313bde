// Writing a sequence of tids into a provider's list.
#pragma once

#include "binding/base/data_provider.h"
#include "binding/common.h"

namespace binding {

/// What becomes of the elements that a shorter sequence leaves over.
enum class Surplus { Recycled, Kept };

/// Makes the list hold these tids, position by position: an element that stays is written to, what is lacking is
/// appended, and the surplus is deleted and, unless kept, recycled. So the list stays the same object, and its
/// listeners hear only what differs. The list may be of any class whose elements are Int64.
void WriteTids(ICollectionList& list, std::span<const int64_t> tids, Surplus surplus = Surplus::Recycled);

}  // namespace binding
