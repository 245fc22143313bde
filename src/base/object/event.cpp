#include "base/object/event.h"

#include <thread>

namespace base {

bool detail::CallbackBody::Matches(const CallbackBody& other) const {
  if (this == &other) return true;
  return identity != decltype(identity){} && identity == other.identity && target.Is(other.target);
}

bool detail::CallbackBody::IsLive() const { return !IsDestroyed() && (!target.IsSet() || target.IsAlive()); }

void Subscription::End() {
  if (m_Body) m_Body->Cancel();
  m_Body.Reset();
}

/// Holds the event's lock. Handlers that it drops are freed after the lock is, since a closure's destructor may do
/// anything.
class EventBase::Edit {
 public:
  explicit Edit(const EventBase& event) : m_State(event.m_State) {
    uintptr_t state = m_State.load(std::memory_order_relaxed) & ~kLocked;
    while (!m_State.compare_exchange_weak(state, state | kLocked, std::memory_order_acquire)) {
      if (state & kLocked) std::this_thread::yield();
      state &= ~kLocked;
    }
    m_Handlers = reinterpret_cast<Handlers*>(state);
  }
  ~Edit() { m_State.store(reinterpret_cast<uintptr_t>(m_Handlers), std::memory_order_release); }

  Handlers* Current() const { return m_Handlers; }

  /// Installs a new list, or none, and returns the old one.
  Ref<Handlers> Replace(Handlers* handlers) { return Ref<Handlers>::Adopt(std::exchange(m_Handlers, handlers)); }

  /// Replaces the list by one of its live handlers, other than `without`, with room to grow.
  Ref<Handlers> Rebuild(const Ref<detail::CallbackBody>* without = nullptr) {
    auto* fresh = new Handlers;
    if (m_Handlers) {
      for (const auto& item : m_Handlers->items) {
        if (&item != without && item->IsLive()) fresh->items.push_back(item);
      }
    }
    fresh->items.reserve(fresh->items.size() * 2 + 1);
    return Replace(fresh);
  }

 private:
  static constexpr uintptr_t kLocked = 1;
  std::atomic<uintptr_t>& m_State;
  Handlers* m_Handlers;
};

void EventBase::Clear() {
  if (!MayHaveHandlers()) return;
  Ref<Handlers> dropped = Edit(*this).Replace(nullptr);
}

bool EventBase::HasLiveHandler() const {
  Ref<Handlers> snapshot = Snapshot();
  return snapshot && std::ranges::any_of(snapshot->items, [](const auto& item) { return item->IsLive(); });
}

Ref<EventBase::Handlers> EventBase::Snapshot() const { return Edit(*this).Current(); }

void EventBase::Append(Ref<detail::CallbackBody> handler) {
  if (!handler) return;
  Ref<Handlers> dropped;
  Edit edit(*this);
  // Ended handlers are swept whenever the list would have to grow, so they never pile up.
  const Handlers* current = edit.Current();
  if (!current || current->RefCount() > 1 || current->items.size() == current->items.capacity()) {
    dropped = edit.Rebuild();
  }
  edit.Current()->items.push_back(std::move(handler));
}

void EventBase::Prepend(Ref<detail::CallbackBody> handler) {
  if (!handler) return;
  Ref<Handlers> dropped;
  Edit edit(*this);
  // Always a fresh list, with room for this one: a raise under way keeps the old order.
  dropped = edit.Rebuild();
  auto& items = edit.Current()->items;
  items.insert(items.begin(), std::move(handler));
}

bool EventBase::RemoveLast(const detail::CallbackBody* handler) {
  if (!handler) return false;
  Ref<Handlers> dropped;
  Ref<detail::CallbackBody> removed;
  Edit edit(*this);
  if (!edit.Current()) return false;
  auto& items = edit.Current()->items;
  auto found =
      std::find_if(items.rbegin(), items.rend(), [&](const auto& item) { return item && item->Matches(*handler); });
  if (found == items.rend()) return false;
  if (items.size() == 1) {
    dropped = edit.Replace(nullptr);
  } else if (edit.Current()->RefCount() > 1) {
    dropped = edit.Rebuild(&*found);
  } else {
    removed = std::move(*found);
    items.erase(std::next(found).base());
  }
  return true;
}

}  // namespace base
