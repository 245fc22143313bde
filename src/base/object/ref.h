// The three pointers. Ref<T> owns, Weak<T> remembers, Ptr<T> borrows; they convert into each other, `->` on an absent
// one throws, and all of them test false once their object is destroyed. T is a RefCounted or an interface of one.
#pragma once

#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <typeinfo>
#include <utility>

#include "base/object/error.h"

namespace base {

struct WeakLink;

/// The base of everything shared. It is born with one reference, which Make hands out; so a constructor may pass
/// `this` around, and an object on the stack or in a field is never deleted by a Ref.
class RefCounted {
 public:
  RefCounted() = default;
  RefCounted(const RefCounted&) = delete;
  RefCounted& operator=(const RefCounted&) = delete;
  virtual ~RefCounted();

  /// Whether the object has been ended ahead of its memory, as a destroyed component is.
  bool IsDestroyed() const { return m_Destroyed.load(std::memory_order_relaxed); }
  uint32_t RefCount() const { return m_RefCount.load(std::memory_order_acquire); }

 protected:
  void MarkDestroyed() { m_Destroyed.store(true, std::memory_order_relaxed); }

  /// The last Ref is gone and every Weak is empty. A pooled class keeps the storage instead, and calls Revive before
  /// it hands the object to Ref::Adopt again.
  virtual void OnUnreferenced() { delete this; }
  void Revive() { m_RefCount.store(1, std::memory_order_relaxed); }

 private:
  friend class RefBase;
  friend class WeakBase;

  void Expire();
  void CutWeakLink();

  std::atomic<WeakLink*> m_WeakLink = nullptr;
  std::atomic<uint32_t> m_RefCount = 1;
  std::atomic<bool> m_Destroyed = false;
};

/// What every Ref<T> is underneath. It keeps the templates thin, and lets a field name a class that is only declared.
class RefBase {
 public:
  constexpr RefBase() = default;
  explicit RefBase(RefCounted* object) : m_Object(object) {
    if (m_Object) m_Object->m_RefCount.fetch_add(1, std::memory_order_relaxed);
  }
  RefBase(const RefBase& other) : RefBase(other.m_Object) {}
  RefBase(RefBase&& other) noexcept : m_Object(other.m_Object) { other.m_Object = nullptr; }
  RefBase& operator=(RefBase other) noexcept {
    std::swap(m_Object, other.m_Object);
    return *this;
  }
  ~RefBase() {
    if (m_Object && m_Object->m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) m_Object->Expire();
  }

  explicit operator bool() const { return m_Object && !m_Object->IsDestroyed(); }
  RefCounted* Untyped() const { return m_Object; }
  void Reset() { *this = RefBase(); }

 protected:
  friend class WeakBase;
  RefCounted* m_Object = nullptr;
};

/// Outlives its object for as long as a Weak points at it.
struct WeakLink {
  std::atomic<RefCounted*> object;
  std::atomic<uint32_t> count;
  std::atomic<bool> busy;
};

/// What every Weak<T> is underneath.
class WeakBase {
 public:
  constexpr WeakBase() = default;
  explicit WeakBase(RefCounted* object);
  WeakBase(const WeakBase& other) : m_Link(other.m_Link) {
    if (m_Link) m_Link->count.fetch_add(1, std::memory_order_relaxed);
  }
  WeakBase(WeakBase&& other) noexcept : m_Link(other.m_Link) { other.m_Link = nullptr; }
  WeakBase& operator=(WeakBase other) noexcept {
    std::swap(m_Link, other.m_Link);
    return *this;
  }
  ~WeakBase() {
    if (m_Link && m_Link->count.fetch_sub(1, std::memory_order_acq_rel) == 1) delete m_Link;
  }

  explicit operator bool() const { return Untyped() != nullptr; }
  /// Whether it was ever given an object, whatever became of that.
  bool IsSet() const { return m_Link != nullptr; }
  RefCounted* Untyped() const {
    RefCounted* object = m_Link ? m_Link->object.load(std::memory_order_acquire) : nullptr;
    return object && !object->IsDestroyed() ? object : nullptr;
  }
  RefBase LockUntyped() const;
  /// The test that is safe while another thread may drop the last Ref.
  bool IsAlive() const;
  void Reset() { *this = WeakBase(); }

  /// Identity. It holds after the object is gone, so a Weak stays a valid map key.
  bool Is(const RefCounted* object) const {
    return object ? m_Link && m_Link == object->m_WeakLink.load(std::memory_order_acquire) : !m_Link;
  }
  bool Is(const WeakBase& other) const { return m_Link == other.m_Link; }
  size_t Hash() const { return reinterpret_cast<size_t>(m_Link) >> 4; }

 private:
  WeakLink* m_Link = nullptr;
};

namespace detail {

template <class T>
RefCounted* Erase(T* object) {
  if constexpr (std::is_base_of_v<RefCounted, T>) {
    return const_cast<std::remove_const_t<T>*>(object);
  } else {
    return const_cast<RefCounted*>(dynamic_cast<const RefCounted*>(object));
  }
}

template <class T>
T* Restore(RefCounted* object) {
  if constexpr (std::is_base_of_v<RefCounted, T>) {
    return static_cast<T*>(object);
  } else {
    return dynamic_cast<T*>(object);
  }
}

template <class T>
T* Present(T* object) {
  if (!object) ThrowAbsent(typeid(T));
  return object;
}

/// The plain pointer in any pointer.
template <class T>
T* Address(T* object) {
  return object;
}
template <class P, class = typename P::Pointee>
auto* Address(const P& pointer) {
  return pointer.Get();
}

}  // namespace detail

/// A Ref, Weak or Ptr that can stand for a T.
template <class P, class T>
concept PointerTo = std::is_convertible_v<typename P::Pointee*, T*>;

/// A borrowed pointer, for parameters, results and locals; never for a field or a closure.
template <class T>
class Ptr {
 public:
  using Pointee = T;

  constexpr Ptr() = default;
  constexpr Ptr(T* object) : m_Object(object) {}
  template <PointerTo<T> P>
  Ptr(const P& other) : m_Object(other.Get()) {}

  T* Get() const { return m_Object; }
  T* operator->() const { return detail::Present(m_Object); }
  T& operator*() const { return *detail::Present(m_Object); }
  explicit operator bool() const {
    if constexpr (std::is_base_of_v<RefCounted, T>) {
      return m_Object && !m_Object->IsDestroyed();
    } else if constexpr (std::is_polymorphic_v<T>) {
      const RefCounted* counted = detail::Erase(m_Object);
      return m_Object && !(counted && counted->IsDestroyed());
    } else {
      return m_Object != nullptr;
    }
  }

 private:
  T* m_Object = nullptr;
};

/// An owning pointer. It has no `==`: say Same for identity, or Equals for value. As a map key it means identity.
template <class T>
class Ref : public RefBase {
 public:
  using Pointee = T;

  constexpr Ref() = default;
  constexpr Ref(std::nullptr_t) {}
  template <std::convertible_to<T*> P>
    requires std::is_pointer_v<P>
  Ref(P object) : RefBase(detail::Erase(object)) {}
  template <PointerTo<T> P>
  Ref(const P& other) : RefBase(Share(other)) {}

  /// Takes over the reference that a new object is born with.
  static Ref Adopt(T* object) {
    Ref adopted;
    adopted.m_Object = object;
    return adopted;
  }
  /// The caller vouches that `object` is a T.
  static Ref FromUntyped(RefBase object) {
    Ref typed;
    static_cast<RefBase&>(typed) = std::move(object);
    return typed;
  }

  /// These still reach a destroyed object, whose fields remain readable.
  T* Get() const { return detail::Restore<T>(m_Object); }
  T* operator->() const { return detail::Present(Get()); }
  T& operator*() const { return *detail::Present(Get()); }

 private:
  static RefBase Share(const RefBase& other) { return other; }
  static RefBase Share(const WeakBase& other) { return other.LockUntyped(); }
  template <class U>
  static RefBase Share(const Ptr<U>& other) {
    return RefBase(detail::Erase(other.Get()));
  }
};

/// For back references, and for every field that points at a scene object or a component.
template <class T>
class Weak : public WeakBase {
 public:
  using Pointee = T;

  constexpr Weak() = default;
  constexpr Weak(std::nullptr_t) {}
  template <std::convertible_to<T*> P>
    requires std::is_pointer_v<P>
  Weak(P object) : WeakBase(detail::Erase(object)) {}
  template <PointerTo<T> P>
  Weak(const P& other) : WeakBase(Share(other)) {}

  /// Null once the object is destroyed. Where another thread may drop the last Ref, use Lock instead.
  T* Get() const { return detail::Restore<T>(Untyped()); }
  T* operator->() const { return detail::Present(Get()); }
  T& operator*() const { return *detail::Present(Get()); }
  Ref<T> Lock() const { return Ref<T>::FromUntyped(LockUntyped()); }

  friend bool operator==(const Weak& a, const Weak& b) { return a.Is(b); }

 private:
  static WeakBase Share(const WeakBase& other) { return other; }
  static WeakBase Share(const RefBase& other) { return WeakBase(other.Untyped()); }
  template <class U>
  static WeakBase Share(const Ptr<U>& other) {
    return WeakBase(detail::Erase(other.Get()));
  }
};

template <class T, class... Args>
Ref<T> Make(Args&&... args) {
  return Ref<T>::Adopt(new T(std::forward<Args>(args)...));
}

/// Whether two pointers of any kind lead to one object, or both to none.
template <class A, class B>
bool Same(const A& a, const B& b) {
  if constexpr (std::is_base_of_v<WeakBase, A> && std::is_base_of_v<WeakBase, B>) {
    return a.Is(b);
  } else if constexpr (std::is_base_of_v<WeakBase, A>) {
    return a.Is(detail::Erase(detail::Address(b)));
  } else if constexpr (std::is_base_of_v<WeakBase, B>) {
    return Same(b, a);
  } else if constexpr (requires { detail::Address(a) == detail::Address(b); }) {
    return detail::Address(a) == detail::Address(b);
  } else {
    return detail::Erase(detail::Address(a)) == detail::Erase(detail::Address(b));
  }
}

/// The object as a T, or none. A Ref gives a Ref, any other pointer a Ptr.
template <class T, class P>
auto As(const P& pointer) {
  auto* source = detail::Address(pointer);
  using Target = std::conditional_t<std::is_const_v<std::remove_pointer_t<decltype(source)>>, const T, T>;
  return std::conditional_t<std::is_base_of_v<RefBase, P>, Ref<Target>, Ptr<Target>>(dynamic_cast<Target*>(source));
}

template <class T, class P>
bool Is(const P& pointer) {
  return dynamic_cast<const T*>(detail::Address(pointer)) != nullptr;
}

/// As, but an object of another class is a CastError. None stays none.
template <class T, class P>
auto Cast(const P& pointer) {
  auto result = As<T>(pointer);
  auto* source = detail::Address(pointer);
  if (source && !result.Get()) ThrowBadCast(typeid(*source), typeid(T));
  return result;
}

}  // namespace base

template <class T>
struct std::hash<base::Ref<T>> {
  size_t operator()(const base::RefBase& ref) const { return reinterpret_cast<size_t>(ref.Untyped()) >> 4; }
};

template <class T>
struct std::equal_to<base::Ref<T>> {
  bool operator()(const base::RefBase& a, const base::RefBase& b) const { return a.Untyped() == b.Untyped(); }
};

template <class T>
struct std::hash<base::Weak<T>> {
  size_t operator()(const base::WeakBase& weak) const { return weak.Hash(); }
};
