/*
 * Creates an empty object of the original's run-time class, then fills it by recursion through
 * lists and dictionaries, down to plain values, which are assigned.
 */
#include "tarnwick/data_structure/deep_copy.h"

namespace tarnwick {

Ref<Object> DeepCopy(Ptr<const Object> original) {
  if (!original) return nullptr;
  const Ref<Object> copy = Cast<Object>(original->GetTypeInfo().Create());
  if (const auto list = As<ICollectionList>(original)) {
    for (const Ref<Object>& element : *list) Cast<ICollectionList>(copy)->AddItem(DeepCopy(element));
  } else if (const auto map = As<ICollectionDictionary>(original)) {
    // Keys are reused as they are; only the elements are copied.
    for (const auto& [key, element] : *map) Cast<ICollectionDictionary>(copy)->SetItem(key, DeepCopy(element));
  } else {
    copy->Assign(original);
  }
  return copy;
}

}  // namespace tarnwick
