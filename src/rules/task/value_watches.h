// A listener's handlers on one changing value of each of many objects.
#pragma once

#include <unordered_map>
#include <utility>

#include "rules/common.h"

namespace rules {

/// The handlers that one listener keeps on a value of each of many objects, such as the count of every stack: each
/// object is heard once, until it is let go or all are. The objects are held weakly, and a change reaches the listener
/// only while its object lasts. Not locked: the listener keeps it on one thread.
template <class Owner, class Value>
class ValueWatches {
  using T = typename Value::ValueType;

 public:
  using ChangeEvent = typename Value::ChangeEvent;
  /// The event of the object's value that is heard: `OnValueChanged` or `OnValueChangedRealTime`.
  using EventOf = ChangeEvent& (*)(const Owner&);

  explicit ValueWatches(EventOf eventOf) : m_EventOf(eventOf) {}

  /// Hears the object's changes as (object, old value, value) for the listener, unless it is heard already.
  template <class Listener, class OnChange>
  void Watch(Listener* listener, const Ref<Owner>& owner, OnChange onChange) {
    if (m_Watched.contains(owner.Get())) return;
    const Weak<Owner> weak = owner;
    const typename ChangeEvent::Handler handler =
        m_EventOf(*owner).Add(listener, [weak, onChange](Ptr<Object>, const T& old, const T& now) {
          if (const Ptr<Owner> changed = weak) onChange(*changed, old, now);
        });
    m_Watched.emplace(owner.Get(), std::pair{weak, handler});
  }

  /// Stops hearing the object. False if it was not heard.
  bool Unwatch(const Owner& owner) {
    const auto found = m_Watched.find(&owner);
    if (found == m_Watched.end()) return false;
    m_EventOf(owner).Remove(found->second.second);
    m_Watched.erase(found);
    return true;
  }

  /// Stops hearing all of them, of those that are still there.
  void Clear() {
    for (const auto& [object, watch] : m_Watched) {
      if (const Ptr<Owner> held = watch.first) m_EventOf(*held).Remove(watch.second);
    }
    m_Watched.clear();
  }

 private:
  const EventOf m_EventOf;
  std::unordered_map<const Owner*, std::pair<Weak<Owner>, typename ChangeEvent::Handler>> m_Watched;
};

}  // namespace rules
