/*
 * Implements dictionaries on top of an item store: lookup by boxed key, change of one item, and
 * assignment of a whole set. Single changes run from SetItem through PutElement to Put, while
 * AssignItems leads to AssignFrom. Both ends work through an Edit: insertions and removals are
 * applied first, then the lock is released, elements already present are updated in place, and the
 * result is announced.
 */
#include "orvanta/data_structure/dictionary.h"

#include "orvanta/data_structure/detail/collection_edit.h"

namespace orvanta {

DESCRIBE(ICollectionDictionary, "Orvanta.DataStructure");

#define ORVANTA_DEFINE_DICTIONARY(TKey, TValue)                   \
  template class Collection<TKey, TValue, ICollectionDictionary>; \
  template class Dictionary<TKey, TValue>;
ORVANTA_COMMON_DICTIONARIES(ORVANTA_DEFINE_DICTIONARY)

ON_LOAD(CommonDictionaries) {
#define ORVANTA_REGISTER_DICTIONARY(TKey, TValue) TypeOf<Dictionary<TKey, TValue>>();
  ORVANTA_COMMON_DICTIONARIES(ORVANTA_REGISTER_DICTIONARY)
}

namespace {

/// The integer or described enumeration that a boxed value is of, or null.
const TypeInfo* IntegerTypeOf(const Any& value) {
  if (value.Is<int32_t>()) return &TypeOf<int32_t>();
  if (value.Is<int64_t>()) return &TypeOf<int64_t>();
  for (const TypeInfo* type : TypeRegistry::All()) {
    if (type->Kind() == TypeKind::Enum && type->Id() == value.Type()) return type;
  }
  return nullptr;
}

/// The key as a `wanted`, where the two are the same integer underneath; else as it is.
Any Reinterpreted(const Any& key, const TypeInfo& wanted) {
  const bool integral = wanted.Kind() == TypeKind::Integer || wanted.Kind() == TypeKind::Enum;
  const TypeInfo* given = integral && key.Type() != wanted.Id() ? IntegerTypeOf(key) : nullptr;
  // Size and sign must both agree. An int32_t 3 becomes the enumerator 3 of a signed four-byte
  // enumeration, but an int64_t 3 is returned unchanged.
  if (!given || given->Size() != wanted.Size() || given->IsSigned() != wanted.IsSigned()) return key;
  alignas(int64_t) std::byte bits[sizeof(int64_t)];
  given->Unbox(bits, key);
  return wanted.Box(bits);
}

/// Whether the store holds a key that the items lack. A few items, as most assignments bring, are counted against the
/// store without a set or a walk of the contents; for more it takes the walk to tell.
bool HoldsOtherKeys(const ItemStore& store, std::span<const Reference> keys, const ItemSource& source) {
  constexpr size_t kFewKeys = 8;
  // May say true when no other key exists; that costs the caller a walk that removes nothing.
  if (keys.size() > kFewKeys) return store.Count() > 0;
  const auto kept = [&](size_t index) { return !source.IsAbsent(static_cast<int>(index)); };
  int present = 0;
  for (size_t index = 0; index < keys.size(); ++index) {
    if (!kept(index)) continue;
    const auto repeats = [&](size_t earlier) { return kept(earlier) && keys[earlier].IsSameKey(keys[index]); };
    // Counts a repeated key once. For A, A, B against a store of A, B, C, `present` is 2 and below
    // 3; counted twice, A would make it 3 and C would be missed.
    if (std::ranges::any_of(std::views::iota(size_t{0}, index), repeats)) continue;
    if (store.Find(keys[index])) ++present;
  }
  return present < store.Count();
}

}  // namespace

ICollectionDictionary::ICollectionDictionary() : ICollection(&ItemStore::NewDictionary, m_StoreSpace) {
  static_assert(kStoreBytes == ItemStore::kDictionaryBytes);
}

ReadOnlyDictionary ICollectionDictionary::Value() const { return ReadOnlyDictionary(*this); }

Ref<Object> ICollectionDictionary::SetItem(const Any& key, Ptr<Object> element) {
  // A wrong class or a key that does not convert gives null and changes nothing, but null also
  // follows a successful insertion.
  if (element && !ElementType().IsInstance(element.Get())) return nullptr;
  const std::optional<Reference> stored = ConvertKey(key);
  return stored ? PutElement(*stored, element) : nullptr;
}

Ref<Object> ICollectionDictionary::DelItem(const Any& key) { return SetItem(key, nullptr); }

Ref<Object> ICollectionDictionary::PutElement(const Reference& key, Ptr<Object> element) {
  if (!element) return Remove(key);
  const CollectionItem item{.element = element};
  return Put(key, ElementSource({&item, 1}));
}

Ref<Object> ICollectionDictionary::Put(const Reference& key, const ItemSource& source) {
  Edit edit(*this);
  Ref<Object> stored;
  if (const Ref<Object>* place = edit.Store().Find(key)) {
    // The reference keeps the element alive once the lock is gone, when `place` may no longer
    // point into the store.
    stored = *place;
    edit.Unlock();
    source.Update(0, *stored);
  } else {
    edit.CheckHistoryThread();
    // When the source makes nothing, the key stays absent. `stored` is empty after an insertion as
    // well, so only an element that was already there is returned.
    if (Ref<Object> element = source.Make(0)) edit.Apply(ItemChange::Insert(key, std::move(element)));
  }
  edit.Announce();
  return stored;
}

void ICollectionDictionary::AssignItems(const CollectionItems& items) {
  std::vector<Reference> keys;
  std::ranges::transform(items, std::back_inserter(keys), &CollectionItem::key);
  AssignFrom(keys, ElementSource(items));
}

void ICollectionDictionary::AssignFrom(std::span<const Reference> keys, const ItemSource& source) {
  const int count = static_cast<int>(keys.size());
  Edit edit(*this);
  edit.CheckHistoryThread();
  if (HoldsOtherKeys(edit.Store(), keys, source)) {
    std::unordered_set<Reference, ItemKeyHash, ItemKeyEqual> kept;
    for (int index = 0; index < count; ++index) {
      if (!source.IsAbsent(index)) kept.insert(keys[index]);
    }
    // Holds its own share of the snapshot, so the walk stays valid while each removal changes the
    // store.
    for (const auto items = edit.Store().Items(); const CollectionItem& item : *items) {
      if (!kept.contains(item.key)) edit.Apply(ItemChange::Remove(item.key));
    }
  }

  // Updates wait here until the lock is released, each with a reference that keeps its element
  // alive.
  std::vector<std::pair<int, Ref<Object>>> updates;
  for (int index = 0; index < count; ++index) {
    if (source.IsAbsent(index)) continue;
    // Sees the insertions of earlier rounds. If an absent key comes twice, the first item is
    // inserted and the second becomes an update of it, unless it matches already.
    if (const Ref<Object>* stored = edit.Store().Find(keys[index])) {
      if (!source.Matches(index, **stored)) updates.emplace_back(index, *stored);
    } else if (Ref<Object> element = source.Make(index)) {
      edit.Apply(ItemChange::Insert(keys[index], std::move(element)));
    }
  }

  edit.Unlock();
  for (const auto& [index, element] : updates) source.Update(index, *element);
  // An assignment that alters nothing is not announced.
  if (!updates.empty() || edit.Changed()) edit.Announce();
}

Ref<Object> ReadOnlyDictionary::TryGetValue(const Any& key) const {
  const TypeInfo& keyType = m_Dictionary->KeyType();
  const std::optional<Reference> stored = m_Dictionary->ConvertKey(Reinterpreted(key, keyType));
  // A key of the wrong type throws, whereas a well-typed key that is absent gives null, which
  // operator[] then turns into its own error.
  if (!stored) ThrowBadCast(key.Type(), keyType.Id());
  return m_Dictionary->Find(*stored);
}

Ref<Object> ReadOnlyDictionary::operator[](const Any& key) const {
  Ref<Object> element = TryGetValue(key);
  if (!element) ThrowMissingKey();
  return element;
}

std::vector<Any> ReadOnlyDictionary::Keys() const {
  std::vector<Any> keys;
  for (const auto& [key, element] : *this) keys.push_back(key);
  return keys;
}

std::vector<Ref<Object>> ReadOnlyDictionary::Values() const { return m_Dictionary->HeldObjects(); }

}  // namespace orvanta
