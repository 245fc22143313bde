#pragma once

#include "orvanta/base/deferred_call.h"
#include "orvanta/common.h"

namespace orvanta {

/// One item in ThreadManager's lanes: a task for the worker, a completion for the main thread, or both.
struct Work {
  /// Either function may be nullptr. The completion takes the task's result or nothing; after a task that threw, the
  /// result is a default one.
  template <class Owner, class Task, class Complete>
  static Work Of(const Owner& owner, Task task, Complete complete, ProfilerTag tag, int32_t checkIdleParameter = 0) {
    Work work{.complete = {.owner = RefBase(deferred::OwnerOf(owner)), .profilerTag = tag},
              .checkIdleParameter = checkIdleParameter};
    work.Chain(deferred::Bind(owner, std::move(task)), deferred::Bind(owner, std::move(complete)));
    return work;
  }

  std::function<void()> task;
  /// Carries the owner and the tag, with or without a function.
  DeferredCall complete;
  /// The routing tag; 0 for none.
  int32_t checkIdleParameter = 0;

 private:
  template <class Task, class Complete>
  void Chain(Task first, Complete then) {
    if constexpr (std::is_null_pointer_v<Complete> || std::is_invocable_v<Complete&>) {
      task = std::move(first);
      complete.function = std::move(then);
    } else {
      auto result = std::make_shared<std::remove_cvref_t<std::invoke_result_t<Task&>>>();
      task = [result, first = std::move(first)]() mutable { *result = first(); };
      complete.function = [result, then = std::move(then)]() mutable { then(std::move(*result)); };
    }
  }
};

}  // namespace orvanta
