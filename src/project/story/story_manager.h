// What the rest of the game may hold the story back with.
#pragma once

#include "project/common.h"

namespace project {

/// The story's prevent list: while it has a member, story points wait. Main thread.
// TODO(story): the story manager itself, which runs story points and tests this list every frame.
class StoryManager {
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
