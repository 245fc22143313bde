/*
 * Recycles, moves and copies what the members of a record hold, going by the element class of each
 * collection.
 */
#include "rules/structure/state_record.h"

namespace rules {

void RecycleLeaves(Ptr<const Object> member) {
  const auto collection = As<ICollection>(member);
  if (!collection) return;
  // For a dictionary of lists of scalars, this descends one level and recycles the scalars, not
  // the lists.
  if (!collection->ElementType().IsA(TypeOf<ICollection>())) return collection->RecycleElements();
  for (const auto items = collection->Items(); const CollectionItem& item : *items) RecycleLeaves(item.element);
}

void MoveElements(ICollection& from, ICollection& to) {
  to.Assign(&from);
  from.Clear();
}

Ref<Object> WithOwnScalars(Ptr<Object> member) {
  const auto source = As<ICollection>(member);
  if (!source || !source->ElementType().FindGeneric<Scalar>()) return member;

  const Ref<Object> copy = Cast<Object>(source->GetTypeInfo().Create());
  for (const auto items = source->Items(); const auto& [key, element] : *items) {
    // Boxed anew from the plain value, so recycling the source leaves the copy intact; null stays
    // null.
    const Ref<Object> own = element ? Object::FromObject(element->GetValue()) : nullptr;
    if (const auto list = As<ICollectionList>(copy)) {
      list->AddItem(own);
    } else {
      Cast<ICollectionDictionary>(copy)->SetItem(key.GetValue(), own);
    }
  }
  return copy;
}

}  // namespace rules
