#pragma once

#include "tarnwick/compute_unit/base/compute_unit.h"

namespace tarnwick {

/// A member of a family of units that differ in their value type, and in whether an operand is a static value or comes
/// from memory. It finds its slots by their roles in the schema, which is the one place that numbers them.
class FamilyUnit : public ComputeUnit {
 public:
  /// `target` is the id of the dynamic property that it works on, if it has one.
  explicit FamilyUnit(Tid target = 0) : m_Target(target) {}

 protected:
  bool HasSlot(std::string_view role) const { return FindSlot(role).has_value(); }
  Operand Slot(std::string_view role) const;
  bool HasOutput(std::string_view role) const;
  int64_t OutputSlot(std::string_view role) const;
  int64_t ErrorId(std::string_view role) const;

  /// Fail, with this member's error of that role.
  template <class... Params>
  Status Refuse(std::string_view role, Params... params) const {
    return Fail(ErrorId(role), std::move(params)...);
  }

  /// A static value that is missing fails the step; an input that is not fed reads as 0 or empty.
  template <class T>
  T Read(const ComputeUnitParam& param, std::string_view role) const {
    if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
      return param.Read<T>(Slot(role));
    } else {
      return param.GetMemory<T>(Slot(role).id);
    }
  }
  /// The same, but nothing for a text or a collection that is not fed.
  template <class T>
  std::optional<T> Find(const ComputeUnitParam& param, std::string_view role) const {
    const Operand slot = Slot(role);
    return slot.fromMemory && !std::is_arithmetic_v<T> ? param.FindMemory<T>(slot.id) : Read<T>(param, role);
  }
  /// An input without which the step fails.
  template <class T>
  T RequireInput(const ComputeUnitParam& param, std::string_view role) const {
    return param.RequireMemory<T>(Slot(role).id);
  }

  const Tid m_Target;

 private:
  std::optional<Operand> FindSlot(std::string_view role) const;
};

/// Declares a member that works on a dynamic property.
template <class Unit, class... Arguments>
void DeclareOn(Tid target, UnitName name, Tid tid, Arguments... arguments) {
  DeclareUnit<Unit>(std::move(name), tid, target, arguments...).Uses({target});
}

}  // namespace tarnwick
