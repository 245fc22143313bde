/*
 * Runs the common life of observables: creation and reuse, change events, version counters and
 * their part in a transaction. A change reaches DoEvent, which raises the real-time handlers on
 * the delivering thread and then passes DoInMainThread to the installed route; history goes
 * through the Journal. The parity of Life tells the states apart: New makes it even and a Recycle
 * after that makes it odd, by which OnUnreferenced chooses between offering the object to its pool
 * and deleting it.
 */
#include "orvanta/data_structure/object.h"

#include "orvanta/data_structure/journal.h"

namespace orvanta {

DESCRIBE(Object, "Orvanta.DataStructure");

// Objects that static variables hold are destroyed after any static of this file would be.
[[clang::no_destroy]] constinit Object::GlobalEvent Object::OnGlobalValueChanged;
[[clang::no_destroy]] constinit Object::GlobalEvent Object::OnGlobalItemAdd;
[[clang::no_destroy]] constinit Object::GlobalEvent Object::OnGlobalItemDeleted;
[[clang::no_destroy]] constinit Event<Ptr<Object>> Object::OnGlobalRecycle;
[[clang::no_destroy]] constinit Event<Ptr<Object>> Object::OnGlobalDestroy;
constinit std::atomic<bool> Object::ForbidFireMainThreadEvent = false;

namespace {

constinit std::atomic<uint64_t> s_LastSerial = 0;

struct StatisticsScopes {
  std::vector<std::vector<Ref<Object>>> open;
  std::vector<Ref<Object>> spare;
};

StatisticsScopes& ScopesOfThisThread() {
  static thread_local StatisticsScopes scopes;
  return scopes;
}

// Constant initialization makes this null before any load-time code runs, so a route set at load
// is not overwritten later.
constinit std::atomic<Object::MainThreadRoute> s_MainThreadRoute = nullptr;

}  // namespace

Object::Object() : m_Serial(s_LastSerial.fetch_add(1, std::memory_order_relaxed) + 1) {}

Object::~Object() {
  Guarded([this] {
    OnDestroy.Raise(this);
    OnGlobalDestroy.Raise(this);
  });
}

void Object::Assign(Ptr<const Object> source) { source ? TakeValueOf(*source) : SetBoxed({}); }

std::string Object::ToString() const { return GetTypeInfo().FullName(); }

std::vector<Ref<Object>> Object::HeldObjectsWhere(bool (*keep)(const Object&)) const {
  std::vector<Ref<Object>> held = HeldObjects();
  std::erase_if(held, [keep](const Ref<Object>& each) { return !keep(*each); });
  return held;
}

bool AreEqual(Ptr<const Object> a, Ptr<const Object> b) { return a ? a->Equals(b) : !b; }

// Statistics.

void Object::StartStatistics() {
  StatisticsScopes& scopes = ScopesOfThisThread();
  scopes.open.push_back(std::exchange(scopes.spare, {}));
}

std::optional<std::vector<Ref<Object>>> Object::StopStatistics() {
  auto& open = ScopesOfThisThread().open;
  if (open.empty()) return std::nullopt;
  std::vector<Ref<Object>> list = std::move(open.back());
  open.pop_back();
  return list;
}

void Object::RecycleStatistics(std::optional<std::vector<Ref<Object>>> list) {
  if (!list) return;
  list->clear();
  ScopesOfThisThread().spare = std::move(*list);
}

// Called once TakeOrMake owns the object, since an open scope takes a reference of its own. Life
// goes from 1 to 2 for a new object, or from 3 to 4 for one recycled once.
void Object::Statistics(Object& object) {
  object.AddLife();
  auto& open = ScopesOfThisThread().open;
  if (!open.empty()) open.back().emplace_back(&object);
  object.Prepare();
}

// Change events.

void Object::DoEvent(const Reference& value) {
  std::unique_lock lock(m_Lock);
  DoEvent(lock, Reference(value), Reference(value));
}

// The first caller becomes the teller; while it delivers, changes from its handlers or from other
// threads only queue in its waiting list and return.
void Object::DoEvent(std::unique_lock<SpinLock>& lock, Reference&& oldValue, Reference&& value) {
  const int32_t eventVersion = EventVersion();
  m_EventVersion.store(eventVersion + 1, std::memory_order_relaxed);
  if (m_EventParamsForChange) {
    m_EventParamsForChange->emplace_back(std::move(oldValue), std::move(value));
    return lock.unlock();
  }

  const Ref<Object> self = this;  // a handler may drop the caller's reference
  Changes waiting;
  m_EventParamsForChange = &waiting;
  // If handlers make two changes during the first delivery, waiting[0] and waiting[1] follow, and
  // the loop ends with next at 2. The size is tested under the lock, so no change can be queued
  // between that test and the reset of the pointer.
  for (size_t next = 0;; ++next) {
    lock.unlock();
    Deliver(eventVersion, std::move(oldValue), std::move(value));
    lock.lock();
    if (next == waiting.size()) break;
    // Moved out under the lock, because a later emplace_back may reallocate the vector.
    std::tie(oldValue, value) = std::move(waiting[next]);
  }
  m_EventParamsForChange = nullptr;
  lock.unlock();
}

// An exception leaving here would keep DoEvent from clearing m_EventParamsForChange, which points
// into its stack frame.
void Object::Deliver(int32_t eventVersion, Reference&& oldValue, Reference&& value) {
  Guarded([&] {
    RaiseRealTime(oldValue, value);
    RouteToMainThread(&DoInMainThread, eventVersion, std::move(oldValue), std::move(value));
  });
}

void Object::RouteToMainThread(ChangeCallback callback, int32_t eventVersion, Reference&& first, Reference&& second) {
  // Loaded once, so the test and the call see the same route; without one the callback is dropped.
  if (const MainThreadRoute route = s_MainThreadRoute.load()) {
    route(callback, *this, eventVersion, std::move(first), std::move(second));
  }
}

void Object::SetMainThreadRoute(MainThreadRoute route) { s_MainThreadRoute = route; }

void Object::DoInMainThread(Object& target, int32_t eventVersion, const Reference& oldValue, const Reference& value) {
  target.RaiseTyped(oldValue, value);
  target.OnValueChanged.Raise(&target, oldValue, value);
  OnGlobalValueChanged.Raise(&target, eventVersion, oldValue, value);
}

// History.

bool Object::IsEnlisted() const { return Journal::IsEnlisted(*this); }

bool Object::IsOutsider() { return Journal::IsOutsider(); }

void Object::OpenHistory() {
  if (Journal* journal = Journal::OfCaller()) journal->Keep(this);
}

void Object::CloseHistory() {
  if (Journal* journal = Journal::OfCaller()) journal->Release(*this);
}

int Object::GetHistoryCount() const {
  const Journal* journal = Journal::OfCaller();
  return journal ? journal->SavedDepth(*this) : 0;
}

void Object::AddVersion() {
  Journal* journal = Journal::OfCaller();
  if (journal && journal->TryEnlist(*this)) return journal->AddVersion(*this);
  m_Version.fetch_add(1, std::memory_order_relaxed);
}

// The state goes to the journal on each call, but the version is noted only the first time: if it
// is 5 then and three changes follow, UnseenEventVersion gives outsiders 5 while EventVersion is
// 8.
bool Object::PushHistory(const Reference& state) {
  Journal* journal = Journal::ForChange(*this);
  if (!journal) return false;
  journal->SaveState(*this, state);
  if (std::exchange(m_HasHistory, true)) return false;
  m_PreviousEventVersion = EventVersion();
  return true;
}

void Object::CloseHistoryInternal() {
  std::lock_guard lock(m_Lock);
  m_HasHistory = false;
  m_PreviousEventVersion = 0;
}

int32_t Object::UnseenEventVersion() const {
  std::lock_guard lock(m_Lock);
  return m_PreviousEventVersion != 0 && IsOutsider() ? m_PreviousEventVersion : EventVersion();
}

// Recycling.

void Object::CheckNotEnlisted() const {
  if (IsEnlisted())
    throw Error(Format("参与事务回退的数据不允许被回收[事务回退后数据会被重复使用]！[{0}]", GetTypeInfo()));
}

void Object::Recycle() {
  const Ref<Object> self = this;  // a handler may drop the caller's reference
  // Comes before the reset, so recycle handlers still see the old value.
  AnnounceRecycle();
  // After the counters' reset: a scalar's return to its default is a change like any other, and counts as one.
  ResetForRecycle();
  AddLife();
}

void Object::Retire() {
  AnnounceRecycle();
  AddLife();
}

void Object::AnnounceRecycle() {
  // Comes first, so that an enlisted object is refused before any handler runs or any counter
  // changes.
  CheckNotEnlisted();
  OnRecycle.Raise(this);
  OnGlobalRecycle.Raise(this);
  DropHandlers();
  ResetCounters();
}

// Life is left out, since OnUnreferenced still needs its parity.
void Object::ResetCounters() {
  m_EventVersion.store(1, std::memory_order_relaxed);
  m_Version.store(1, std::memory_order_relaxed);
}

void Object::DropHandlers() {
  OnValueChanged.Clear();
  OnRecycle.Clear();
}

void Object::OnUnreferenced() {
  const bool recycled = Life() % 2 == 1;
  if (recycled) {
    // A holder may have gone on using the object after Recycle.
    Revive();
    DropHandlers();
    Scrub();
    ResetCounters();
  }
  // An object dropped without Recycle, or turned away by the pool, is freed; nothing may touch it
  // after this line.
  if (!recycled || !Pool().Keep(this)) delete this;
}

}  // namespace orvanta
