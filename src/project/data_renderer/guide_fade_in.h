// What the rest of the game may hold guide fade-ins back with.
#pragma once

#include "project/common.h"

namespace project {

/// The guide fade-in's prevent list: while it has a member, fade-in animations wait. Main thread.
// TODO(data_renderer): the fade-in renderer itself, which waits while this list is not empty.
class DRGuideFadeIn {
 public:
  /// No duplicates.
  static void AddToPreventList(Ptr<RefCounted> object) { s_PreventList.Add(object); }
  static void RemoveFromPreventList(Ptr<RefCounted> object) { s_PreventList.Remove(object); }
  static const OrderedSet<Weak<RefCounted>>& PreventList() { return s_PreventList; }
  static void ResetPreventList() { s_PreventList = {}; }

 private:
  static inline OrderedSet<Weak<RefCounted>> s_PreventList;
};

}  // namespace project
