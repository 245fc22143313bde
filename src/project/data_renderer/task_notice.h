// What the rest of the game may hold task notices back with.
#pragma once

#include "project/common.h"

namespace project {

/// The task notice's prevent list: while it has a member, no task notice opens. Main thread.
// TODO(data_renderer): the task-notice renderer itself, which closes what it shows while this list is not empty.
class DRTaskNotice {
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
