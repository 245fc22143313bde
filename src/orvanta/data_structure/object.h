#pragma once

#include "orvanta/data_structure/detail/spare_pool.h"
#include "orvanta/data_structure/detail/spin_lock.h"
#include "orvanta/data_structure/reference.h"

namespace orvanta {

class Slot;

/// The root of all observable state: scalars, records and collections. See docs/framework/observables.md.
///
/// Any thread may read. While a transaction holds an object, only the transaction's thread may change it, and every
/// other thread reads it as it was before. Objects come from their class's `New`; `Recycle` ends their use, and is
/// optional: an object that is merely dropped is freed.
class Object : public Reflected {
  REFLECTED(Object);

  // These three bytes come first, since there they fill the padding of the base class.
  bool m_HasHistory = false;           ///< Under m_Lock.
  std::atomic<bool> m_IsRoot = false;  ///< Registered with the TransactionManager.

 protected:
  mutable SpinLock m_Lock;

 public:
  using GlobalEvent = Event<Ptr<Object>, int32_t, const Reference&, const Reference&>;

  // Main thread: (object, event version, old value, value) and (collection, event version, key, element).
  static GlobalEvent OnGlobalValueChanged;
  static GlobalEvent OnGlobalItemAdd;
  static GlobalEvent OnGlobalItemDeleted;
  // On the thread that recycles or destroys.
  static Event<Ptr<Object>> OnGlobalRecycle;
  static Event<Ptr<Object>> OnGlobalDestroy;

  /// While set, only changes made on the worker thread reach the main thread.
  static std::atomic<bool> ForbidFireMainThreadEvent;

  using ChangeCallback = void (*)(Object& target, int32_t eventVersion, const Reference&, const Reference&);
  /// Hands what a change does on the main thread to the one that runs it there. The transactions set it at load, since
  /// the data stand below them; without it a change reaches only the real-time handlers.
  using MainThreadRoute = void (*)(ChangeCallback callback, Object& target, int32_t eventVersion, Reference&& first,
                                   Reference&& second);
  static void SetMainThreadRoute(MainThreadRoute route);

  /// The matching scalar for a plain value, a List of them for a std::vector of plain values, an observable itself;
  /// none for anything else.
  static Ref<Object> FromObject(const Any& value);

  /// Until the matching StopStatistics, collects every object that a `New` hands out on this thread. Scopes nest, and
  /// only the innermost one collects.
  static void StartStatistics();
  /// Nothing when no scope is open.
  static std::optional<std::vector<Ref<Object>>> StopStatistics();
  /// Lets a later scope reuse the list's storage.
  static void RecycleStatistics(std::optional<std::vector<Ref<Object>>> list);

  ~Object() override;

  /// The number that the next change will carry.
  int32_t EventVersion() const { return m_EventVersion.load(std::memory_order_relaxed); }
  /// The number of the first change that the calling thread cannot read yet. It lags behind EventVersion while another
  /// thread's transaction has changed the object.
  int32_t UnseenEventVersion() const;
  /// Rises when an outermost commit leaves this object, or anything it holds, changed.
  int32_t Version() const { return m_Version.load(std::memory_order_relaxed); }
  /// Rises at every `New` and every Recycle.
  int32_t Life() const { return m_Life.load(std::memory_order_relaxed); }
  /// Identity: no other object ever has it.
  uint64_t GetHashCode() const { return m_Serial; }

  /// The plain value, boxed. A collection gives itself.
  Any GetValue() const { return GetBoxed(); }
  /// Takes what GetValue gives for this class, or nothing for the default. Anything else is a CastError.
  void SetValue(const Any& value) { SetBoxed(value); }
  /// Takes the value of another object of this class, or the default for none, and keeps its own identity.
  void Assign(Ptr<const Object> source);

  /// A record's member of that name, or none.
  virtual Ref<Object> GetMember(std::string_view name) const { return nullptr; }
  virtual bool IsRecord() const { return false; }
  /// A record's fields by name, in order: its keys as int64_t, its members as objects.
  virtual std::vector<std::pair<std::string_view, Any>> GetFields() const { return {}; }
  /// Changes a key or swaps a member of a record that is being rebuilt, without event or history.
  virtual void SetField(std::string_view name, const Any& value) { ThrowMissingKey(); }

  /// By value: `other` is an observable of this class, or its plain value. A collection equals only itself.
  virtual bool Equals(const Any& other) const = 0;
  virtual std::string ToString() const;

  /// Raises the recycle events, drops the handlers, resets the value and raises Life, which cancels the main-thread
  /// events that are still under way. Throws while the object is enlisted.
  virtual void Recycle();

  /// Whether the open transaction holds this object.
  bool IsEnlisted() const;
  /// Enlists the object in the calling thread's transaction, although no registered state holds it.
  void OpenHistory();
  /// Takes the object and what it holds out of the calling thread's transaction, so that they can be recycled before it
  /// ends. What the registered state still holds stays in.
  void CloseHistory();
  /// The depth of the innermost layer of the calling thread's transaction that can restore this object, or 0.
  int GetHistoryCount() const;
  /// Counts a committed change, here and in everything enlisted that holds this object.
  void AddVersion();
  void AddLife() { m_Life.fetch_add(1, std::memory_order_relaxed); }

  /// Main thread: (object, old value, value). Records and collections give their current value for both.
  Event<Ptr<Object>, const Reference&, const Reference&> OnValueChanged;
  Event<Ptr<Object>> OnRecycle;
  /// The object is half gone by then: its address and hash code are all that a handler may use.
  Event<Ptr<Object>> OnDestroy;

 protected:
  Object();

  /// The body of every `New()`.
  template <class T>
  static Ref<T> TakeOrMake(SparePool& pool, T* (*make)()) {
    Object* spare = pool.Take();
    T* object = spare ? static_cast<T*>(spare) : make();
    Ref<T> result = Ref<T>::Adopt(object);
    Statistics(*object);
    return result;
  }

  /// Tells of a change: at once through RaiseRealTime, then on the main thread. Changes of one object are told in
  /// order and never nested. Given the lock under which the change was made, it releases that.
  void DoEvent(std::unique_lock<SpinLock>& lock, Reference&& oldValue, Reference&& value);
  void DoEvent(const Reference& value);
  /// Hands a callback to the main thread, unless such events are forbidden or there is no TransactionManager.
  void RouteToMainThread(ChangeCallback callback, int32_t eventVersion, Reference&& first, Reference&& second);

  /// Under the lock, before a change. Throws on a foreign thread. Says whether this is the object's first change in the
  /// transaction.
  bool PushHistory(const Reference& state);
  /// Under the lock: whether the caller must be given the value from before the transaction.
  bool ReadsPreviousValue() const { return m_HasHistory && IsOutsider(); }
  static bool IsOutsider();
  void CheckNotEnlisted() const;

  virtual Any GetBoxed() const = 0;
  virtual void SetBoxed(const Any& value) = 0;
  virtual void TakeValueOf(const Object& source) { SetBoxed(source.GetBoxed()); }
  virtual void RaiseRealTime(const Reference& oldValue, const Reference& value) = 0;
  virtual void RaiseTyped(const Reference& oldValue, const Reference& value) {}
  /// For sorting: negative, 0 or positive; nothing when the class has no order.
  virtual std::optional<int> CompareTo(const Object& other) const { return std::nullopt; }

  /// The elements of a collection, the members of a record.
  virtual std::vector<Ref<Object>> HeldObjects() const { return {}; }
  /// The same as they were before the open transaction, in their order then.
  virtual std::vector<Ref<Object>> HeldObjectsBefore() const { return HeldObjects(); }
  /// Those of HeldObjects that `keep` takes, in their order: a walk that enters few of a large collection's elements
  /// then costs a look at each, not a copy of them all.
  virtual std::vector<Ref<Object>> HeldObjectsWhere(bool (*keep)(const Object&)) const;
  /// The outermost commit, with the state saved for it. Says whether the object has changed since.
  virtual bool PopHistory(const Reference& saved) { return false; }
  /// A rollback to the saved state.
  virtual void ApplyHistory(const Reference& saved, bool announce) {}
  /// The transaction is over for this object.
  virtual void CloseHistoryInternal();

  virtual void DropHandlers();
  /// The step of Recycle that gives the object its default value.
  virtual void ResetForRecycle() = 0;
  /// Before the object becomes a spare: lets go of everything, silently. Nobody else refers to it.
  virtual void Scrub() = 0;
  /// A spare is about to be handed out again; a new object, for the first time.
  virtual void Prepare() {}
  virtual SparePool& Pool() const = 0;

 private:
  friend class ICollection;
  friend class ICollectionList;
  friend class Journal;
  friend class Slot;

  using Changes = std::vector<std::pair<Reference, Reference>>;

  static void Statistics(Object& object);
  static void DoInMainThread(Object& target, int32_t eventVersion, const Reference& oldValue, const Reference& value);

  void Deliver(int32_t eventVersion, Reference&& oldValue, Reference&& value);
  void AnnounceRecycle();
  void ResetCounters();
  /// Recycle for a temporary whose parts another object has taken over: they are left as they are.
  void Retire();
  void OnUnreferenced() override;

  /// Its place in the Journal, from 1; 0 while the open transaction has not come across it.
  std::atomic<uint32_t> m_Enlistment = 0;
  std::atomic<int32_t> m_EventVersion = 1;
  /// Under m_Lock: that before the open transaction's first change, or 0.
  int32_t m_PreviousEventVersion = 0;
  std::atomic<int32_t> m_Version = 1;
  std::atomic<int32_t> m_Life = 1;
  const uint64_t m_Serial;
  /// The first of the places that hold this object.
  std::atomic<Slot*> m_Slots = nullptr;
  /// Under m_Lock: while a change is being told, the later ones, which wait on the teller's stack.
  Changes* m_EventParamsForChange = nullptr;
};

/// Equality by value, where absent equals only absent.
bool AreEqual(Ptr<const Object> a, Ptr<const Object> b);

/// An observable that holds one T: a scalar, or a record with its struct.
template <class T>
class ObjectOf : public Object {
  REFLECTED(ObjectOf);

 public:
  using ValueType = T;
  using ChangeEvent = Event<Ptr<Object>, const T&, const T&>;

  virtual T Value() const = 0;
  virtual void SetValue(const T& value) = 0;

  /// Main thread: (object, old value, value). It hides the untyped `Object::OnValueChanged`, which is raised after it.
  ChangeEvent OnValueChanged;
  /// At once, on the thread that makes the change; also when a rollback restores the value.
  ChangeEvent OnValueChangedRealTime;
  /// Main thread: every assignment to a scalar of this type, even of the value it has.
  [[clang::no_destroy]] static constinit inline Event<Ptr<ObjectOf>, const T&, const T&> OnSetEvent;

 protected:
  ObjectOf() = default;

  Any GetBoxed() const override { return Value(); }
  void SetBoxed(const Any& value) override { SetValue(value.HasValue() ? value.Get<T>() : T()); }
  void TakeValueOf(const Object& source) override { SetValue(Cast<ObjectOf>(&source)->Value()); }

  void RaiseRealTime(const Reference& oldValue, const Reference& value) override {
    RaiseChange(OnValueChangedRealTime, oldValue, value);
  }
  void RaiseTyped(const Reference& oldValue, const Reference& value) override {
    RaiseChange(OnValueChanged, oldValue, value);
  }
  void DropHandlers() override {
    Object::DropHandlers();
    OnValueChanged.Clear();
    OnValueChangedRealTime.Clear();
  }

  T m_Value{};

 private:
  void RaiseChange(const ChangeEvent& event, const Reference& oldValue, const Reference& value) {
    // Unboxing a text or a struct copies it, which is worth a look at the handlers first.
    if (std::is_trivially_copyable_v<T> || !event.Empty()) event.Raise(this, oldValue.Get<T>(), value.Get<T>());
  }
};

}  // namespace orvanta
