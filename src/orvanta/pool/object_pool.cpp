/*
 * Keeps recycled objects on a locked stack per pool, and finds the shared pool of a type at run
 * time. Take pops spares until one is free and otherwise makes an object; Recycle checks the
 * class, resets and pushes. ObjectPool reaches the same pools through a process-wide registry,
 * which has a mutex of its own.
 */
#include "orvanta/pool/object_pool.h"

#include <typeindex>

namespace orvanta {
namespace {

struct SharedPools {
  std::mutex mutex;
  std::unordered_map<std::type_index, std::shared_ptr<IObjectPool>> all;
  /// Those that TakeObject has served.
  std::unordered_map<std::type_index, IObjectPool*> DefaultMap;

  IObjectPool* Find(const std::type_info& type) {
    std::scoped_lock lock(mutex);
    const auto found = DefaultMap.find(type);
    return found == DefaultMap.end() ? nullptr : found->second;
  }
};

SharedPools& ThePools() {
  // Never destroyed, so pools stay usable while other statics are torn down.
  static SharedPools& pools = *new SharedPools;
  return pools;
}

}  // namespace

Ref<RefCounted> IObjectPool::Take() {
  while (Ref<RefCounted> spare = Pop()) {
    // A count of 1 is the reference held here; a higher one means somebody still uses the object,
    // so it is let go and the next is tried.
    if (spare->RefCount() == 1) return spare;
  }
  Ref<RefCounted> made = m_InitFunc ? m_InitFunc() : nullptr;
  return made || !m_Construct ? made : m_Construct();
}

Ref<RefCounted> IObjectPool::Pop() {
  std::scoped_lock lock(m_Mutex);
  if (m_Stack.empty()) return nullptr;
  Ref<RefCounted> top = std::move(m_Stack.back());
  m_Stack.pop_back();
  return top;
}

void IObjectPool::Recycle(Ref<RefCounted> element) {
  if (!element) return;
  RefCounted& object = *element;
  if (!m_Accepts(object)) ThrowBadCast(typeid(object), m_Type);

  std::unique_lock lock(m_Mutex);
  if (HasRoom() && m_ResetFunc) {
    lock.unlock();
    m_ResetFunc(object);
    lock.lock();
  }
  // Asked again because the lock was released for the reset, and another thread may have filled
  // the last place meanwhile.
  if (HasRoom()) m_Stack.push_back(std::move(element));
}

void IObjectPool::Clear() {
  // Declared before the lock, so the objects are destroyed after the mutex is released.
  std::vector<Ref<RefCounted>> dropped;
  std::scoped_lock lock(m_Mutex);
  dropped.swap(m_Stack);
}

void IObjectPool::SetCapacity(int32_t capacity) {
  std::scoped_lock lock(m_Mutex);
  m_Capacity = capacity;
  m_Stack.reserve(std::max(capacity, 0));
}

Any ObjectPool::TakeObject(const TypeInfo& type) {
  if (type.Kind() != TypeKind::Class) return type.DefaultValue();
  IObjectPool* pool = ThePools().Find(type.Id());
  if (!pool) {
    const auto accepts = [&type](const RefCounted& object) { return type.IsInstance(&object); };
    // Share returns the pool already registered if there is one, and locks the registry itself, so
    // the lock below must come after it.
    pool = Share(type.Id(), std::make_shared<IObjectPool>(type.Id(), accepts, [&type] { return type.Create(); })).get();
    std::scoped_lock lock(ThePools().mutex);
    ThePools().DefaultMap[type.Id()] = pool;
  }
  return pool->Take();
}

void ObjectPool::RecycleObject(const Any& object) {
  if (!object.Object()) return;
  if (IObjectPool* pool = ThePools().Find(object.Type())) pool->Recycle(object.Object());
}

std::shared_ptr<IObjectPool> ObjectPool::Share(const std::type_info& type, std::shared_ptr<IObjectPool> fresh) {
  std::scoped_lock lock(ThePools().mutex);
  return ThePools().all.try_emplace(type, std::move(fresh)).first->second;
}

}  // namespace orvanta
