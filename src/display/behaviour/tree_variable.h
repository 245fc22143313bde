// The named values that the tasks of one behaviour tree share. See docs/engine/behaviour_trees.md.
#pragma once

#include "display/common.h"

namespace display {

/// One value of a tree, under a name. Tasks keep the variable itself and read it on each use, so a variable that a tree
/// finds by name is always the same object until someone registers another under that name.
class TreeVariable : public PolymorphicRecord {
  REFLECTED(TreeVariable);

 public:
  /// The name under which its tree knows it; empty for a constant written into a task.
  std::string name;

  /// The value, untyped: a bool, int32_t, float, std::string, Vec3, an object or nothing, or the derived type's own.
  virtual Any Value() const = 0;
  /// Throws CastError for a value of another type. An equal value changes nothing and raises nothing.
  virtual void SetValue(const Any& value) = 0;
  /// The type of the values that it holds.
  virtual const TypeInfo& ValueType() const = 0;
  /// A variable of the same class, name and value.
  Ref<TreeVariable> Copy() const;

  /// The old value and the new, after the change.
  Event<Any, Any> OnValueChanged;

 protected:
  void Changed(Any old, Any now) const { OnValueChanged.Raise(std::move(old), std::move(now)); }
};

/// A variable of a value type. A game may derive its own from it, as for 64-bit integers.
template <class T>
class TreeVariableOf : public TreeVariable {
  REFLECTED(TreeVariableOf);

 public:
  TreeVariableOf() = default;
  explicit TreeVariableOf(T value) : m_Value(std::move(value)) {}

  const T& Get() const { return m_Value; }
  void Set(T value) {
    if (Unchanged(m_Value, value)) return;
    T old = std::exchange(m_Value, std::move(value));
    if (!OnValueChanged.Empty()) Changed(Any(std::move(old)), Any(m_Value));
  }

  Any Value() const override { return Any(m_Value); }
  void SetValue(const Any& value) override { Set(value.Get<T>()); }
  const TypeInfo& ValueType() const override { return TypeOf<T>(); }

 private:
  static void Describe(DescriptionOf<Self> type) { type.Field(FIELD_AS(m_Value, "value")); }
  // Vectors compare within a tolerance, which would hide a small step.
  static bool Unchanged(const T& a, const T& b) {
    if constexpr (requires { Identical(a, b); }) {
      return Identical(a, b);
    } else {
      return a == b;
    }
  }

  T m_Value{};
};

/// Holds any object, without keeping it alive; a destroyed one reads as nothing.
class TreeObject : public TreeVariable {
  REFLECTED(TreeObject);

 public:
  Ptr<RefCounted> Get() const { return m_Value.Get(); }
  /// The object if it is a T, else null.
  template <class T>
  Ptr<T> GetAs() const {
    return As<T>(m_Value.Get());
  }
  void Set(Ptr<RefCounted> value);

  Any Value() const override;
  /// Takes an object or nothing.
  void SetValue(const Any& value) override;
  const TypeInfo& ValueType() const override { return TypeOf<Ref<RefCounted>>(); }

 private:
  Weak<RefCounted> m_Value;
};

class TreeBool : public TreeVariableOf<bool> {
  REFLECTED(TreeBool);

 public:
  using TreeVariableOf::TreeVariableOf;
};
class TreeInt : public TreeVariableOf<int32_t> {
  REFLECTED(TreeInt);

 public:
  using TreeVariableOf::TreeVariableOf;
};
class TreeFloat : public TreeVariableOf<float> {
  REFLECTED(TreeFloat);

 public:
  using TreeVariableOf::TreeVariableOf;
};
class TreeString : public TreeVariableOf<std::string> {
  REFLECTED(TreeString);

 public:
  using TreeVariableOf::TreeVariableOf;
};
class TreeVec3 : public TreeVariableOf<Vec3> {
  REFLECTED(TreeVec3);

 public:
  using TreeVariableOf::TreeVariableOf;
};

/// The class of variable for values of that type, or null: the stock ones, and those a game derives.
const TypeInfo* TreeVariableClassFor(const std::type_info& valueType);

}  // namespace display
