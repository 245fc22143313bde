/*
 * Ends shared objects and tells their Weaks. The first Weak creates a WeakLink that the object and
 * its Weaks share, and whoever drops the last share deletes it. When the last Ref goes, Expire
 * empties the link before the storage is freed or pooled, and LinkGuard holds that step back while
 * a Weak is being locked.
 */
#include "base/object/ref.h"

#include <thread>

namespace base {
namespace {

/// Keeps the link's object from being freed. Held for a few instructions, so it spins.
class LinkGuard {
 public:
  explicit LinkGuard(WeakLink& link) : m_Link(link) {
    while (m_Link.busy.exchange(true, std::memory_order_acquire)) std::this_thread::yield();
  }
  ~LinkGuard() { m_Link.busy.store(false, std::memory_order_release); }

 private:
  WeakLink& m_Link;
};

}  // namespace

RefCounted::~RefCounted() { CutWeakLink(); }

void RefCounted::Expire() {
  CutWeakLink();
  OnUnreferenced();
}

void RefCounted::CutWeakLink() {
  WeakLink* link = m_WeakLink.load(std::memory_order_acquire);
  if (!link) return;
  // The destructor's second call after Expire then does nothing, and a revived object starts with
  // a new link.
  m_WeakLink.store(nullptr, std::memory_order_relaxed);
  {
    LinkGuard guard(*link);
    link->object.store(nullptr, std::memory_order_release);
  }
  if (link->count.fetch_sub(1, std::memory_order_acq_rel) == 1) delete link;
}

WeakBase::WeakBase(RefCounted* object) {
  if (!object) return;
  m_Link = object->m_WeakLink.load(std::memory_order_acquire);
  if (!m_Link) {
    auto* fresh = new WeakLink{.object = object, .count = 1};  // the object's own share
    // If another thread installed a link first, the failed exchange leaves that one in m_Link.
    if (object->m_WeakLink.compare_exchange_strong(m_Link, fresh, std::memory_order_acq_rel)) {
      m_Link = fresh;
    } else {
      delete fresh;
    }
  }
  m_Link->count.fetch_add(1, std::memory_order_relaxed);
}

bool WeakBase::IsAlive() const {
  if (!m_Link) return false;
  LinkGuard guard(*m_Link);
  return Untyped() != nullptr;
}

RefBase WeakBase::LockUntyped() const {
  RefBase locked;
  if (!m_Link) return locked;
  LinkGuard guard(*m_Link);
  RefCounted* object = m_Link->object.load(std::memory_order_relaxed);
  if (!object || object->IsDestroyed()) return locked;
  uint32_t count = object->m_RefCount.load(std::memory_order_relaxed);
  // Zero means the last Ref is gone, so the count is never raised from there.
  while (count != 0 && !object->m_RefCount.compare_exchange_weak(count, count + 1, std::memory_order_acquire)) {
  }
  // The loop already took the reference, so this must not count again.
  if (count != 0) locked.m_Object = object;
  return locked;
}

}  // namespace base
