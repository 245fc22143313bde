// The constants of all code classes in the process, by name.
#pragma once

#include "tarnwick/common.h"
#include "tarnwick/table/config_table.h"

namespace tarnwick {

struct CodeConstant {
  const CodeClass* owner;
  const NamedNumber* constant;
};

/// Every constant that a name may mean: "GOLD", "ResourceCode.GOLD" or "Project.Table.ResourceCode.GOLD".
std::span<const CodeConstant> FindCodeConstants(std::string_view name);

/// The constants of the classes of that name ("DynamicPropertyCode"), in one namespace or in all.
std::vector<NamedNumber> ConstantsOf(std::string_view className, std::string_view space = {});

/// A compute unit's name and its slots, these without the unit's name in front.
struct UnitSlots {
  std::string_view name;
  std::vector<NamedNumber> statics;
  std::vector<NamedNumber> inputs;
  std::vector<NamedNumber> outputs;
  std::vector<NamedNumber> errors;
};

/// Null when no ComputeUnitCode has the tid.
const UnitSlots* FindUnitSlots(int64_t unitTid);

}  // namespace tarnwick
