// What the framework's ways of running something later have in common: an owner and a tag.
//
// Each takes the owner first: usually `this`, or nullptr when the function touches no object that can go away. The
// function is a closure or a method of the owner:
//
//     RoutineUtility::DelayOneFrame(this, &Self::Refresh, "Island.Initialize");
//     ThreadManager::Instance()->DoInMainThread(this, [this, tid] { OnOpened(tid); }, "Island.Open");
#pragma once

#include "orvanta/common.h"

namespace orvanta {

/// Names the place that asked for something to run later, as "Class.Method". It is shown, and decides nothing.
class ProfilerTag {
 public:
  constexpr ProfilerTag() = default;
  consteval ProfilerTag(const char* literal) : m_Text(literal) {}
  /// For a tag that is put together at run time. Each different text is kept for good.
  static ProfilerTag Of(std::string_view text);

  std::string_view Text() const { return m_Text; }

 private:
  const char* m_Text = "";
};

namespace deferred {

inline RefCounted* OwnerOf(std::nullptr_t) { return nullptr; }
template <class Owner>
RefCounted* OwnerOf(const Owner& owner) {
  return base::detail::Erase(base::detail::Address(owner));
}

/// A method becomes a closure over its owner; anything else is one already.
template <class Owner, class Function>
auto Bind(const Owner& owner, Function function) {
  if constexpr (std::is_member_function_pointer_v<Function>) {
    return std::bind_front(function, base::detail::Present(base::detail::Address(owner)));
  } else {
    return function;
  }
}

}  // namespace deferred

/// A function for the main thread that keeps its owner in memory while it waits.
struct DeferredCall {
  template <class Owner, class Function>
  static DeferredCall Of(const Owner& owner, Function function, ProfilerTag tag) {
    return {RefBase(deferred::OwnerOf(owner)), deferred::Bind(owner, std::move(function)), tag};
  }

  bool OwnerDestroyed() const { return owner.Untyped() && !owner; }

  RefBase owner;
  std::function<void()> function;
  ProfilerTag profilerTag;
};

}  // namespace orvanta
