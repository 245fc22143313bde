#pragma once

#include "tarnwick/runtime/compute_unit.h"

namespace tarnwick {

/// A member of a family of units that differ in their value type, and in whether an operand is a static value or comes
/// from memory. Like any unit, it finds its slots by their roles (role.h).
class FamilyUnit : public ComputeUnit {
 public:
  /// `target` is the id of the dynamic property that it works on, if it has one.
  explicit FamilyUnit(Tid target = 0) : m_Target(target) {}

 protected:
  const Tid m_Target;
};

/// Declares a member that works on a dynamic property.
template <class Unit, class... Arguments>
void DeclareOn(Tid target, UnitName name, Tid tid, Arguments... arguments) {
  DeclareUnit<Unit>(std::move(name), tid, target, arguments...).Uses({target});
}

/// The same for a member whose name spells its code among `codes` (CodeOfName); and, with `andForMemory`, for its twin
/// of the name "...ForMemory", which takes its operand from memory.
template <class Unit>
void DeclareOn(std::span<const NamedNumber> codes, Tid target, const std::string& name, bool andForMemory) {
  DeclareNamed<Unit>(codes, name, target).Uses({target});
  if (andForMemory) DeclareNamed<Unit>(codes, name + "ForMemory", target).Uses({target});
}

}  // namespace tarnwick
