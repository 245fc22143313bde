// Pools of spare objects. For a scratch list or map, a plain local is simpler and as fast.
#pragma once

#include "orvanta/common.h"

namespace orvanta {

/// What every pool is underneath: a stack of spares of one class. Any thread; its functions run outside its lock.
class IObjectPool {
 public:
  using InitFunc = std::function<Ref<RefCounted>()>;
  using ResetFunc = std::function<void(RefCounted&)>;
  using Filter = std::function<bool(const RefCounted&)>;

  static constexpr int32_t kDefaultCapacity = 100;

  /// `construct` may be empty; it is the last resort of Take.
  IObjectPool(const std::type_info& type, Filter accepts, InitFunc construct)
      : m_Type(type), m_Accepts(std::move(accepts)), m_Construct(std::move(construct)) {}

  /// The spare recycled last, else a new object. A spare that somebody still holds is dropped, never handed out.
  Ref<RefCounted> Take();
  /// Resets and keeps the object, if there is room. One of another class is a CastError.
  void Recycle(Ref<RefCounted> element);
  void Clear();

  // For set-up, before the pool is shared.
  void SetInitFunc(InitFunc initFunc) { m_InitFunc = std::move(initFunc); }
  void SetResetFunc(ResetFunc resetFunc) { m_ResetFunc = std::move(resetFunc); }
  void SetCapacity(int32_t capacity);

 private:
  Ref<RefCounted> Pop();
  bool HasRoom() const { return std::ssize(m_Stack) < m_Capacity; }

  const std::type_info& m_Type;
  const Filter m_Accepts;
  const InitFunc m_Construct;
  InitFunc m_InitFunc;
  ResetFunc m_ResetFunc;
  std::mutex m_Mutex;
  std::vector<Ref<RefCounted>> m_Stack;
  int32_t m_Capacity = kDefaultCapacity;
};

/// Pools for types that are known only at run time. They are the ObjectPoolOf<T>::Default of exactly that type.
class ObjectPool {
 public:
  /// A spare or new object; for a number, text or other plain value, its default.
  static Any TakeObject(const TypeInfo& type);
  /// Ignores nothing, plain values, and objects of a class that was never asked for with TakeObject.
  static void RecycleObject(const Any& object);

 private:
  template <class T>
  friend class ObjectPoolOf;

  /// The type's shared pool: `fresh`, unless there is one already.
  static std::shared_ptr<IObjectPool> Share(const std::type_info& type, std::shared_ptr<IObjectPool> fresh);
};

/// Makes a plain type, such as a vector, something that a Ref can hold.
template <class T>
struct Pooled final : RefCounted, T {};

/// A pool whose Take gives nothing when it is empty and has no function to make an object.
template <class T>
class ObjectPoolBase {
 public:
  using Element = std::conditional_t<std::is_base_of_v<RefCounted, T>, T, Pooled<T>>;
  using InitFunc = std::function<Ref<Element>()>;
  using ResetFunc = std::function<void(T&)>;

  explicit ObjectPoolBase(InitFunc initFunc = {}, ResetFunc resetFunc = {},
                          int32_t capacity = IObjectPool::kDefaultCapacity)
      : m_Core(MakeCore(nullptr)) {
    Configure(std::move(initFunc), std::move(resetFunc), capacity);
  }

  static ObjectPoolBase& Default() {
    static ObjectPoolBase& pool = *new ObjectPoolBase;
    return pool;
  }

  Ref<Element> Take() { return Ref<Element>::FromUntyped(m_Core->Take()); }
  void Recycle(Ref<Element> element) { m_Core->Recycle(Ref<RefCounted>::FromUntyped(std::move(element))); }
  void Clear() { m_Core->Clear(); }
  IObjectPool& Untyped() { return *m_Core; }

  void SetInitFunc(InitFunc initFunc) { m_Core->SetInitFunc(std::move(initFunc)); }
  void SetResetFunc(ResetFunc resetFunc) {
    if (!resetFunc) return m_Core->SetResetFunc(nullptr);
    m_Core->SetResetFunc([reset = std::move(resetFunc)](RefCounted& object) { reset(static_cast<Element&>(object)); });
  }
  void SetCapacity(int32_t capacity) { m_Core->SetCapacity(capacity); }

 protected:
  explicit ObjectPoolBase(std::shared_ptr<IObjectPool> core) : m_Core(std::move(core)) {}

  static std::shared_ptr<IObjectPool> MakeCore(IObjectPool::InitFunc construct) {
    const auto accepts = [](const RefCounted& object) { return Is<Element>(&object); };
    return std::make_shared<IObjectPool>(typeid(T), accepts, std::move(construct));
  }

  void Configure(InitFunc initFunc, ResetFunc resetFunc, int32_t capacity) {
    SetInitFunc(std::move(initFunc));
    SetResetFunc(std::move(resetFunc));
    SetCapacity(capacity);
  }

 private:
  std::shared_ptr<IObjectPool> m_Core;
};

/// A pool that always gives an object. Without a reset function, lists and maps are emptied when they come back;
/// sets, queues and stacks are not.
template <class T>
class ObjectPoolOf : public ObjectPoolBase<T> {
  using Base = ObjectPoolBase<T>;

 public:
  explicit ObjectPoolOf(Base::InitFunc initFunc = {}, Base::ResetFunc resetFunc = {},
                        int32_t capacity = IObjectPool::kDefaultCapacity)
      : Base(Base::MakeCore(&Construct)) {
    this->Configure(std::move(initFunc), resetFunc ? std::move(resetFunc) : AutomaticReset(), capacity);
  }

  static ObjectPoolOf& Default() {
    static ObjectPoolOf& pool = *new ObjectPoolOf(ObjectPool::Share(typeid(T), Base::MakeCore(&Construct)));
    return pool;
  }

 private:
  explicit ObjectPoolOf(std::shared_ptr<IObjectPool> core) : Base(std::move(core)) {
    if (auto reset = AutomaticReset()) this->SetResetFunc(std::move(reset));
  }

  static Ref<RefCounted> Construct() { return Make<typename Base::Element>(); }

  static Base::ResetFunc AutomaticReset() {
    constexpr bool isList = requires(T list) { list.push_back(list.front()); };
    constexpr bool isMap = requires { typename T::mapped_type; };
    if constexpr (isList || isMap) return [](T& container) { container.clear(); };
    return nullptr;
  }
};

}  // namespace orvanta
