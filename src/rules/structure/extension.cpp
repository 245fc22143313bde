/*
 * Builds a new list or dictionary in which each DSAnyValue is replaced by the object it holds;
 * those objects are shared, not copied.
 */
#include "rules/structure/extension.h"

namespace rules {

Ref<Object> HeldValues(const List<DSAnyValue>& values) {
  return List<Object>::New(values.Value(), [](const Ref<DSAnyValue>& value) { return value->Held(); });
}

Ref<Object> HeldValues(const Dictionary<int64_t, DSAnyValue>& values) {
  return Dictionary<int64_t, Object>::New(values.Value(), [](const Ref<DSAnyValue>& value) { return value->Held(); });
}

}  // namespace rules
