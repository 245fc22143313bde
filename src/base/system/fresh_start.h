// The one event on which whatever a module keeps from frame to frame is dropped.
#pragma once

#include <functional>
#include <string_view>

namespace base {

/// A fresh start: the game goes back to its login screen after a take-over or a lost connection, and every test begins
/// with one. Each module that keeps state between frames (touches, caches, managers, singletons) registers what drops
/// it, so that a second login meets what the first one did.
class FreshStart {
 public:
  /// Usually from `ON_LOAD`. `name` says in the log whose drop failed.
  static void Register(std::string_view name, std::function<void()> drop);
  /// Runs every drop, the last registered first, so that a module goes before those that it builds on. What one throws
  /// is logged, and the rest still run. Main thread only, and not from inside a drop.
  static void Raise();
};

}  // namespace base

/// `ON_FRESH_START(Name) { ... }` drops what the module keeps, on each fresh start.
#define ON_FRESH_START(name)                                            \
  static void OnFreshStart##name();                                     \
  [[maybe_unused]] static const bool s_FreshStart##name =               \
      (::base::FreshStart::Register(#name, &OnFreshStart##name), true); \
  static void OnFreshStart##name()
