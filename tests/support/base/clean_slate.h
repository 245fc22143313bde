// How each test begins: as the process did, with nothing loaded and nothing kept.
#pragma once

#include <functional>
#include <vector>

#include "base/system/fresh_start.h"

namespace base {

namespace detail {
inline std::vector<std::function<void()>>& SlateCleaners() {
  static std::vector<std::function<void()>> cleaners;
  return cleaners;
}
}  // namespace detail

/// Before each test: the fixtures tear down what a test leaves of the world (scenes, files, clocks), the last
/// registered first, and then the modules drop what they keep, as at a fresh start of the game.
inline void CleanSlate() {
  const auto& cleaners = detail::SlateCleaners();
  for (auto cleaner = cleaners.rbegin(); cleaner != cleaners.rend(); ++cleaner) (*cleaner)();
  FreshStart::Raise();
}

}  // namespace base

/// `ON_EACH_TEST(Name) { ... }` tears down, before each test, what a fixture's tests leave of the world.
#define ON_EACH_TEST(name)                                                           \
  static void CleanBeforeEachTest##name();                                           \
  [[maybe_unused]] static const bool s_CleanBeforeEachTest##name =                   \
      (::base::detail::SlateCleaners().push_back(&CleanBeforeEachTest##name), true); \
  static void CleanBeforeEachTest##name()
