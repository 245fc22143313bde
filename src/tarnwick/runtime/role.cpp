/*
 * Looks a role's name up in the list of its kind and gives the number of the first slot that
 * matches; RequireSlot turns an empty result into an Error.
 */
#include "tarnwick/runtime/role.h"

#include "tarnwick/table/code_constants.h"

namespace tarnwick {
namespace {

const std::vector<NamedNumber>& ListOf(const UnitSlots& slots, SlotKind kind) {
  switch (kind) {
    case SlotKind::Static:
      return slots.statics;
    case SlotKind::Input:
      return slots.inputs;
    case SlotKind::Output:
      return slots.outputs;
    case SlotKind::Error:
      return slots.errors;
  }
  // Reached only by a number cast to SlotKind that matches none of its members.
  throw Error(Format("Unknown slot kind {0}", static_cast<int32_t>(kind)));
}

// Indexed by the value of SlotKind, so the order must follow the enum: Output is 2 and gives
// "output".
constexpr std::string_view kKindNames[] = {"static value", "input", "output", "error"};

}  // namespace

std::optional<int64_t> FindSlot(const UnitSlots* slots, SlotKind kind, Role role) {
  if (!slots) return std::nullopt;
  for (const NamedNumber& slot : ListOf(*slots, kind)) {
    if (slot.name == role.name) return slot.value;
  }
  return std::nullopt;
}

int64_t RequireSlot(const UnitSlots* slots, SlotKind kind, Role role) {
  if (const std::optional<int64_t> slot = FindSlot(slots, kind, role)) return *slot;
  throw Error(Format("{0} has no {1} {2}", slots ? slots->name : std::string_view("A unit outside the schema"),
                     kKindNames[static_cast<int32_t>(kind)], role.name));
}

}  // namespace tarnwick
