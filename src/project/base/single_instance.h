// The components of which the game holds one at a time: the first one created keeps the place, and a later one is
// told off in the log.
#pragma once

#include "orvanta/utility/base_utility.h"
#include "project/common.h"

namespace project {

/// Whether a component holds the one place already; if so, `pattern`, whose {0} is the holder's path, goes to the log
/// as an error. Main thread.
template <class T>
bool AlreadyHeld(const Weak<T>& instance, std::string_view pattern) {
  const Ptr<T> holder = instance;
  if (!holder) return false;
  Log::Error(pattern, BaseUtility::GetPath(holder->Owner()));
  return true;
}

}  // namespace project
