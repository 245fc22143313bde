/*
 * Gives lists their type-erased operations on a store keyed by position, which the typed List
 * forwards to and casts from. Changes go through an Edit as ItemChange records and are announced
 * together at the end, though a sort may write to the store directly. Put and AssignFrom take new
 * values from an ItemSource; where an element is already present they write into it after
 * releasing the list's lock, rather than swap the object.
 */
#include "orvanta/data_structure/list.h"

#include "orvanta/data_structure/detail/collection_edit.h"

namespace orvanta {

DESCRIBE(ICollectionList, "Orvanta.DataStructure");

// T goes unused, which lets Object pass an empty argument. These instantiations satisfy the extern
// declarations in list.h.
#define ORVANTA_DEFINE_LIST(T, Name)                         \
  template class Collection<int32_t, Name, ICollectionList>; \
  template class List<Name>;                                 \
  ON_LOAD(ListOf##Name) { TypeOf<List<Name>>(); }
ORVANTA_FOR_EACH_SCALAR(ORVANTA_DEFINE_LIST)
ORVANTA_DEFINE_LIST(, Object)

namespace {

template <class Predicate>
int FirstPosition(const ICollectionList& list, Predicate matches) {
  for (const auto items = list.Items(); const auto& [position, element] : *items) {
    if (matches(element)) return position.int32Value();
  }
  return -1;
}

}  // namespace

ICollectionList::ICollectionList() : ICollection(&ItemStore::NewList) {}

std::vector<Ref<Object>> ICollectionList::Value() const {
  std::vector<Ref<Object>> elements;
  std::ranges::copy(*this, std::back_inserter(elements));
  return elements;
}

// Compares identity, and none is never contained: in a list of an Int64 5 and an empty position,
// another Int64 5 gives false here but 0 from GetItemIndex.
bool ICollectionList::Contains(Ptr<const Object> element) const {
  return element && FirstPosition(*this, [&](const Ref<Object>& held) { return Same(held, element); }) >= 0;
}

int ICollectionList::GetItemIndex(Ptr<const Object> element) const {
  return FirstPosition(*this, [&](const Ref<Object>& held) { return AreEqual(held, element); });
}

int ICollectionList::GetItemIndexByValue(const Any& value) const {
  return FirstPosition(*this, [&](const Ref<Object>& held) { return value.Equals(held ? held->GetValue() : Any()); });
}

void ICollectionList::CheckClass(Ptr<const Object> element) const {
  if (element && !ElementType().IsInstance(element.Get()))
    ThrowBadCast(element->GetTypeInfo().Id(), ElementType().Id());
}

void ICollectionList::AddItem(Ptr<Object> element) {
  CheckClass(element);
  const Ref<Object> held = element;
  Append({&held, 1});
}

// Callers vouch for the class. Count is read afresh on each pass, so two elements appended to
// three get positions 3 and 4.
void ICollectionList::Append(std::span<const Ref<Object>> elements) {
  Edit edit(*this);
  edit.CheckHistoryThread();
  edit.Reserve(elements.size());
  for (const Ref<Object>& element : elements) {
    edit.Apply(ItemChange::Insert(Reference::New(edit.Store().Count()), element));
  }
  edit.Announce();
}

Ref<Object> ICollectionList::SetItem(int index, Ptr<Object> element) {
  CheckClass(element);
  const CollectionItem item{.element = element};
  return Put(index, ElementSource({&item, 1}));
}

// Uses only item 0 of the source. With three elements, index 3 appends, while -1 or 4 returns
// nullptr without a change.
Ref<Object> ICollectionList::Put(int index, const ItemSource& source) {
  const Reference key = Reference::New(index);
  Edit edit(*this);
  const int count = edit.Store().Count();
  if (index < 0 || index > count) return nullptr;
  if (index == count) {
    // An append, as AddItem makes it: the factory runs outside the lock, and the thread and class tests follow.
    edit.Unlock();
    AddItem(source.Make(0));
    return nullptr;
  }
  edit.CheckHistoryThread();

  const Ref<Object>* place = edit.Store().Find(key);
  // The copy keeps the former element alive for the caller once Replace has taken it out of the
  // store.
  const Ref<Object> stored = place ? *place : nullptr;
  if (!place) {
    edit.Apply(ItemChange::Insert(key, source.Make(0)));
  } else if (stored && !source.IsAbsent(0)) {
    edit.Unlock();
    source.Update(0, *stored);
  } else if (stored || !source.IsAbsent(0)) {
    // Exactly one side is absent here; when both are, nothing is applied.
    edit.Apply(ItemChange::Replace(key, source.Make(0)));
  }
  edit.Announce();
  return stored;
}

void ICollectionList::DelItems(std::vector<int> indexes) {
  // From the last to the first, so that no removal moves the place of another.
  std::ranges::sort(indexes, std::greater{});
  // unique drops only neighbouring duplicates, so it depends on the sort. For five elements, {1,
  // 9, 4, 1} becomes 9, 4, 1 here and 4, 1 after the range test.
  indexes.erase(std::ranges::unique(indexes).begin(), indexes.end());
  Edit edit(*this);
  std::erase_if(indexes, [&](int index) { return index < 0 || index >= edit.Store().Count(); });
  if (indexes.empty()) return;
  edit.CheckHistoryThread();
  std::vector<ItemChange> removals;
  removals.reserve(indexes.size());
  for (const int index : indexes) removals.push_back(ItemChange::Remove(Reference::New(index)));
  edit.ApplyRemovals(std::move(removals));
  edit.Announce();
}

void ICollectionList::AssignItems(const CollectionItems& items) {
  AssignFrom(static_cast<int>(items.size()), ElementSource(items));
}

void ICollectionList::AssignFrom(int count, const ItemSource& source) {
  Edit edit(*this);
  edit.CheckHistoryThread();
  for (int index = edit.Store().Count() - 1; index >= count; --index) {
    edit.Apply(ItemChange::Remove(Reference::New(index)));
  }

  // Updates in place are only gathered under the lock and run after its release; the Ref keeps
  // each element alive until then.
  std::vector<std::pair<int, Ref<Object>>> updates;
  for (int index = 0; index < count; ++index) {
    const Reference key = Reference::New(index);
    const Ref<Object>* stored = edit.Store().Find(key);
    if (!stored) {
      edit.Apply(ItemChange::Insert(key, source.Make(index)));
    } else if (*stored && !source.IsAbsent(index)) {
      if (!source.Matches(index, **stored)) updates.emplace_back(index, *stored);
    } else if (*stored || !source.IsAbsent(index)) {
      edit.Apply(ItemChange::Replace(key, source.Make(index), /*silent=*/true));
    }
  }

  edit.Unlock();
  for (const auto& [index, element] : updates) source.Update(index, *element);
  if (!updates.empty() || edit.Applied()) edit.Announce();
}

void ICollectionList::Sort() {
  // Only the presence of a result counts: an element compared with itself gives 0, which passes,
  // while a class without an order gives nothing.
  const auto isOrdered = [](const Ref<Object>& element) { return element && element->CompareTo(*element); };
  const std::vector<Ref<Object>> elements = Value();
  if (elements.empty() || !std::ranges::all_of(elements, isOrdered)) return;
  // An empty optional would compare as less than 0, so the check above has to come first.
  SortBy([](const Ref<Object>& a, const Ref<Object>& b) { return a->CompareTo(*b) < 0; });
}

void ICollectionList::SortBy(const std::function<bool(const Ref<Object>&, const Ref<Object>&)>& isBefore) {
  Edit edit(*this);
  ItemStore& store = GetCollection();
  const auto before = store.Items();
  CollectionItems sorted = *before;
  std::ranges::stable_sort(sorted, isBefore, &CollectionItem::element);

  // Recorded changes name positions, so they can be taken back only after the sort has been.
  const bool recorded = edit.HasHistory() && &store == &edit.Store();
  if (recorded) edit.CheckHistoryThread();
  // Writes only the positions whose object differs: sorting 1, 3, 2 leaves position 0 alone and
  // replaces 1 and 2.
  for (size_t index = 0; index < sorted.size(); ++index) {
    const auto& [key, former] = (*before)[index];
    if (Same(former, sorted[index].element)) continue;
    ItemChange change = ItemChange::Replace(key, sorted[index].element, /*silent=*/true);
    // With no recorded changes to follow, the new order bypasses the Edit, and a rollback keeps
    // it.
    recorded ? edit.Apply(std::move(change)) : store.Apply(change);
  }
  edit.Announce();
}

}  // namespace orvanta
