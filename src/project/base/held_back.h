// What holds a part of the game back: the objects that it waits for while one of them is alive.
#pragma once

#include <algorithm>

#include "project/common.h"

namespace project {

/// Gives `Held` a list of the objects that hold it back, for the holds of the rest of the game to fill. No
/// duplicates; a member that is gone holds nothing back. Main thread.
template <class Held>
class HeldBack {
 public:
  static void AddToPreventList(Ptr<RefCounted> object) { s_PreventList.Add(object); }
  static void RemoveFromPreventList(Ptr<RefCounted> object) { s_PreventList.Remove(object); }
  static const OrderedSet<Weak<RefCounted>>& PreventList() { return s_PreventList; }
  /// Forgets the members that are gone; those alive, such as a screen that outlives the login screen, still hold.
  static void ForgetGoneHolders() {
    s_PreventList.RemoveIf([](const Weak<RefCounted>& member) { return !member; });
  }

 protected:
  /// Whether a live member holds it back.
  static bool Prevented() {
    return std::ranges::any_of(s_PreventList, [](const Weak<RefCounted>& member) { return static_cast<bool>(member); });
  }

 private:
  [[clang::no_destroy]] static inline OrderedSet<Weak<RefCounted>> s_PreventList;
};

}  // namespace project
