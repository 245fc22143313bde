/*
 * Defines the variable classes that a tree's tasks share, how a variable is copied and how one
 * that holds an object changes. Typed and untyped writes to an object variable both end in one
 * setter, which alone raises the change event. A look-up by value type picks the class for a new
 * variable.
 */
#include "display/behaviour/tree_variable.h"

#include "engine/scene/instantiate.h"

namespace display {

DESCRIBE(TreeVariable, "Engine").Field(FIELD(name));
DESCRIBE(TreeObject, "Engine");
DESCRIBE(TreeBool, "Engine");
DESCRIBE(TreeInt, "Engine");
DESCRIBE(TreeFloat, "Engine");
DESCRIBE(TreeString, "Engine");
DESCRIBE(TreeVec3, "Engine");

Ref<TreeVariable> TreeVariable::Copy() const {
  const Ref<TreeVariable> copy = Cast<TreeVariable>(CloneFields(*this));
  // The value goes over separately because a TreeObject describes no field for it.
  copy->SetValue(Value());
  return copy;
}

void TreeObject::Set(Ptr<RefCounted> value) {
  // Both identity and liveness must match, so a held object that is gone never counts as equal to
  // a live one.
  if (m_Value.Is(value.Get()) && static_cast<bool>(m_Value) == static_cast<bool>(value)) return;
  const Ptr<RefCounted> old = m_Value.Get();
  m_Value = Weak<RefCounted>(value);
  if (!OnValueChanged.Empty()) Changed(old ? Any(old) : Any(), value ? Any(value) : Any());
}

Any TreeObject::Value() const {
  const Ptr<RefCounted> value = m_Value.Get();
  return value ? Any(value) : Any();
}

void TreeObject::SetValue(const Any& value) {
  // An empty value passes and clears the variable.
  if (value.HasValue() && !value.Object()) {
    throw CastError(Format("{0} holds objects, not a {1}", GetTypeInfo().Name(), ReadableName(value.Type())));
  }
  Set(value.Object());
}

const TypeInfo* TreeVariableClassFor(const std::type_info& valueType) {
  // The registry lists the engine's classes before a game's, so a stock class wins over one derived from it.
  static const auto* const classes = [] {
    auto* found = new std::vector<std::pair<const std::type_info*, const TypeInfo*>>;
    for (const TypeInfo* type : TypeRegistry::SubclassesOf(TypeOf<TreeVariable>())) {
      if (type->IsAbstract() || !type->CanCreate()) continue;
      // ValueType is virtual, so a throwaway instance is made to ask it. This happens once, on the
      // first call.
      found->emplace_back(&Cast<TreeVariable>(type->Create())->ValueType().Id(), type);
    }
    return found;
  }();
  for (const auto& [id, type] : *classes) {
    if (*id == valueType) return type;
  }
  return nullptr;
}

}  // namespace display
