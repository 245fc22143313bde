/*
 * Gives lists and dictionaries their common behaviour: locked reads, changes that can be taken
 * back, and the events that tell of them. A change runs through an Edit, which holds the mutex
 * while the store is altered and, if there is a journal, adds the change to m_History; Announce
 * then unlocks and raises the events. Readers outside the transaction get the older contents,
 * rebuilt by undoing m_History on a copy. A rollback undoes the same history on the live store,
 * and closing the history drops it together with that copy.
 */
#include "orvanta/data_structure/collection.h"

#include "orvanta/data_structure/detail/collection_edit.h"
#include "orvanta/data_structure/journal.h"

namespace orvanta {

DESCRIBE(ICollection, "Orvanta.DataStructure");

// The store is handed `this` while the derived parts are not yet constructed, so `newStore` may
// keep the pointer but must not call through it.
ICollection::ICollection(std::unique_ptr<ItemStore> (*newStore)(Object* holder, void* space), void* space)
    : m_Value(newStore(this, space)) {}

ICollection::~ICollection() = default;

void ICollection::DropStore() { m_Value.reset(); }

// Reading.

ItemStore& ICollection::GetCollection() const { return IsOutsider() ? StoreBefore() : *m_Value; }

ItemStore& ICollection::StoreBefore() const {
  if (m_History.empty()) return *m_Value;
  if (!m_HistoryPreviousValue) {
    m_HistoryPreviousValue = m_Value->CopyForReaders();
    // Newest first, or list positions would go wrong. Say [A, B] had position 0 removed and C
    // inserted at 1, giving [B, C]: undoing the insertion gives [B], then undoing the removal
    // gives [A, B]. The other way round, position 1 would by then name B, not C.
    for (auto change = m_History.rbegin(); change != m_History.rend(); ++change) {
      // A separate object, since the store's Apply writes into the change it is given and the
      // history must stay as recorded.
      ItemChange inverse = change->Inverse();
      m_HistoryPreviousValue->Apply(inverse);
    }
  }
  return *m_HistoryPreviousValue;
}

int ICollection::Count() const {
  std::lock_guard lock(m_Mutex);
  return GetCollection().Count();
}

Ref<Object> ICollection::Find(const Reference& key) const {
  std::lock_guard lock(m_Mutex);
  // Points into the store, so it is good only under the lock; the result is copied before the lock
  // goes. Null means either no such key or a key that holds null.
  const Ref<Object>* element = GetCollection().Find(key);
  return element ? *element : nullptr;
}

std::shared_ptr<const CollectionItems> ICollection::Items() const {
  std::lock_guard lock(m_Mutex);
  return GetCollection().Items();
}

namespace {

std::vector<Ref<Object>> ElementsOf(const CollectionItems& items) {
  std::vector<Ref<Object>> elements;
  for (const CollectionItem& item : items) {
    if (item.element) elements.push_back(item.element);
  }
  return elements;
}

}  // namespace

std::vector<Ref<Object>> ICollection::HeldObjects() const { return ElementsOf(*Items()); }

std::vector<Ref<Object>> ICollection::HeldObjectsBefore() const {
  std::unique_lock lock(m_Mutex);
  // A copy of the shared pointer, which keeps the items alive once the lock is released, even if
  // the store they came from is dropped.
  const auto items = StoreBefore().Items();
  lock.unlock();
  return ElementsOf(*items);
}

std::vector<Ref<Object>> ICollection::HeldObjectsWhere(bool (*keep)(const Object&)) const {
  std::vector<Ref<Object>> held;
  std::lock_guard lock(m_Mutex);
  GetCollection().AppendElementsWhere(held, keep);
  return held;
}

// Identity, not content: two collections with equal elements are not equal.
bool ICollection::Equals(const Any& other) const { return Same(other.Object(), this); }

// Changing.

bool ICollection::Edit::Changed() const {
  return std::ranges::any_of(m_Changes, [](const ItemChange& change) { return !change.silent; });
}

void ICollection::Edit::CheckHistoryThread() { m_Journal = Journal::ForChange(*m_Collection); }

// A Remove or Replace needs a key that is in the store, because the result of Find is used
// unchecked.
void ICollection::Edit::Apply(ItemChange change) {
  std::vector<ItemChange>& history = m_Collection->m_History;
  if (m_Journal) {
    // The length before this change, which is where ApplyHistory stops. With 2 saved and 5 entries
    // recorded by then, it takes back three.
    m_Journal->SaveState(*m_Collection, Reference::New(static_cast<int32_t>(history.size())));
    // The leaving element must be found through this collection while it is still linked to it.
    if (change.kind != ItemChange::Kind::Insert) m_Journal->Keep(*Store().Find(change.key), m_Collection.Get());
    m_Journal->Keep(change.added, m_Collection.Get());
    std::lock_guard lock(m_Collection->m_Lock);
    if (m_Collection->m_PreviousEventVersion == 0) m_Collection->m_PreviousEventVersion = m_Collection->EventVersion();
  }
  // Fills in the removed element and, in a dictionary, the successor. Inverse needs both, so the
  // change is recorded only afterwards.
  Store().Apply(change);
  if (m_Journal) {
    // ApplyHistory can empty the history and leave the readers' copy behind. The first change of a
    // new history must drop it, or StoreBefore would return those old contents.
    if (history.empty()) m_Collection->m_HistoryPreviousValue.reset();
    history.push_back(change);
  }
  m_Changes.push_back(std::move(change));
}

void ICollection::Edit::ApplyRemovals(std::vector<ItemChange> removals) {
  std::vector<ItemChange>& history = m_Collection->m_History;
  if (m_Journal) {
    // One saved length covers the whole batch.
    m_Journal->SaveState(*m_Collection, Reference::New(static_cast<int32_t>(history.size())));
    // In that order, every key still names the element that it will remove.
    for (const ItemChange& change : removals) m_Journal->Keep(*Store().Find(change.key), m_Collection.Get());
    std::lock_guard lock(m_Collection->m_Lock);
    if (m_Collection->m_PreviousEventVersion == 0) m_Collection->m_PreviousEventVersion = m_Collection->EventVersion();
  }
  Store().ApplyRemovals(removals);
  if (m_Journal) {
    if (history.empty()) m_Collection->m_HistoryPreviousValue.reset();
    history.insert(history.end(), removals.begin(), removals.end());
  }
  Reserve(removals.size());
  std::ranges::move(removals, std::back_inserter(m_Changes));
}

void ICollection::Edit::Unlock() {
  if (m_Lock) m_Lock.unlock();
}

void ICollection::Edit::Announce() {
  // Comes first so that handlers do not run under this edit's lock. The value-changed event below
  // is raised even when no change was applied; callers that want silence return earlier.
  Unlock();
  for (const ItemChange& change : m_Changes) m_Collection->DoItemEvents(change);
  m_Collection->DoValueChanged();
}

Ref<Object> ICollection::Remove(const Reference& key) {
  Edit edit(*this);
  const Ref<Object>* stored = edit.Store().Find(key);
  if (!stored) return nullptr;
  // Must be copied before Apply, which destroys the slot that `stored` points into.
  Ref<Object> element = *stored;
  edit.CheckHistoryThread();
  edit.Apply(ItemChange::Remove(key));
  edit.Announce();
  return element;
}

void ICollection::Clear() { RemoveAll(false); }

// With `evenIfEmpty`, an empty collection still raises its value-changed event.
void ICollection::RemoveAll(bool evenIfEmpty) {
  Edit edit(*this);
  if (edit.Store().Count() == 0 && !evenIfEmpty) return;
  edit.CheckHistoryThread();
  const auto items = edit.Store().Items();
  // Backwards, so that the positions in the snapshot stay valid: three list elements go as 2, 1,
  // 0. Forwards, position 2 would no longer exist when its turn came.
  for (auto item = items->rbegin(); item != items->rend(); ++item) edit.Apply(ItemChange::Remove(item->key));
  edit.Announce();
}

void ICollection::SetBoxed(const Any& value) {
  const auto source = value.Get<Ref<ICollection>>();
  // A null collection counts as an empty one.
  if (!source) return AssignItems({});
  if (!Fits(*source)) ThrowBadCast(value.Type(), typeid(*this));
  AssignItems(*source->Items());
}

bool ICollection::Fits(const ICollection& source) const {
  // Both come from one template, and this one can hold whatever the other does.
  return source.GetTypeInfo().Base() == GetTypeInfo().Base() && source.KeyType() == KeyType() &&
         source.ElementType().IsA(ElementType());
}

void ICollection::TakeContentOf(const ICollection& source) {
  if (!Fits(source)) ThrowBadCast(typeid(source), typeid(*this));
  // Taken before the own lock, so this method never holds both mutexes and two collections that
  // take from each other cannot deadlock here.
  const auto taken = source.Items();
  Edit edit(*this);
  edit.CheckHistoryThread();
  const auto own = edit.Store().Items();
  // Recorded, so that a rollback gives the former elements back, but told only as one change of the whole.
  for (auto item = own->rbegin(); item != own->rend(); ++item) {
    ItemChange removal = ItemChange::Remove(item->key);
    removal.silent = true;
    edit.Apply(std::move(removal));
  }
  // The store is empty by now and the items come in order, so list positions 0, 1, 2 each land at
  // the current end.
  for (const CollectionItem& item : *taken) {
    ItemChange insertion = ItemChange::Insert(item.key, item.element);
    insertion.silent = true;
    edit.Apply(std::move(insertion));
  }
  edit.Announce();
}

void ICollection::UpdateFromTemporary(Object& stored, const Ref<Object>& temporary) {
  stored.Assign(temporary);
  if (temporary) temporary->Retire();
}

void ICollection::UpdateElementFromTemporary(Object& stored, const Ref<Object>& temporary) {
  // An inner collection takes the temporary's elements whole, in storage of its own, as one write; the elements it
  // held before are left to whoever else holds them.
  const auto collection = dynamic_cast<ICollection*>(&stored);
  // Null also when the temporary is null or no collection; the plain update then handles it.
  const Ref<ICollection> made = collection ? As<ICollection>(temporary) : nullptr;
  if (!made) return UpdateFromTemporary(stored, temporary);
  collection->TakeContentOf(*made);
  made->Retire();
}

// Events.

void ICollection::DoItemEvents(const ItemChange& change) {
  using enum ItemChange::Kind;
  if (change.silent) return;
  // A replacement of A by B tells Deleted for A, then Add for B; if the key held null, only Add. A
  // plain insertion or removal is told even when its element is null.
  if (change.kind == Remove || change.removed) DoItemEvent(ItemEvent::Deleted, change.key, change.removed);
  if (change.kind == Insert || change.added) DoItemEvent(ItemEvent::Add, change.key, change.added);
}

void ICollection::DoItemEvent(ItemEvent event, const Reference& key, const Ref<Object>& element) {
  const bool added = event == ItemEvent::Add;
  Guarded([&] {
    // The real-time handlers run here, on the changing thread. The event version is read now and
    // travels with the main-thread call, where the global events receive it.
    RaiseItemEvent(added ? ItemEvent::AddRealTime : ItemEvent::DeletedRealTime, key, element);
    RouteToMainThread(added ? &DoInMainThread<ItemEvent::Add> : &DoInMainThread<ItemEvent::Deleted>, EventVersion(),
                      Reference(key), Reference::New(element));
  });
}

template <ICollection::ItemEvent event>
void ICollection::DoInMainThread(Object& target, int32_t eventVersion, const Reference& key, const Reference& element) {
  auto& collection = static_cast<ICollection&>(target);
  collection.RaiseItemEvent(event, key, element.ObjectValue());
  (event == ItemEvent::Add ? collection.OnItemAdd : collection.OnItemDeleted).Raise(&target, key, element);
  (event == ItemEvent::Add ? OnGlobalItemAdd : OnGlobalItemDeleted).Raise(&target, eventVersion, key, element);
}

void ICollection::DoValueChanged() { DoEvent(Reference::New(this)); }

// History.

bool ICollection::PopHistory(const Reference& saved) {
  using enum Journal::Note::Kind;
  // Takes nothing back itself. It notes the elements of the whole history, not just those past
  // `saved`, and answers whether ApplyHistory has steps to undo: with 2 saved, a history of 2
  // gives false and one of 3 gives true.
  Journal& journal = *Journal::OfCaller();
  std::lock_guard lock(m_Mutex);
  for (const ItemChange& change : m_History) {
    if (change.removed) journal.AddNote({GetHashCode(), Removed, change.key, change.removed});
    if (change.added) journal.AddNote({GetHashCode(), Added, change.key, change.added});
  }
  return std::ssize(m_History) > saved.int32Value();
}

void ICollection::ApplyHistory(const Reference& saved, bool announce) {
  // Step by step, newest first, each told before the next is taken back: a handler sees the collection as it stands
  // just after the step that it hears of.
  for (;;) {
    std::unique_lock lock(m_Mutex);
    if (std::ssize(m_History) <= saved.int32Value()) return;
    ItemChange undone = m_History.back().Inverse();
    // Fills in the element that leaves, so that undoing an insertion can name it in the Deleted
    // event.
    m_Value->Apply(undone);
    // Under the same lock as the step above, so that store and history agree whenever another
    // thread rebuilds the older contents.
    m_History.pop_back();
    lock.unlock();
    // A silent step raises no value-changed event here either.
    if (!announce || undone.silent) continue;
    DoItemEvents(undone);
    DoValueChanged();
  }
}

void ICollection::CloseHistoryInternal() {
  // Declared ahead of the lock, so that what they hold is let go after it.
  std::vector<ItemChange> history;
  std::unique_ptr<ItemStore> previous;
  std::lock_guard lock(m_Mutex);
  // With the history empty, StoreBefore returns the live store, so outside readers now see the new
  // contents.
  history.swap(m_History);
  previous.swap(m_HistoryPreviousValue);
  Object::CloseHistoryInternal();
}

ICollection::ChangedItems ICollection::ChangedInCommit(bool byElement) const {
  using enum Journal::Note::Kind;
  struct Fate {
    const Journal::Note* first;
    std::optional<bool> wasHeld;  ///< Told by the first addition or removal, if any.
  };
  std::vector<Fate> fates;
  std::unordered_map<Reference, size_t, ItemKeyHash, ItemKeyEqual> places;
  for (const Journal::Note& note : Journal::NotesOf(*this)) {
    const auto [place, isNew] = places.try_emplace(byElement ? Reference::New(note.element) : note.key, fates.size());
    if (isNew) fates.push_back({&note});
    Fate& fate = fates[place->second];
    // A first Removed means the item was there before the commit, a first Added that it was not.
    // Updates alone leave this unset, which counts as there before. An item added and then removed
    // thus appears in neither list.
    if (!fate.wasHeld && note.kind != Updated) fate.wasHeld = note.kind == Removed;
  }

  ChangedItems changed;
  for (const auto& [note, wasHeld] : fates) {
    Ref<Object> held = byElement ? nullptr : Find(note->key);
    if (byElement && Journal::Holds(*this, *note->element)) held = note->element;
    if (held) {
      changed.written.push_back({note->key, held});
    } else if (wasHeld.value_or(true)) {
      // The first note names the former element: if A was replaced by B and B then removed, the
      // key is reported with A.
      changed.removed.push_back({note->key, note->element});
    }
  }
  return changed;
}

// Recycling.

void ICollection::RecycleElements() const {
  for (const Ref<Object>& element : HeldObjects()) element->Recycle();
}

void ICollection::Recycle() {
  // Outlives the Edit, so that the old store is destroyed only after the lock is released.
  std::unique_ptr<ItemStore> contents;
  {
    Edit edit(*this);
    edit.CheckHistoryThread();
    CheckNotEnlisted();
    // Swapping the whole store bypasses Apply, so nothing is recorded or told. The checks above
    // come first: if one throws, the contents are still in place.
    if (m_Value->Count() > 0) contents = std::exchange(m_Value, m_Value->NewEmpty());
  }
  Object::Recycle();
}

void ICollection::DropHandlers() {
  Object::DropHandlers();
  OnItemAdd.Clear();
  OnItemDeleted.Clear();
  OnValueChangedRealTime.Clear();
}

// Takes no lock and records nothing, so no other thread may be using the collection.
void ICollection::Scrub() {
  if (m_Value->Count() > 0) m_Value = m_Value->NewEmpty();
}

}  // namespace orvanta
