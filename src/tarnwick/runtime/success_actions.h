#pragma once

#include "tarnwick/common.h"

namespace tarnwick {

/// What steps want done once their request has succeeded. Each action follows the transaction layer in which it was
/// added: it is dropped by a rollback, and passes to the layer below with a commit. For the transaction's thread.
class SuccessActions : public RefCounted {
 public:
  /// While one lives on this thread, the actions added on it belong to `stack`: of a request's actions, those of one
  /// stack run newest first, each in the place of one of them, as if each took the newest entry of a pending list.
  class Stacked {
   public:
    explicit Stacked(const void* stack);
    ~Stacked();
    Stacked(const Stacked&) = delete;
    Stacked& operator=(const Stacked&) = delete;

   private:
    const void* m_Outer;
  };

  /// While one lives on this thread, the step of `unit` is running there (the unit's one shared instance).
  class Running {
   public:
    explicit Running(const void* unit);
    ~Running();
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

   private:
    const void* m_Outer;
  };
  /// The unit whose step is running on this thread; null outside a step. A step's reports go on its stack.
  static const void* RunningUnit();

  /// In the order given, on the main thread. Any thread.
  static void Post(std::vector<Action> actions);

  void Add(Action action);
  /// Those of the innermost layer, so that they outlive the rollback of a check run.
  std::vector<Action> TakeLayer();
  /// The commit of the outermost layer posts them.
  void CommitLayer();

 private:
  struct Entry {
    int32_t layer;
    Action action;
    const void* stack;
  };

  /// Layers never decrease along it.
  std::vector<Entry> m_Entries;
};

}  // namespace tarnwick
