#pragma once

#include <vector>

#include "base/object/callback.h"
#include "base/object/error.h"

namespace base {

/// Keeps one handler on an event for as long as it lives. Ending it costs the same however many handlers the event has,
/// takes effect even in mid-raise, and is safe after the event is gone.
class [[nodiscard]] Subscription {
 public:
  Subscription() = default;
  explicit Subscription(Ref<detail::CallbackBody> body) : m_Body(std::move(body)) {}
  Subscription(Subscription&&) noexcept = default;
  Subscription& operator=(Subscription other) noexcept {
    std::swap(m_Body, other.m_Body);
    return *this;
  }
  ~Subscription() { End(); }

  void End();
  explicit operator bool() const { return static_cast<bool>(m_Body); }

 private:
  Ref<detail::CallbackBody> m_Body;
};

/// What every Event is underneath: one pointer to a list that is copied if it changes while a raise holds it.
class EventBase {
 public:
  constexpr EventBase() = default;
  EventBase(const EventBase&) = delete;
  EventBase& operator=(const EventBase&) = delete;
  ~EventBase() { Clear(); }

  void Clear();
  /// True when a raise would reach nobody.
  bool Empty() const { return !MayHaveHandlers() || !HasLiveHandler(); }

 protected:
  struct Handlers final : RefCounted {
    std::vector<Ref<detail::CallbackBody>> items;
  };

  bool MayHaveHandlers() const { return m_State.load(std::memory_order_relaxed) != 0; }
  Ref<Handlers> Snapshot() const;
  void Append(Ref<detail::CallbackBody> handler);
  void Prepend(Ref<detail::CallbackBody> handler);
  bool RemoveLast(const detail::CallbackBody* handler);

 private:
  class Edit;
  bool HasLiveHandler() const;

  /// A Handlers*, whose lowest bit is the lock.
  mutable std::atomic<uintptr_t> m_State = 0;
};

/// Handlers in order of subscription, duplicates allowed, usable from any thread. Wherever a handler is asked for, give
/// whatever makes a Callback: `event.Add(this, &Self::OnOpened)`. A handler ends with its target.
template <class... Args>
class Event : public EventBase {
 public:
  using Handler = Callback<void(Args...)>;

  /// Returns the handler, which is the token for removing a closure.
  template <class... Parts>
  Handler Add(Parts&&... parts) {
    Handler handler(std::forward<Parts>(parts)...);
    Append(handler.m_Body);
    return handler;
  }

  /// Remove, then Add: repeating it leaves one subscription, in the last place.
  template <class... Parts>
  void AddUnique(Parts&&... parts) {
    Handler handler(std::forward<Parts>(parts)...);
    RemoveLast(handler.m_Body.Get());
    Append(handler.m_Body);
  }

  /// Removes the last equal handler. A raise that is under way still calls it.
  template <class... Parts>
  bool Remove(Parts&&... parts) {
    return RemoveLast(Handler(std::forward<Parts>(parts)...).m_Body.Get());
  }

  template <class... Parts>
  Subscription Subscribe(Parts&&... parts) {
    Handler handler = Owned(std::forward<Parts>(parts)...);
    Append(handler.m_Body);
    return Subscription(handler.m_Body);
  }

  /// The same, but heard before every handler that is there already.
  template <class... Parts>
  Subscription SubscribeFirst(Parts&&... parts) {
    Handler handler = Owned(std::forward<Parts>(parts)...);
    Prepend(handler.m_Body);
    return Subscription(handler.m_Body);
  }

  /// Calls the handlers that are there now, outside any lock. One that throws ends the raise.
  void Raise(Args... args) const {
    ForEachHandler([&](auto& body) { Handler::Call(body, args...); });
  }
  void operator()(Args... args) const { Raise(args...); }

  /// The same, but what a handler throws is logged, and the rest are still called.
  void RaiseGuarded(Args... args) const {
    ForEachHandler([&](auto& body) {
      try {
        Handler::Call(body, args...);
      } catch (...) {
        ReportThrown();
      }
    });
  }

 private:
  template <class... Parts>
  static Handler Owned(Parts&&... parts) {
    Handler handler(std::forward<Parts>(parts)...);
    if constexpr ((std::is_same_v<std::remove_cvref_t<Parts>, Handler> && ...)) {
      handler = [shared = handler](Args... args) { shared(args...); };  // ending this must not end the caller's copy
    }
    return handler;
  }

  /// Gives `call` each handler of the list as it is now that has not ended, in order.
  template <class Call>
  void ForEachHandler(const Call& call) const {
    if (!MayHaveHandlers()) return;
    Ref<Handlers> snapshot = Snapshot();
    if (!snapshot) return;
    for (const auto& item : snapshot->items) {
      auto& body = static_cast<typename Handler::Body&>(*item.Untyped());
      if (!body.IsDestroyed()) call(body);
    }
  }
};

}  // namespace base
