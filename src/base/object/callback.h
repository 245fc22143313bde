#pragma once

#include <array>
#include <cstring>
#include <type_traits>

#include "base/object/ref.h"

namespace base {
namespace detail {

/// The shared, immutable inside of a Callback.
struct CallbackBody : RefCounted {
  bool Matches(const CallbackBody& other) const;
  bool IsLive() const;
  void Cancel() { MarkDestroyed(); }

  template <class F>
  void IdentifyBy(F function) {
    if constexpr (std::is_member_function_pointer_v<F> || std::is_pointer_v<F>) {
      std::memcpy(identity.data(), &function, sizeof function);
    }
  }

  WeakBase target;
  /// The bytes of the function or method pointer; zero for a closure, which only equals its own copies.
  std::array<uintptr_t, 2> identity{};
};

template <class R, class... Args>
struct CallbackBodyOf : CallbackBody {
  virtual R Invoke(RefCounted* target, Args... args) = 0;
};

template <class F, class... Args>
concept Handler = std::is_invocable_v<F&, Args...> || std::is_invocable_v<F&>;

}  // namespace detail

template <class Signature>
class Callback;

/// A function that can be compared and that does not outlive its target:
///
///     Callback<void(int)> a(this, &Self::OnCount);      // equal to every other callback made of these two
///     Callback<void(int)> b(this, [this] { Redraw(); });  // `this` is safe here: the call is skipped once it is gone
///     Callback<void(int)> c(&FreeFunction), d([](int count) {});
///
/// The function may take all the arguments or none. Calling an empty callback, or one whose target is gone, does
/// nothing and gives a default result.
template <class R, class... Args>
class Callback<R(Args...)> {
 public:
  constexpr Callback() = default;
  constexpr Callback(std::nullptr_t) {}

  template <class F>
    requires(!std::is_same_v<F, Callback> && detail::Handler<F, Args...>)
  Callback(F function) {
    if constexpr (std::is_constructible_v<bool, F> && !std::is_empty_v<F>) {
      if (!function) return;
    }
    m_Body = Make<Bound<void, F>>(std::move(function));
  }

  template <class Target, class F>
  Callback(const Target& target, F function) {
    auto* object = detail::Present(detail::Address(target));
    m_Body = Make<Bound<std::remove_pointer_t<decltype(object)>, F>>(std::move(function));
    m_Body->target = WeakBase(detail::Erase(object));
  }

  R operator()(Args... args) const {
    Ref<Body> body = m_Body;  // the function may overwrite this callback
    return body ? Call(*body, std::forward<Args>(args)...) : R();
  }
  explicit operator bool() const { return m_Body.Untyped() != nullptr; }
  friend bool operator==(const Callback& a, const Callback& b) {
    return a && b ? a.m_Body->Matches(*b.m_Body) : !a && !b;
  }

 private:
  template <class...>
  friend class Event;
  using Body = detail::CallbackBodyOf<R, Args...>;

  template <class T, class F>
  struct Bound final : Body {
    explicit Bound(F given) : function(std::move(given)) {
      if constexpr (!std::is_class_v<F>) this->IdentifyBy(function);
    }
    R Invoke(RefCounted* target, Args... args) override {
      if constexpr (std::is_member_function_pointer_v<F>) {
        if constexpr (std::is_invocable_v<F, T*, Args...>) {
          return static_cast<R>((detail::Restore<T>(target)->*function)(std::forward<Args>(args)...));
        } else {
          return static_cast<R>((detail::Restore<T>(target)->*function)());
        }
      } else if constexpr (std::is_invocable_v<F&, Args...>) {
        return static_cast<R>(function(std::forward<Args>(args)...));
      } else {
        return static_cast<R>(function());
      }
    }
    F function;
  };

  static R Call(Body& body, Args... args) {
    if (!body.target.IsSet()) return body.Invoke(nullptr, std::forward<Args>(args)...);
    RefBase target = body.target.LockUntyped();
    return target.Untyped() ? body.Invoke(target.Untyped(), std::forward<Args>(args)...) : R();
  }

  Ref<Body> m_Body;
};

using Action = Callback<void()>;

}  // namespace base
