#pragma once

#include "orvanta/common.h"

namespace orvanta {

/// An event whose handlers cannot spoil each other's turn: what one throws is logged, and the rest are still called.
template <class... Args>
class GuardedEvent : public Event<Args...> {
 public:
  void Raise(Args... args) const { this->RaiseGuarded(args...); }
  void operator()(Args... args) const { Raise(args...); }
};

}  // namespace orvanta
