/*
 * Builds two indexes over the registered code classes: constants by each spelling of their names,
 * and the slots of units by tid. Each is made once, at its first lookup, so a class that joins
 * CodeClass::All() later is not in it. What the two Find functions return points into these
 * indexes, while ConstantsOf scans the classes anew and returns copies.
 */
#include "tarnwick/table/code_constants.h"

namespace tarnwick {
namespace {

using ConstantsByName = std::unordered_map<std::string, std::vector<CodeConstant>>;

ConstantsByName IndexConstants() {
  ConstantsByName index;
  for (const CodeClass* owner : CodeClass::All()) {
    std::string inClass = std::string(owner->name) + '.';
    for (const std::string& prefix : {std::string(), inClass, std::string(owner->space) + '.' + inClass}) {
      for (const NamedNumber& constant : owner->constants) {
        // Two classes that both have a GOLD share the entry for the bare name, which then lists
        // both.
        index[prefix + std::string(constant.name)].push_back({owner, &constant});
      }
    }
  }
  return index;
}

std::map<int64_t, UnitSlots> IndexUnits() {
  std::map<int64_t, UnitSlots> units;
  // The units come first, since gather finds each slot's unit with at(), which throws for an
  // unknown tid.
  for (const NamedNumber& unit : ConstantsOf("ComputeUnitCode")) units[unit.value].name = unit.name;
  auto gather = [&](std::string_view className, std::vector<NamedNumber> UnitSlots::* slots) {
    for (NamedNumber slot : ConstantsOf(className)) {
      UnitSlots& unit = units.at(slot.unit);
      // Cuts the unit's name and the underscores after it, on a copy: BUFF_ADD_BY_TID has 15
      // characters, so a slot BUFF_ADD_BY_TID_COUNT loses 16 and leaves COUNT. Something must
      // follow the underscores.
      slot.name.remove_prefix(slot.name.find_first_not_of('_', unit.name.size()));
      (unit.*slots).push_back(slot);
    }
  };
  gather("ComputeUnitCode.PropertyCode", &UnitSlots::statics);
  gather("ComputeUnitCode.InputMemoryCode", &UnitSlots::inputs);
  gather("ComputeUnitCode.OutputMemoryCode", &UnitSlots::outputs);
  gather("ComputeUnitCode.ErrorCode", &UnitSlots::errors);
  return units;
}

}  // namespace

std::span<const CodeConstant> FindCodeConstants(std::string_view name) {
  static const ConstantsByName index = IndexConstants();
  auto found = index.find(std::string(name));
  return found == index.end() ? std::span<const CodeConstant>() : found->second;
}

std::vector<NamedNumber> ConstantsOf(std::string_view className, std::string_view space) {
  std::vector<NamedNumber> constants;
  for (const CodeClass* owner : CodeClass::All()) {
    if (owner->name != className || (!space.empty() && owner->space != space)) continue;
    constants.insert(constants.end(), owner->constants.begin(), owner->constants.end());
  }
  return constants;
}

const UnitSlots* FindUnitSlots(int64_t unitTid) {
  static const std::map<int64_t, UnitSlots> units = IndexUnits();
  auto found = units.find(unitTid);
  return found == units.end() ? nullptr : &found->second;
}

}  // namespace tarnwick
