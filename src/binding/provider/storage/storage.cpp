/*
 * Carries out writes into the objects that storages own. A scalar is copied into the stored
 * object, while a collection goes through ShareContent, which swaps elements instead of writing
 * into them. The list and dictionary storages create their collection from Type() and then edit it
 * in place, doing nothing while there is no value.
 */
#include "binding/provider/storage/storage.h"

#include "binding/base/value_types.h"

namespace binding {
namespace {

// In a dictionary keyed by int64_t, two Int64 objects that both hold 7 name the same entry. The
// key is read in that case, so it must not be null.
Any StoredKey(const ICollectionDictionary& map, Ptr<Object> key) {
  return map.KeyType().Kind() == TypeKind::Pointer ? Any(key) : key->GetValue();
}

}  // namespace

DESCRIBE(DPStorage, "Tarnwick.DataProvider");
DESCRIBE(DPStorageForCollection, "Tarnwick.DataProvider").Field(FIELD(typeName));
DESCRIBE(DPStorageForList, "Tarnwick.DataProvider");
DESCRIBE(DPStorageForDictionary, "Tarnwick.DataProvider");
DESCRIBE(DPStorageForAny, "Tarnwick.DataProvider");

ON_LOAD(ScalarStorages) {
  DescribeAs<DPStorageForBool>("Tarnwick.DataProvider.DPStorageForBool");
  DescribeAs<DPStorageForInt64>("Tarnwick.DataProvider.DPStorageForInt64");
  DescribeAs<DPStorageForDouble>("Tarnwick.DataProvider.DPStorageForDouble");
  DescribeAs<DPStorageForString>("Tarnwick.DataProvider.DPStorageForString");
  DescribeAs<DPStorageForColor>("Tarnwick.DataProvider.DPStorageForColor");
  DescribeAs<DPStorageForVector2>("Tarnwick.DataProvider.DPStorageForVector2");
  DescribeAs<DPStorageForVector2Int>("Tarnwick.DataProvider.DPStorageForVector2Int");
  DescribeAs<DPStorageForVector3>("Tarnwick.DataProvider.DPStorageForVector3");
  DescribeAs<DPStorageForVector3Int>("Tarnwick.DataProvider.DPStorageForVector3Int");
}

void DPStorage::SetValue(Ptr<Object> value) {
  if (Is<ICollection>(Value())) return ShareContent(value);
  if (Ptr<Object> stored = Value()) stored->Assign(value);
}

void DPStorage::SetBoxedValue(const Any& value) {
  // A collection has to arrive boxed as a Ref<Object>; a scalar takes its plain value.
  if (Is<ICollection>(Value())) return ShareContent(value.Get<Ref<Object>>());
  if (Ptr<Object> stored = Value()) stored->SetValue(value);
}

void DPStorage::ShareContent(Ptr<Object> source) {
  const Ptr<Object> stored = Value();
  // A scratch collection of the stored class has no elements of its own to be overwritten, so it
  // can take those of the source.
  const Ref<Object> content = Cast<Object>(stored->GetTypeInfo().Create());
  content->Assign(source);  // refuses a source of the wrong class while nothing has changed
  if (const Ptr<ICollectionList> list = As<ICollectionList>(stored)) {
    return ShareElements(*list, Cast<ICollectionList>(content)->Value());
  }
  const Ptr<ICollectionDictionary> map = Cast<ICollectionDictionary>(stored);
  const ReadOnlyDictionary entries = Cast<ICollectionDictionary>(content)->Value();
  for (const auto& [key, element] : map) {
    // Only entries that already hold the very same object stay. With {1: a, 2: b, 3: c} stored and
    // {1: a, 2: x} written, 2 and 3 go, and the Assign below adds x under 2. Had b stayed, x would
    // have been copied into it.
    if (!Same(entries.TryGetValue(key), element)) map->DelItem(key);
  }
  map->Assign(content);
}

// Type() is virtual, so this one body makes both lists and dictionaries. The class is settled
// here; a later typeName does not convert the collection already made.
Ref<Object> DPStorageForCollection::Initialize() { return Cast<Object>(Type().Create()); }

void DPStorageForCollection::Clear() {
  if (Ptr<ICollection> collection = Cast<ICollection>(Value())) collection->Clear();
}

const TypeInfo& DPStorageForList::Type() const { return ValueTypeNamed(typeName, TypeOf<List<Object>>()); }

void DPStorageForList::Add(Ptr<Object> value) {
  if (Ptr<ICollectionList> list = Cast<ICollectionList>(Value())) list->AddItem(value);
}

void DPStorageForList::Delete(int index) {
  // The removed element is not recycled, as whoever supplied it may still hold it.
  if (Ptr<ICollectionList> list = Cast<ICollectionList>(Value())) list->DelItem(index);
}

const TypeInfo& DPStorageForDictionary::Type() const {
  return ValueTypeNamed(typeName, TypeOf<Dictionary<Any, Object>>());
}

void DPStorageForDictionary::SetValue(Ptr<Object> key, Ptr<Object> value) {
  const Ref<Object> kept = value;  // it may be the element that is about to leave
  // The old element has to leave first, so that the new object takes its place and is not copied
  // into it.
  Delete(key);
  if (Ptr<ICollectionDictionary> map = Cast<ICollectionDictionary>(Value())) map->SetItem(StoredKey(*map, key), kept);
}

void DPStorageForDictionary::Delete(Ptr<Object> key) {
  if (Ptr<ICollectionDictionary> map = Cast<ICollectionDictionary>(Value())) map->DelItem(StoredKey(*map, key));
}

}  // namespace binding
