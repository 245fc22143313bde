#pragma once

#include "binding/common.h"
#include "support/binding/binding_test.h"

namespace binding {

using Numbers = std::vector<int64_t>;

inline Ref<List<Int64>> NumberList(const Numbers& numbers) { return List<Int64>::New(numbers); }

/// The numbers in a list; -1 for an empty position.
inline Numbers NumbersIn(Ptr<Object> list) {
  Numbers numbers;
  for (const Ref<Object>& each : Cast<ICollectionList>(list)) numbers.push_back(each ? Cast<Int64>(each)->Value() : -1);
  return numbers;
}

}  // namespace binding
