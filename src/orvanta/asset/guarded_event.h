#pragma once

#include "orvanta/common.h"

namespace orvanta {

/// An event whose handlers cannot spoil each other's turn: what one throws is logged, and the rest are still called.
template <class... Args>
class GuardedEvent : public Event<Args...> {
 public:
  void Raise(Args... args) const {
    const auto snapshot = this->Snapshot();
    if (!snapshot) return;
    for (const auto& item : snapshot->items) {
      auto& handler = static_cast<base::detail::CallbackBodyOf<void, Args...>&>(*item.Untyped());
      const RefBase target = handler.target.LockUntyped();
      if (handler.IsLive()) Guarded([&] { handler.Invoke(target.Untyped(), args...); });
    }
  }
  void operator()(Args... args) const { Raise(args...); }
};

}  // namespace orvanta
