// A slot's name, as the schema gives it and the generated `role::` constants spell it.
#pragma once

#include "tarnwick/common.h"

namespace tarnwick {

struct UnitSlots;

/// What a unit calls one of its slots: `role::FORMULA_ID`. The number behind it is looked up in the schema's entry for
/// the unit that runs, so the members of a family share their code, and a unit cannot read its neighbour's slot. Only
/// the generated constants make roles, so a misspelt one does not compile.
struct Role {
  explicit constexpr Role(std::string_view name) : name(name) {}

  std::string_view name;
};

/// Which list of a unit's slots a role is looked for in.
enum class SlotKind : int32_t { Static, Input, Output, Error };

/// The number of a unit's slot, or none if the unit lacks it. `slots` may be null.
std::optional<int64_t> FindSlot(const UnitSlots* slots, SlotKind kind, Role role);
/// The same, for a slot without which the unit is wrong: an Error that names the unit and the role.
int64_t RequireSlot(const UnitSlots* slots, SlotKind kind, Role role);

}  // namespace tarnwick
