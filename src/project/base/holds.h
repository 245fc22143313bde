// What waits while something else is on screen: the story's points, the task notices and the guide's fade-in each keep
// the objects that hold them back. Each fills its entry at load, so that what stands above the base may hold it
// without knowing it.
#pragma once

#include "project/common.h"

namespace project {

class Holds {
 public:
  enum class Waiting : int32_t { Story, TaskNotice, GuideFadeIn, Count };
  using Change = void (*)(Ptr<RefCounted> holder);

  /// Set once for each, as the program loads. `addNow`, if any, also puts back what shows at the moment.
  static void Register(Waiting waiting, Change add, Change remove, Change addNow = nullptr) {
    Entry(waiting) = {add, remove, addNow};
  }
  /// `holder` holds `waiting` back until removed or gone. Nothing while `waiting` has not registered.
  static void Add(Waiting waiting, Ptr<RefCounted> holder) {
    if (const Change add = Entry(waiting).add) add(holder);
  }
  /// As Add, and what `waiting` shows now goes back to wait, to come again once nothing holds it.
  static void AddNow(Waiting waiting, Ptr<RefCounted> holder) {
    const Changes& changes = Entry(waiting);
    if (const Change add = changes.addNow ? changes.addNow : changes.add) add(holder);
  }
  static void Remove(Waiting waiting, Ptr<RefCounted> holder) {
    if (const Change remove = Entry(waiting).remove) remove(holder);
  }

 private:
  struct Changes {
    Change add = nullptr;
    Change remove = nullptr;
    Change addNow = nullptr;
  };

  static Changes& Entry(Waiting waiting) {
    static std::array<Changes, static_cast<size_t>(Waiting::Count)> entries;
    return entries.at(static_cast<size_t>(waiting));
  }
};

}  // namespace project
