// Handlers that a test puts on the static events of the modules, which outlive it.
#pragma once

#include "base/object/event.h"

namespace base {

namespace detail {
inline std::vector<Subscription>& HeardSubscriptions() {
  static std::vector<Subscription> subscriptions;
  return subscriptions;
}
}  // namespace detail

/// Subscribes the handler until the test ends: `Hear(FormManager::OpenEnd, [&] { steps.push_back("end"); });`
template <class Event, class... Parts>
void Hear(Event& event, Parts&&... parts) {
  detail::HeardSubscriptions().push_back(event.Subscribe(std::forward<Parts>(parts)...));
}

/// The end of each test calls it.
inline void EndHearing() { detail::HeardSubscriptions().clear(); }

}  // namespace base
