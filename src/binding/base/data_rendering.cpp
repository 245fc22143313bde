/*
 * Connects binding components to the providers they rely on and to the observables those provide.
 * Global hooks look up a changed object in one of two shared route tables and queue the event on
 * the family of each live watch found. A watch sits in two lists at once, the object's route and
 * the component's own, so adding and unlinking must keep both in step. Listeners, timers and frame
 * waits hang on tokens that teardown can end before they are freed.
 */
#include "binding/base/data_rendering.h"

#include "binding/base/data_provider.h"
#include "engine/frame/application.h"
#include "engine/frame/frame.h"
#include "engine/frame/waiting.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/timer/timer_manager.h"

namespace binding {
namespace {

bool HoldsProviders(const TypeInfo& field) {
  const TypeInfo& single = field.Kind() == TypeKind::Array ? field.Element() : field;
  return single.Kind() == TypeKind::Pointer && single.Element().IsA(TypeOf<DataProvider>());
}

/// Calls `visit(field, provider)` for every slot of every relied field, the empty ones too.
template <class Visit>
void ForEachReliedSlot(const DataRendering& component, Visit visit) {
  for (const FieldInfo* field : component.GetTypeInfo().Fields()) {
    if (!field->relied || !HoldsProviders(field->Type())) continue;
    auto visitSlot = [&](const TypeInfo& type, const void* slot) {
      visit(*field, static_cast<DataProvider*>(type.GetPointer(slot)));
    };
    const TypeInfo& type = field->Type();
    const void* address = field->In(component);
    if (type.Kind() == TypeKind::Pointer) {
      visitSlot(type, address);
    } else {
      // An empty array gives no visit at all, while a null element gives one with a null provider.
      for (size_t i = 0; i < type.Count(address); ++i) visitSlot(type.Element(), type.ElementAt(address, i));
    }
  }
}

/// A wait of DataRendering::When, which posts itself from frame to frame.
struct ConditionWait : RefCounted {
  // Posts itself again only while the condition fails, so the action runs once. The owner is
  // tested first: after EndLifetime neither the condition nor the action is called, and the wait
  // is not posted again.
  void Check() {
    if (!owner) return;
    if (condition()) return action();
    Frame::Post([self = Ref<ConditionWait>(this)] { self->Check(); });
  }

  Weak<RefCounted> owner;
  std::function<bool()> condition;
  Action action;
  WaitMark mark;
};

}  // namespace

DESCRIBE(DataRendering, "Package.Tarnwick").Implements<IDataRendering>();
DESCRIBE_ENUM(DataEventType, "Package.Tarnwick", OnValueChange, OnItemAdd, OnItemDeleted);

// Constant initialisation makes both events usable by static initialisers in other files, whatever
// order those run in.
constinit Event<Ptr<DataRendering>> DataRendering::OnInitialize;
constinit Event<Ptr<DataRendering>> DataRendering::OnDispose;

Ptr<Object> ProvidedValue(Ptr<DataProvider> provider) { return provider ? provider->Value() : nullptr; }

DataRendering::DataRendering() : m_ChangeWatches(ChangeRoutes()), m_ItemWatches(ItemRoutes()) {}

DataRendering::~DataRendering() {
  // A virtual call here could not reach a derived class, whose part is already gone; the qualified
  // name makes that plain.
  DataRendering::UnRegisterEvent();
  EndLifetime();
}

// Routing.

// Never destroyed: components that outlive main still leave them.
DataRendering::Routes& DataRendering::ChangeRoutes() {
  static Routes& routes = *new Routes;
  return routes;
}

DataRendering::Routes& DataRendering::ItemRoutes() {
  static Routes& routes = *new Routes;
  return routes;
}

void DataRendering::InitializeOnLoad() {
  Object::OnGlobalItemAdd.AddUnique(&Route<EventType::OnItemAdd>);
  Object::OnGlobalItemDeleted.AddUnique(&Route<EventType::OnItemDeleted>);
  Object::OnGlobalValueChanged.AddUnique(&Route<EventType::OnValueChange>);
}

template <DataEventType type>
void DataRendering::Route(Ptr<Object> obj, int32_t eventVersion, const Reference& value1, const Reference& value2) {
  // Adds and deletions share a table, because one collection subscription covers both.
  const Routes& routes = type == EventType::OnValueChange ? ChangeRoutes() : ItemRoutes();
  const Subscribers* route = routes.Find(obj.Get());
  if (!route) return;
  // Queueing runs no component code, so the links stay as they are.
  for (DataWatch* watch = route->first; watch; watch = watch->nextOnObject) {
    // A change from before the subscription can arrive after it, when its transaction commits.
    if (eventVersion >= watch->version && watch->IsLive()) watch->family->Queue(*watch, type, value1, value2);
  }
}

size_t DataRendering::Routes::Home(const Object* obj) const {
  // Shifts out the low address bits, which alignment tends to leave zero, and masks upper bits of
  // the product. The mask works as a modulo only because the slot count is a power of two.
  return (reinterpret_cast<uintptr_t>(obj) >> 4) * 0x9E3779B97F4A7C15u >> 32 & (m_Slots.size() - 1);
}

size_t DataRendering::Routes::Probe(const Object* obj) const {
  // Stops only at the object or at an empty slot, so the table needs a free slot, and a table
  // without slots must not be probed. Callers check m_Size or grow first.
  size_t slot = Home(obj);
  while (m_Slots[slot].obj && m_Slots[slot].obj != obj) slot = (slot + 1) & (m_Slots.size() - 1);
  return slot;
}

const DataRendering::Subscribers* DataRendering::Routes::Find(const Object* obj) const {
  if (m_Size == 0) return nullptr;
  const Slot& slot = m_Slots[Probe(obj)];
  return slot.obj ? &slot.subscribers : nullptr;
}

DataRendering::Subscribers& DataRendering::Routes::Get(const Object* obj) {
  // Looks before growing, so that asking for a known object never moves the table.
  if (m_Size > 0) {
    if (Slot& slot = m_Slots[Probe(obj)]; slot.obj) return slot.subscribers;
  }
  // At most half full, so that a probe stays short.
  if (2 * (m_Size + 1) > m_Slots.size()) Grow();
  Slot& slot = m_Slots[Probe(obj)];
  slot.obj = obj;
  ++m_Size;
  return slot.subscribers;
}

void DataRendering::Routes::Erase(const Object* obj) {
  // As in Find: an empty table may have no slots at all to probe.
  if (m_Size == 0) return;
  const size_t mask = m_Slots.size() - 1;
  size_t hole = Probe(obj);
  if (!m_Slots[hole].obj) return;
  // Moves back each later entry of the run that the hole would cut off from its home.
  for (size_t next = (hole + 1) & mask; m_Slots[next].obj; next = (next + 1) & mask) {
    // With the hole at 5 and an entry at 7 whose home is 4, the distances are 3 and 2, so it moves
    // to 5 and 7 becomes the hole. With home 6 they are 1 and 2, and it stays, since a probe from
    // 6 does not cross 5. The mask keeps this right across the table's end.
    const size_t home = Home(m_Slots[next].obj);
    if (((next - home) & mask) >= ((next - hole) & mask)) m_Slots[std::exchange(hole, next)] = m_Slots[next];
  }
  m_Slots[hole] = {};
  --m_Size;
}

void DataRendering::Routes::Grow() {
  // Starts at 512 slots and then doubles, which keeps the count a power of two. The 257th entry
  // gives 2 * 257 = 514 > 512 and brings 1024 slots.
  std::vector<Slot> old = std::exchange(m_Slots, std::vector<Slot>(std::max<size_t>(512, 2 * m_Slots.size())));
  for (const Slot& slot : old) {
    if (slot.obj) m_Slots[Probe(slot.obj)] = slot;
  }
}

DataWatch* DataRendering::Watches::Listed(const Object* obj) const {
  if (m_Index) {
    auto found = m_Index->find(obj);
    return found == m_Index->end() ? nullptr : found->second;
  }
  for (DataWatch* watch = m_First.Get(); watch; watch = watch->nextOfComponent.Get()) {
    if (watch->obj.Get() == obj) return watch;
  }
  return nullptr;
}

DataWatch* DataRendering::Watches::Find(const Object* obj) const {
  DataWatch* watch = Listed(obj);
  return watch && watch->IsLive() ? watch : nullptr;
}

void DataRendering::Watches::Add(DataRendering& component, Object& obj, const Reference& param) {
  // A live watch stays as it is, with its first param. A dead one under the same address is
  // removed, as the index holds one entry per address.
  if (Find(&obj)) return;
  Remove(&obj);
  // The limit grows with what survived: a new component scans at 8 watches and, if all 8 are live,
  // next at 2 * 8 + 8 = 24.
  if (m_Count >= 2 * m_CountAfterPruning + 8) {  // lets go of recycled objects
    for (DataWatch* watch = m_First.Get(); watch;) {
      // Read before Unlink, which empties the link and may free the watch.
      DataWatch* next = watch->nextOfComponent.Get();
      if (!watch->IsLive()) Unlink(*watch);
      watch = next;
    }
    m_CountAfterPruning = m_Count;
  }
  Ref<DataWatch> watch = Make<DataWatch>();
  watch->component = &component;
  watch->family = &component.GetFamily();
  watch->obj = &obj;
  watch->param = param;
  // The lowest event version this watch hears: with 5 here, Route drops an event of version 4 and
  // queues one of version 5.
  watch->version = obj.UnseenEventVersion();
  watch->life = obj.Life();
  // Fetched after the removals above, since those may erase routes and move the slots.
  Subscribers& route = m_Routes.Get(&obj);
  watch->previousOnObject = route.last;
  (route.last ? route.last->nextOnObject : route.first) = watch.Get();
  route.last = watch.Get();

  if (m_Index) {
    m_Index->emplace(&obj, watch.Get());
  } else if (m_Count + 1 > kUnindexedCount) {
    // The ninth watch builds the index from the eight already listed. It then stays until Clear,
    // even if the count falls.
    m_Index = std::make_unique<std::unordered_map<const Object*, DataWatch*>>();
    for (DataWatch* listed = m_First.Get(); listed; listed = listed->nextOfComponent.Get()) {
      m_Index->emplace(listed->obj.Get(), listed);
    }
    m_Index->emplace(&obj, watch.Get());
  }
  watch->previousOfComponent = m_Last;
  DataWatch* added = watch.Get();
  (m_Last ? m_Last->nextOfComponent : m_First) = std::move(watch);
  m_Last = added;
  ++m_Count;
}

void DataRendering::Watches::Remove(const Object* obj) {
  if (DataWatch* watch = Listed(obj)) Unlink(*watch);
}

void DataRendering::Watches::Unlink(DataWatch& watch) {
  // Taken before End, since it is the key for both the route and the index below.
  const Object* obj = watch.obj.Get();
  watch.End();
  Subscribers& route = m_Routes.Get(obj);
  (watch.previousOnObject ? watch.previousOnObject->nextOnObject : route.first) = watch.nextOnObject;
  (watch.nextOnObject ? watch.nextOnObject->previousOnObject : route.last) = watch.previousOnObject;
  watch.previousOnObject = watch.nextOnObject = nullptr;
  // A table entry lasts only while some watch is linked to it. `route` must not be used after
  // this, because Erase may shift slots.
  if (!route.first) m_Routes.Erase(obj);

  if (m_Index) m_Index->erase(obj);
  // The list's reference to the watch is in the link before it; it lasts until the watch is out.
  Ref<DataWatch>& link = watch.previousOfComponent ? watch.previousOfComponent->nextOfComponent : m_First;
  const Ref<DataWatch> held = std::move(link);
  (watch.nextOfComponent ? watch.nextOfComponent->previousOfComponent : m_Last) = watch.previousOfComponent;
  link = std::move(watch.nextOfComponent);
  watch.previousOfComponent = nullptr;
  --m_Count;
}

void DataRendering::Watches::Clear() {
  // A teardown clears each component several times: what is empty is only read.
  if (!m_Last) return;
  while (m_Last) Unlink(*m_Last);
  m_CountAfterPruning = 0;
  m_Index.reset();
}

// Subscriptions.

void DataRendering::RegisterChangeEvent(Ptr<Object> obj, const Reference& param) {
  if (obj && AcceptsSubscriptions()) m_ChangeWatches.Add(*this, *obj, param);
}

void DataRendering::RegisterCollectionEvent(Ptr<Object> obj, const Reference& param) {
  if (!obj || !AcceptsSubscriptions()) return;
  if (!Is<ICollection>(obj)) return Log::Error("尝试对非容器对象[{0}]注册集合事件", obj);
  m_ItemWatches.Add(*this, *obj, param);
}

// NewListener keeps one listener per event, so stopping the event of the last entry removes that
// very entry, and the loop below ends.
void DataRendering::UnRegisterEvent() {
  UnRegisterChangeEvent();
  UnRegisterCollectionEvent();
  while (!m_Listeners.empty()) StopListening(*m_Listeners.back()->event);
}

void DataRendering::WatchInputs() {
  // Without GetDataProviders, which would make a list for each component.
  ForEachReliedSlot(*this, [&](const FieldInfo&, DataProvider* provider) { Watch(provider); });
  ProviderList others;
  GetDataProviderRelied(others);
  for (const Weak<DataProvider>& provider : others) Watch(provider);
}

DataRendering::EventDetail DataRendering::GetEventDetail(Ptr<const DataRendering> component, Ptr<const Object> obj) {
  EventDetail detail;
  if (!component) return detail;
  if (const DataWatch* watch = component->m_ChangeWatches.Find(obj.Get())) {
    detail = {watch->obj, watch->param, true, watch->version};
  }
  if (const DataWatch* watch = component->m_ItemWatches.Find(obj.Get())) {
    detail.obj = watch->obj;
    detail.collectionParameter = watch->param;
    detail.onCollection = true;
    detail.collectionVersion = watch->version;
  }
  return detail;
}

void DataRendering::IgnoreEvent(int32_t eventType) {
  // Bit n of the mask stands for event type n: 5 is binary 101 and covers types 0 and 2. No queue
  // is touched here; a cut-off number is stored.
  for (size_t type = 0; type < m_IgnoredBefore.size(); ++type) {
    if (eventType >> type & 1) m_IgnoredBefore[type] = BindingFamily::NextEventNumber();
  }
}

void DataRendering::IgnoreEvent(Ptr<const Object> obj, int32_t eventType) {
  for (DataWatch* watch : {m_ChangeWatches.Find(obj.Get()), m_ItemWatches.Find(obj.Get())}) {
    for (size_t type = 0; watch && type < watch->types.size(); ++type) {
      if (eventType >> type & 1) watch->types[type].ignoredBefore = BindingFamily::NextEventNumber();
    }
  }
}

// Game events, timers and waits.

bool DataRendering::IsMainThread() { return Application::IsMainThread(); }

void DataRendering::Post(Listener& listener, Action action, ProfilerTag tag) {
  ThreadManager::Instance()->DoInMainThread(&listener, std::move(action), tag);
}

DataRendering::Listener& DataRendering::NewListener(const EventBase& event) {
  StopListening(event);
  Listener& listener = *m_Listeners.emplace_back(Make<Listener>());
  listener.event = &event;
  return listener;
}

// Ends the token before the subscription, so that calls already posted for this listener lose
// their owner too.
void DataRendering::StopListening(const EventBase& event) {
  auto found = std::ranges::find(m_Listeners, &event, &Listener::event);
  if (found == m_Listeners.end()) return;
  (*found)->End();
  (*found)->subscription.End();
  m_Listeners.erase(found);
}

Ptr<RefCounted> DataRendering::Lifetime() {
  if (!m_Lifetime) m_Lifetime = Make<Token>();
  return m_Lifetime;
}

void DataRendering::EndLifetime() {
  // Clears the member before ending the token, so that a later call of Lifetime makes a fresh one.
  if (m_Lifetime.Untyped()) std::exchange(m_Lifetime, nullptr)->End();
}

uint32_t DataRendering::AddTimer(uint32_t start, uint32_t interval, int32_t repeat, Action action, ProfilerTag tag) {
  return TimerManager::Add(Lifetime(), start, interval, repeat, std::move(action), tag);
}

void DataRendering::Poll(std::function<bool()> condition, Action action, ProfilerTag tag) {
  auto wait = Make<ConditionWait>();
  wait->owner = Lifetime();
  wait->condition = std::move(condition);
  wait->action = std::move(action);
  wait->mark = WaitMark(std::string(tag.Text()));
  Frame::Post([wait] { wait->Check(); });
}

// Providers.

void DataRendering::InitializeRelyHandler(const TypeInfo& family) {
  for (const TypeInfo* type : TypeRegistry::SubclassesOf(family)) {
    for (const FieldInfo* field : type->Fields()) {
      // ForEachReliedSlot skips such a field silently, so it would not count as a dependency; the
      // error makes that visible.
      if (!field->relied || HoldsProviders(field->Type())) continue;
      Log::Error("类型[{0}]的字段[{1}]类型不是[DataProvider]或其子类也不是[DataProvider[]]或者[List<DataProvider>]",
                 *type, field->name);
    }
  }
}

DataRendering::ProviderList DataRendering::GetDataProviders() {
  ProviderList providers;
  ForEachReliedSlot(*this, [&](const FieldInfo&, DataProvider* provider) { providers.push_back(provider); });
  GetDataProviderRelied(providers);
  return providers;
}

std::vector<std::string_view> DataRendering::UnsetReliedFields() const {
  std::vector<std::string_view> names;
  ForEachReliedSlot(*this, [&](const FieldInfo& field, DataProvider* provider) {
    // Slots of one field come one after another, so comparing with the last name lists an array
    // with several null elements once. An empty array has no slots and is not listed.
    if (!provider && (names.empty() || names.back() != field.name)) names.push_back(field.name);
  });
  return names;
}

bool DataRendering::AllHaveValues(const ProviderList& providers) {
  return std::all_of(providers.rbegin(), providers.rend(), [](const auto& each) { return bool(ProvidedValue(each)); });
}

bool DataRendering::ReliesOn(Ptr<DataProvider> provider) {
  return std::ranges::any_of(GetDataProviders(), [&](const auto& each) { return Same(each, provider); });
}

const DataRendering::Source* DataRendering::FindSource(Ptr<const DataProvider> provider) const {
  auto found = std::ranges::find_if(m_Sources, [&](const Source& each) { return Same(each.provider, provider); });
  return found == m_Sources.end() ? nullptr : &*found;
}

void DataRendering::AddSource(Ptr<DataProvider> provider) {
  if (!FindSource(provider)) m_Sources.push_back({provider});
}

void DataRendering::RemoveSource(Ptr<const DataProvider> provider) {
  if (Source* source = FindSource(provider)) m_Sources.erase(m_Sources.begin() + (source - m_Sources.data()));
}

bool DataRendering::Follows(Ptr<DataProvider> provider) const {
  const Source* source = FindSource(provider);
  return source && source->followed;
}

void DataRendering::Follow(Ptr<DataProvider> provider) {
  // A provider that is already relied on is left alone: marked as followed, it would be
  // unregistered by Unfollow.
  if (!provider || Same(provider, this) || ReliesOn(provider)) return;
  provider->RegisterDoInitialize(this);
  // Nothing here adds the entry itself, so it is looked up only after registering.
  if (Source* source = FindSource(provider)) source->followed = true;
}

void DataRendering::Unfollow() {
  // Works from a copy, because unregistering may change m_Sources during the walk. Follows is
  // asked again before each call, as an earlier one may have dropped that source.
  std::vector<Weak<DataProvider>> followed;
  for (const Source& source : m_Sources) {
    if (source.followed) followed.push_back(source.provider);
  }
  for (const Weak<DataProvider>& source : followed) {
    if (source && Follows(source)) source->UnRegisterDoInitialize(this);
  }
}

void DataRendering::InternalInitialize(const ProviderList& providers) {
  for (const Weak<DataProvider>& provider : providers) {
    if (provider) provider->RegisterDoInitialize(this);
  }
  OnInitialize.Raise(this);
}

void DataRendering::InternalDispose() {
  LeaveSources();
  OnDispose.Raise(this);
}

void DataRendering::LeaveSources() {
  while (!m_Sources.empty()) {
    const Weak<DataProvider> source = std::move(m_Sources.front().provider);
    // Erased before the provider is told, so that the loop does not depend on that call to shorten
    // the list.
    m_Sources.erase(m_Sources.begin());
    if (source) source->UnRegisterDoInitialize(this);
  }
}

}  // namespace binding
