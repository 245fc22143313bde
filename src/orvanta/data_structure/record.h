#pragma once

#include <tuple>

#include "orvanta/data_structure/detail/record_layout.h"

namespace orvanta {

/// Last in a record's struct: lists its fields, once. Each is a *member*, a Ref to an observable; or a *key*, an
/// int64_t that says which thing the record stands for and that no transaction restores. A Ref<Object> is an *open*
/// member: it starts empty, and a copy takes the other record's object itself.
#define RECORD_FIELDS(...)                                      \
  static constexpr std::string_view kFieldNames = #__VA_ARGS__; \
  auto Fields() { return std::tie(__VA_ARGS__); }

/// The base of a record: an observable whose struct holds observables. From the list of fields it knows how to make the
/// members, take them into transactions, pass their versions up, compare, copy, reset and find them by name.
///
///     struct BuffData {
///       Ref<Int64> Tid, StartTime, Life;
///       RECORD_FIELDS(Tid, StartTime, Life)
///     };
///     class Buff final : public RecordOf<Buff, BuffData> {
///       REFLECTED(Buff);
///     };
///
///     buff->Members().Life->SetValue(1000);
///
/// The members are made with the record and stay the same objects; a copy of the struct shares them. The record's own
/// change event is raised only when its whole value is assigned.
///
/// A family that says otherwise in `static constexpr MemberLife kMemberLife` makes them at the record's first read
/// instead (Members, Get, Value and what reads through them). Until then GetMember finds none, and the record is taken
/// into no transaction.
enum class MemberLife {
  /// Made with the record; recycling gives them their defaults.
  kWithRecord,
  /// Made at the first read; recycling recycles them and leaves the record without any until its next read.
  kAtFirstRead,
  /// Made at the first read; recycling, itself a read, gives them their defaults and keeps them.
  kAtFirstReadKept,
};

template <class TRecord, class T>
class RecordOf : public ObjectOf<T> {
 public:
  static constexpr MemberLife kMemberLife = MemberLife::kWithRecord;

  static Ref<TRecord> New() {
    return Object::TakeOrMake<TRecord>(s_Pool, [] { return new TRecord; });
  }

  /// The struct, without a copy. Keys and open members can change: read those through Get or Value.
  const T& Members() const {
    MakeMembers();
    return m_Value;
  }
  template <class F>
  F Get(F T::* field) const {
    MakeMembers();
    std::lock_guard lock(m_Lock);
    return m_Value.*field;
  }

  T Value() const override {
    MakeMembers();
    return Stored();
  }
  /// Copies the values of the members, unless the struct as it is, its members perhaps not made yet, equals `value`.
  /// An absent member stands for the default.
  void SetValue(const T& value) override {
    if (const T own = Stored(); Layout().AreEqual(&own, &value)) return;
    CopyFrom(value);
    this->DoEvent(Reference::New(Value()));
  }

  /// Field by field: keys and scalars by value, collections by identity. Both records' members are made first.
  bool Equals(const Any& other) const override {
    if (const auto record = As<TRecord>(other.Object())) return Holds(record->Value());
    const T* data = other.TryGet<T>();
    return data && Holds(*data);
  }

  /// None until the record is first read: this reads nothing.
  Ref<Object> GetMember(std::string_view name) const override {
    std::lock_guard lock(m_Lock);
    return Layout().Find(&m_Value, name);
  }
  bool IsRecord() const override { return true; }
  std::vector<std::pair<std::string_view, Any>> GetFields() const override {
    const T own = Value();
    return Layout().List(&own);
  }
  void SetField(std::string_view name, const Any& value) override {
    T changed = Value();
    Layout().Store(&changed, name, value);
    Rewrite([&] { m_Value = changed; });
  }

 protected:
  using ObjectOf<T>::m_Lock;
  using ObjectOf<T>::m_Value;

  RecordOf() = default;

  /// Changes a key or swaps a member, without event or history.
  template <class F>
  void Set(F T::* field, std::type_identity_t<F> value) {
    Rewrite([&] { m_Value.*field = std::move(value); });
  }

  /// Makes the members that are absent, once; what makes them is not counted as created by the caller's statistics.
  void MakeMembers() const {
    if (!m_MembersMade.load(std::memory_order_acquire)) const_cast<RecordOf*>(this)->MakeAbsentMembers();
  }
  /// A field as it is, without making the members.
  template <class F>
  F Peek(F T::* field) const {
    std::lock_guard lock(m_Lock);
    return m_Value.*field;
  }

  /// A blank record (all keys 0) takes the keys of `source`, and a blank source blanks it. Between different keys
  /// nothing is copied.
  virtual void CopyFrom(const T& source) {
    MakeMembers();
    bool sameKeys = false;
    const T own = Rewrite([&] { sameKeys = Layout().TakeIdentity(&m_Value, &source); });
    sameKeys ? Layout().CopyMembers(&own, &source) : OnKeyMismatch(own, source);
  }
  /// For a record with keys to log its message.
  virtual void OnKeyMismatch(const T& own, const T& source) {}

  /// Blanks the keys and gives the members their defaults; nothing they hold is recycled. Members that are let go of
  /// are recycled instead, as with RecycleMembers. A record that owns more overrides it with RecycleMembers, after
  /// `RecycleElements()` of the collections whose elements are its own.
  void ResetForRecycle() override {
    if constexpr (kLetsGoOfMembers) return RecycleMembers();
    if constexpr (kMembersAtFirstRead) MakeMembers();
    const T own = Rewrite([&] { Layout().ClearIdentity(&m_Value); });
    Layout().ResetMembers(&own);
  }
  /// Recycles the members that there are, open ones too, and blanks the keys. Members made at the first read and not
  /// kept are let go of, until the next.
  void RecycleMembers() {
    for (const Ref<Object>& member : HeldObjects()) member->Recycle();
    if constexpr (kLetsGoOfMembers) {
      ForgetMembers();
    } else {
      Rewrite([&] { Layout().ClearIdentity(&m_Value); });
    }
  }
  /// Lets go of the members and blanks the keys, recycling nothing: the record is as new, and its next read makes new
  /// members.
  void ForgetMembers() {
    Rewrite([&] {
      m_Value = T();
      m_MembersMade.store(false, std::memory_order_relaxed);
    });
  }

  std::vector<Ref<Object>> HeldObjects() const override {
    std::lock_guard lock(m_Lock);
    return Layout().Members(&m_Value);
  }
  void Prepare() override {
    if constexpr (!kMembersAtFirstRead) MakeMembers();
  }
  void Scrub() override {
    m_Value = T();
    m_MembersMade.store(false, std::memory_order_relaxed);
    Layout().Link(*this, &m_Value, m_Slots);
  }

 private:
  static constexpr bool kMembersAtFirstRead = TRecord::kMemberLife != MemberLife::kWithRecord;
  static constexpr bool kLetsGoOfMembers = TRecord::kMemberLife == MemberLife::kAtFirstRead;

  static const RecordLayout& Layout() {
    [[clang::no_destroy]] static const RecordLayout layout = RecordLayout::Of<T>();
    return layout;
  }

  T Stored() const {
    std::lock_guard lock(m_Lock);
    return m_Value;
  }
  bool Holds(const T& value) const {
    const T own = Value();
    return Layout().AreEqual(&own, &value);
  }

  void MakeAbsentMembers() {
    // Whoever first reads a record need not have made its members: a data provider recycles what it made.
    Object::StartStatistics();
    const ScopeExit uncounted([] { Object::RecycleStatistics(Object::StopStatistics()); });
    std::lock_guard lock(m_Lock);
    if (m_MembersMade.load(std::memory_order_relaxed)) return;
    Layout().CreateMembers(&m_Value);
    Layout().Link(*this, &m_Value, m_Slots);
    m_MembersMade.store(true, std::memory_order_release);
  }

  /// Changes the struct itself; returns it as it then is.
  template <class Change>
  T Rewrite(Change change) {
    const T before = Stored();  // what the change lets go of must not be destroyed under the lock
    std::lock_guard lock(m_Lock);
    change();
    Layout().Link(*this, &m_Value, m_Slots);
    return m_Value;
  }

  SparePool& Pool() const override { return s_Pool; }

  [[clang::no_destroy]] static constinit inline SparePool s_Pool;

  /// Where the members are held, in the record itself.
  std::array<Slot, RecordLayout::kMemberCount<T>> m_Slots;
  /// Set, under m_Lock, once the members that the record makes are there; cleared when it lets go of them.
  std::atomic<bool> m_MembersMade = false;
};

}  // namespace orvanta
