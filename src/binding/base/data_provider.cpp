/*
 * Runs the life of a provider: makes its value on demand, drops and remakes it when a source does,
 * and lets it go when the last dependent leaves. State sits in the bits of m_Flag, which decide
 * whether a call acts, returns at once or is noted for later. A rebuild holds the dependents,
 * disposes the value, tells them, makes a new one, and then releases them through a queue that all
 * providers share, where each replays what it noted. Values that a provider made itself go to a
 * second queue, guarded by a mutex, which RecycleQueued empties.
 */
#include "binding/base/data_provider.h"

namespace binding {
namespace {

struct RecycleQueue {
  std::mutex mutex;
  /// With the Life each had when it was queued: somebody else may recycle it first.
  OrderedMap<Ref<Object>, int32_t> queued;
  // An entry is erased when its count falls to zero, so mere presence here means that the object
  // is referenced.
  std::unordered_map<Ref<Object>, int> references;
  /// Referenced, and asked to be recycled.
  std::unordered_set<Ref<Object>> postponed;
};

// Never destroyed: the observables' pools may be gone by then.
auto& s_RecycleQueue = *new RecycleQueue;

OrderedSet<Weak<DataProvider>> s_ReleaseQueue;
// True while a loop in DoReliedDelayEvents drains the queue; calls nested in it then only add to
// the queue.
bool s_Releasing = false;

template <class Table>
auto KeysLastFirst(const Table& table) {
  // A copy of the keys, so the loops over it may call out to code that adds or removes entries.
  auto keys = table.Keys();
  std::ranges::reverse(keys);
  return keys;
}

}  // namespace

DESCRIBE(DataProvider, "Tarnwick.DataProvider");
DESCRIBE(DataDecorator, "Tarnwick.DataDecorator").Implements<ISourceDataType>();

BindingFamily& DataProvider::Family() {
  static BindingFamily& family = *new BindingFamily;
  return family;
}

Ptr<Object> DataProvider::Value() {
  if (!HasFlag(ReDoInitializingFlag)) DoInitialize();
  return m_Value;
}

bool DataProvider::SceneIsUnloading() const { return GetScene() && GetScene()->IsUnloading(); }

// Life.

void DataProvider::OnCreated() {
  SetFlag(IsAwakeFlag, true);
  // Components may have registered before creation, when Value() could give them nothing; the
  // value is made for them now.
  if (!m_InitializeDetailList.Empty()) Value();
}

void DataProvider::OnDestroyed() {
  SetFlag(IsAwakeFlag, false);
  Guarded([this] { DoDispose(false); });
  LeaveSources();
  // Dependents held by this provider would otherwise wait for a release that no longer comes.
  for (const Weak<DataProvider>& dependent : m_DependentProviders) {
    if (dependent) dependent->SetFlag(DelayDoEventFlag, false);
  }
  m_InitializeDetailList.Clear();
  m_DependentProviders.Clear();
  ForgetDelayedSteps();
  m_DataProviderList.reset();
}

void DataProvider::DoInitialize() {
  if (!HasFlag(IsAwakeFlag)) return;
  if (HasFlag(DelayDoEventFlag)) return void(m_DelayInitializeDetail.initialize = true);
  if (HasFlag(InitializedFlag) || SceneIsUnloading()) return;

  SetReliedDelayDoEvents();
  bool hasValue = false;
  try {
    hasValue = MakeValue();
  } catch (...) {
    // It still counts as initialised, so the error is not repeated at every read. Its dependents must not stay held.
    ClearReliedDelayDoEvents();
    CloseRebuild();
    throw;
  }
  if (hasValue) {
    // Dependent providers are still held here, so they only note the step and carry it out once
    // DoReliedDelayEvents reaches them.
    Tell(&IDataRendering::ReDoInitializeFrom);
    CloseRebuild();
    DoReliedDelayEvents();
  } else {
    ClearReliedDelayDoEvents();
    CloseRebuild();
    SetFlag(InitializedFlag, false);
  }
}

bool DataProvider::MakeValue() {
  // Set before anything is called, so that a read of Value() from inside Initialize returns the
  // still empty m_Value instead of starting a second initialisation.
  SetFlag(InitializedFlag, true);
  // Copied, because ResetReferencedDataProviders may empty the cached list during the calls below.
  const ProviderList providers = DataProviderList();
  if (!ExchangeFlag(RegisterInitializeFlag, true)) InternalInitialize(providers);
  if (!AllHaveValues(providers)) return false;

  IgnoreEvent();
  EndLifetime();  // the timers of an attempt that gave no value
  Object::StartStatistics();
  // Runs on return, when m_Value is already assigned and can be compared with the objects created
  // meanwhile. It also closes the statistics if Initialize throws.
  ScopeExit closeScope([this] {
    auto created = Object::StopStatistics();
    SetFlag(RequireRecycleFlag,
            std::ranges::any_of(*created, [this](const Ref<Object>& each) { return Same(each, m_Value); }));
    Object::RecycleStatistics(std::move(created));
  });
  Ref<Object> value = Initialize();
  m_Value = HasFlag(IsAwakeFlag) ? value : nullptr;
  return static_cast<bool>(m_Value);
}

void DataProvider::DoDispose(bool forbidAutoDispose) {
  // Done even without a value, since an attempt that gave none leaves its subscriptions in place.
  UnRegisterEvent();
  EndLifetime();
  if (!HasFlag(InitializedFlag)) return;
  // Delayed to the end so that Dispose can still read the value, and done even if Dispose throws.
  ScopeExit forget([this] {
    m_Value = nullptr;
    SetFlag(InitializedFlag, false);
  });
  if (!m_Value) return;
  // This only queues the value, ahead of any elements that Dispose queues. RecycleQueued goes last
  // first, so with elements a and b it recycles b, a and then the value.
  if (ExchangeFlag(RequireRecycleFlag, false)) Recycle(m_Value);
  const bool wasForbidden = ExchangeFlag(ForbidAutoDisposeFlag, forbidAutoDispose);
  ScopeExit restore([this, wasForbidden] { SetFlag(ForbidAutoDisposeFlag, wasForbidden); });
  Dispose();
  Unfollow();
}

void DataProvider::Release() {
  DoDispose(false);
  // Makes the next MakeValue run InternalInitialize again.
  SetFlag(RegisterInitializeFlag, false);
  ForgetDelayedSteps();
  InternalDispose();
}

// Rebuilding.

void DataProvider::ReDoInitialize() {
  if (!HasFlag(IsAwakeFlag) || SceneIsUnloading()) return;
  if (!m_Value) return DoInitialize();
  if (HasFlag(DelayDoEventFlag)) {
    UnRegisterChangeEvent();
    UnRegisterCollectionEvent();
    SetFlag(DelayReDoInitializeStateFlag, true);
    return;
  }
  SetReliedDelayDoEvents();
  // Declared before `restore` so that it runs after it: DoReliedDelayEvents returns at once while
  // ReDoInitializingFlag is set, and the dependents would stay held. The same flag turns the holds
  // and releases inside the two steps below into no-ops, so one hold spans both.
  ScopeExit release([this] { DoReliedDelayEvents(); });
  const bool wasRedoing = ExchangeFlag(ReDoInitializingFlag, true);
  ScopeExit restore([this, wasRedoing] { SetFlag(ReDoInitializingFlag, wasRedoing); });
  ReInitialize();
  DoInitialize();
}

void DataProvider::ReInitializeStart() {
  if (HasFlag(DelayDoEventFlag)) return void(m_DelayInitializeDetail.reInitializeStart = true);
  SetReliedDelayDoEvents();
  ScopeExit release([this] { DoReliedDelayEvents(); });
  DoDispose(true);
}

void DataProvider::ReInitialize() {
  UnRegisterChangeEvent();
  UnRegisterCollectionEvent();
  if (HasFlag(DelayDoEventFlag)) return void(m_DelayInitializeDetail.reInitialize = true);
  SetReliedDelayDoEvents();
  ScopeExit release([this] { DoReliedDelayEvents(); });
  // Sent once per rebuild, while the old value can still be read. Two calls of ReInitialize before
  // a new value give one ReInitializingStart, two ReInitializing and, from CloseRebuild, one
  // ReInitializingEnd.
  if (ExchangeFlag(ReDoInitializedEndFlag, false)) Tell(&IDataRendering::ReInitializingStart);
  DoDispose(true);
  Tell(&IDataRendering::ReInitializing);
}

void DataProvider::CloseRebuild() {
  if (!ExchangeFlag(ReDoInitializedEndFlag, true)) Tell(&IDataRendering::ReInitializingEnd);
}

void DataProvider::ReInitializingStart(Ptr<DataProvider> sourceProvider) {
  if (ReliesOn(sourceProvider)) ReInitializeStart();
}

void DataProvider::ReInitializing(Ptr<DataProvider> sourceProvider) {
  if (ReliesOn(sourceProvider)) return ReInitialize();
  if (Follows(sourceProvider)) OnFollowedChange();
}

void DataProvider::ReDoInitializeFrom(Ptr<DataProvider> sourceProvider) {
  if (ReliesOn(sourceProvider)) return DoInitialize();
  if (Follows(sourceProvider)) OnFollowedChange();
}

// Sources and dependents.

const DataProvider::ProviderList& DataProvider::DataProviderList() {
  if (!m_DataProviderList) m_DataProviderList = GetDataProviders();
  return *m_DataProviderList;
}

bool DataProvider::ReliesOn(Ptr<DataProvider> provider) {
  return std::ranges::any_of(DataProviderList(), [&](const auto& each) { return Same(each, provider); });
}

void DataProvider::ResetReferencedDataProviders() {
  for (const Weak<DataProvider>& provider : std::exchange(m_DataProviderList, std::nullopt).value_or(ProviderList())) {
    if (provider) provider->UnRegisterDoInitialize(this);
  }
  SetFlag(RegisterInitializeFlag, false);  // or it would never hear of its new sources' rebuilds
}

void DataProvider::RegisterDoInitialize(Ptr<Component> component) {
  if (!component) return;
  if (!m_InitializeDetailList.Contains(component)) {
    try {
      // Comes before Record, so the newcomer is not told of the initialisation that its own
      // registration sets off.
      Value();
    } catch (...) {
      // The failure is this provider's own and goes to the caller; the component must still hear of a later value.
      Record(component);
      throw;
    }
  }
  Record(component);
}

void DataProvider::Record(Ptr<Component> component) {
  m_InitializeDetailList.TryAdd(component, {As<IDataRendering>(component).Get()});
  if (Ptr<DataRendering> binding = As<DataRendering>(component)) binding->AddSource(this);
  if (Ptr<DataProvider> provider = As<DataProvider>(component)) {
    m_DependentProviders.Add(provider);
    if (HasFlag(DoDelayEventFlag)) provider->SetFlag(DelayDoEventFlag, true);
  }
}

void DataProvider::UnRegisterDoInitialize(Ptr<Component> component) {
  if (SceneIsUnloading() || !m_InitializeDetailList.Remove(component)) return;
  if (Ptr<DataRendering> binding = As<DataRendering>(component)) binding->RemoveSource(this);
  Ptr<DataProvider> provider = As<DataProvider>(component);
  if (provider) {
    m_DependentProviders.Remove(provider);
    if (HasFlag(DoDelayEventFlag)) provider->SetFlag(DelayDoEventFlag, false);
  }
  // A dependent that is disposing for a rebuild carries ForbidAutoDisposeFlag and is likely to
  // register again, so its leaving does not release the value.
  if (m_InitializeDetailList.Empty() && HasFlag(RegisterInitializeFlag) && AutoDispose() &&
      !(provider && provider->HasFlag(ForbidAutoDisposeFlag))) {
    Release();
  }
}

void DataProvider::Tell(void (IDataRendering::*notice)(Ptr<DataProvider>)) {
  // A component that unregisters during the loop is still among the copied keys; its lookup then
  // yields an entry without a pointer, and it is skipped.
  for (const Weak<Component>& component : KeysLastFirst(m_InitializeDetailList)) {
    if (!component) {
      m_InitializeDetailList.Remove(component);
    } else if (IDataRendering* dependent = m_InitializeDetailList.GetOr(component).iDataRendering) {
      Guarded([&] { (dependent->*notice)(this); });
    }
  }
}

// Holding and releasing.

void DataProvider::SetReliedDelayDoEvents() {
  if (HasFlag(ReDoInitializingFlag) || m_InitializeDetailList.Empty()) return;
  SetFlag(DoDelayEventFlag, true);
  for (const Weak<DataProvider>& dependent : m_DependentProviders) {
    if (dependent) dependent->SetFlag(DelayDoEventFlag, true);
  }
}

void DataProvider::ClearReliedDelayDoEvents() {
  if (HasFlag(ReDoInitializingFlag)) return;
  SetFlag(DoDelayEventFlag, false);
  for (const Weak<DataProvider>& dependent : KeysLastFirst(m_DependentProviders)) {
    if (dependent) dependent->DoEvents();
  }
}

void DataProvider::DoReliedDelayEvents() {
  if (HasFlag(ReDoInitializingFlag)) return;
  SetFlag(DoDelayEventFlag, false);
  for (const Weak<DataProvider>& dependent : KeysLastFirst(m_DependentProviders)) {
    // Moves the dependent to the back. Say A feeds B and C, and both feed D: A queues C, B; C's
    // rebuild makes that B, D; B's moves D behind itself again, so D runs once, after both.
    s_ReleaseQueue.Remove(dependent);
    s_ReleaseQueue.Add(dependent);
  }
  if (s_Releasing) return;
  ScopedValue releasing(s_Releasing, true);
  while (!s_ReleaseQueue.Empty()) {
    const Weak<DataProvider> next = s_ReleaseQueue.First();
    s_ReleaseQueue.Remove(next);
    if (next) next->DoEvents();
  }
}

void DataProvider::SettleNow(const std::function<void()>& change) {
  // With an empty queue and s_Releasing false, a release inside `change` drains its own loop
  // instead of leaving the work to an outer one. Both are put back on return.
  ScopedValue ownQueue(s_ReleaseQueue, OrderedSet<Weak<DataProvider>>());
  ScopedValue ownPass(s_Releasing, false);
  change();
}

void DataProvider::DoEvents() {
  // A step may get the provider held again.
  while (ExchangeFlag(DelayDoEventFlag, false)) {
    // Taken out before they run, so that steps noted meanwhile are kept for the next turn of the
    // loop.
    const DelayInitializeDetail steps = std::exchange(m_DelayInitializeDetail, {});
    const bool reDoInitialize = ExchangeFlag(DelayReDoInitializeStateFlag, false);
    Guarded([&] {
      // A full rebuild covers the single steps, so those are dropped.
      if (reDoInitialize) return ReDoInitialize();
      if (steps.reInitializeStart) ReInitializeStart();
      if (steps.reInitialize) ReInitialize();
      if (steps.initialize) DoInitialize();
    });
  }
}

void DataProvider::ForgetDelayedSteps() {
  m_DelayInitializeDetail = {};
  SetFlag(DelayReDoInitializeStateFlag, false);
}

// Recycling.

void DataProvider::Recycle(Ptr<Object> value) {
  if (!value) return;
  std::scoped_lock lock(s_RecycleQueue.mutex);
  if (s_RecycleQueue.references.contains(value)) return void(s_RecycleQueue.postponed.insert(value));
  // Queuing the same object twice keeps the first entry.
  s_RecycleQueue.queued.TryAdd(value, value->Life());
}

void DataProvider::RecycleElements(Ptr<const ICollection> collection) {
  if (!collection) return;
  const auto items = collection->Items();
  for (const CollectionItem& item : *items) Recycle(item.element);
}

void DataProvider::AddRecycleReference(Ptr<Object> obj) {
  std::scoped_lock lock(s_RecycleQueue.mutex);
  if (obj) ++s_RecycleQueue.references[obj];
}

void DataProvider::RemoveRecycleReference(Ptr<Object> obj) {
  // Keeps the object alive past the erasures below and, being declared before the lock, lets go of
  // it only after the mutex is free.
  const Ref<Object> held = obj;
  std::scoped_lock lock(s_RecycleQueue.mutex);
  auto count = s_RecycleQueue.references.find(held);
  // After two AddRecycleReference calls and a Recycle, the first removal leaves 1 and returns; the
  // second reaches 0 and queues the postponed object with its Life as of now.
  if (count == s_RecycleQueue.references.end() || --count->second > 0) return;
  s_RecycleQueue.references.erase(count);
  if (s_RecycleQueue.postponed.erase(held)) s_RecycleQueue.queued.TryAdd(held, held->Life());
}

void DataProvider::RecycleQueued() {
  std::unique_lock lock(s_RecycleQueue.mutex);
  if (s_RecycleQueue.queued.Empty()) return;
  const auto queued = std::move(s_RecycleQueue.queued);
  // Recycling may lead back into Recycle, which takes this same non-recursive mutex. What is
  // queued from here on waits for the next pass.
  lock.unlock();
  for (const Ref<Object>& value : KeysLastFirst(queued)) {
    // An object queued at Life 3 that has since moved on to 4 was recycled elsewhere and may be in
    // use again, so it is passed over.
    if (value->Life() == queued.At(value)) Guarded([&] { value->Recycle(); });
  }
}

}  // namespace binding
