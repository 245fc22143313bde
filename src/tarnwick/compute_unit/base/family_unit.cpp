/*
 * Turns role names into slot numbers by way of the slot table for the unit's own tid, so that one
 * class can serve family members whose slots differ. FindSlot and HasOutput let a caller probe for
 * a role, while the others throw an Error that names the unit and the role.
 */
#include "tarnwick/compute_unit/base/family_unit.h"

#include "tarnwick/table/code_constants.h"

namespace tarnwick {

std::optional<Operand> FamilyUnit::FindSlot(std::string_view role) const {
  const UnitSlots& slots = *Ptr(FindUnitSlots(ComputeUnitTid()));
  // Static values are searched first, so a role listed under both resolves to the static one.
  if (const NamedNumber* slot = FindNamed(slots.statics, role)) return Operand::Static(slot->value);
  if (const NamedNumber* slot = FindNamed(slots.inputs, role)) return Operand::Memory(slot->value);
  return std::nullopt;
}

Operand FamilyUnit::Slot(std::string_view role) const {
  const std::optional<Operand> slot = FindSlot(role);
  if (!slot) throw Error(Format("{0} has no slot {1}", Name(), role));
  return *slot;
}

bool FamilyUnit::HasOutput(std::string_view role) const {
  return FindNamed(Ptr(FindUnitSlots(ComputeUnitTid()))->outputs, role) != nullptr;
}

int64_t FamilyUnit::OutputSlot(std::string_view role) const {
  const NamedNumber* slot = FindNamed(Ptr(FindUnitSlots(ComputeUnitTid()))->outputs, role);
  if (!slot) throw Error(Format("{0} has no output {1}", Name(), role));
  return slot->value;
}

int64_t FamilyUnit::ErrorId(std::string_view role) const {
  const NamedNumber* error = FindNamed(Ptr(FindUnitSlots(ComputeUnitTid()))->errors, role);
  if (!error) throw Error(Format("{0} has no error {1}", Name(), role));
  return error->value;
}

}  // namespace tarnwick
