/*
 * Collects unit declarations in one process-wide list and later makes instances from them. Add
 * appends a declaration and chooses which one holds its tid; the DeclaredUnit that it returns is a
 * position in the list, through which chained calls add needs. The packer is told again after each
 * change to a holder. CreateAll logs the faults gathered on the way and makes one instance per
 * tid, from the holder alone.
 */
#include "tarnwick/runtime/unit_registry.h"

#include "tarnwick/runtime/compute_unit.h"
#include "tarnwick/table/code_constants.h"
#include "tarnwick/table/unit_declaration.h"

namespace tarnwick {
namespace {

struct RegisteredUnit {
  UnitName name;
  Tid tid;
  const std::type_info* unitClass;
  UnitRegistry::Factory create;
  UnitNeeds needs;
};

struct RegisteredUnits {
  /// In the order of declaration, replaced ones included.
  std::deque<RegisteredUnit> all;
  // Points into `all`, which is a deque because appending to one leaves its elements where they
  // are.
  std::map<Tid, const RegisteredUnit*> byTid;
  std::vector<std::string> withoutCode;
  /// Logged by CreateAll.
  std::vector<std::string> faults;
};

/// Never destroyed: units point at their names.
RegisteredUnits& TheUnits() {
  static auto* units = new RegisteredUnits;
  return *units;
}

/// A program's own code comes after every library.
auto RankOf(const RegisteredUnit& unit) {
  // A library that is not found gets the number of libraries, the highest rank: with two libraries
  // the ranks are 0 and 1, and anything else is 2.
  const auto libraries = TypeRegistry::Libraries();
  return std::ranges::find(libraries, unit.name.library) - libraries.begin();
}

void TellThePacker(const RegisteredUnit& unit) {
  // A replaced declaration is not passed on. The tid must already be in byTid, since at() throws
  // otherwise, so Add picks the holder first.
  if (TheUnits().byTid.at(unit.tid) == &unit) UnitDeclaration(unit.tid, unit.needs);
}

}  // namespace

DeclaredUnit DeclaredUnit::Uses(const std::vector<Tid>& dynamicProperties) const {
  if (m_Position == kNone) return *this;
  RegisteredUnit& unit = TheUnits().all[m_Position];
  std::ranges::copy(dynamicProperties, std::back_inserter(unit.needs.dynamicProperties));
  TellThePacker(unit);
  return *this;
}

DeclaredUnit DeclaredUnit::UsesAsItReplaces() const {
  if (m_Position == kNone) return *this;
  RegisteredUnits& units = TheUnits();
  RegisteredUnit& unit = units.all[m_Position];
  // Searches backwards from the unit just before this one: with 5 units and position 3 it skips 2
  // and starts at position 2. That finds the nearest earlier declaration of the tid, whatever its
  // library.
  const auto replaced =
      std::find_if(units.all.rbegin() + static_cast<ptrdiff_t>(units.all.size() - m_Position), units.all.rend(),
                   [&](const RegisteredUnit& other) { return other.tid == unit.tid; });
  if (replaced == units.all.rend()) {
    units.faults.push_back(unit.name.name + " replaces no unit");
    return *this;
  }
  // Copies what that unit has listed by now; properties that it gains later, and its request
  // parameter, do not carry over.
  return Uses(replaced->needs.dynamicProperties);
}

DeclaredUnit DeclaredUnit::TakesRequestParam(bool takes) const {
  if (m_Position == kNone) return *this;
  RegisteredUnit& unit = TheUnits().all[m_Position];
  unit.needs.hasRequestParam = takes;
  TellThePacker(unit);
  return *this;
}

DeclaredUnit UnitRegistry::Add(UnitName name, Tid tid, const std::type_info& unitClass, Factory create) {
  RegisteredUnits& units = TheUnits();
  units.all.push_back({std::move(name), tid, &unitClass, std::move(create)});
  const RegisteredUnit& unit = units.all.back();
  const RegisteredUnit*& holder = units.byTid[tid];
  // At equal rank the later declaration wins.
  if (!holder || RankOf(*holder) <= RankOf(unit)) holder = &unit;
  TellThePacker(unit);
  return DeclaredUnit(units.all.size() - 1);
}

DeclaredUnit UnitRegistry::Unmatched(UnitName name) {
  TheUnits().withoutCode.push_back(name.name);
  TheUnits().faults.push_back(name.name + " spells no unit code");
  return DeclaredUnit(DeclaredUnit::kNone);
}

std::vector<std::string> UnitRegistry::NamesWithoutCode() { return TheUnits().withoutCode; }

const NamedNumber* CodeOfName(std::span<const NamedNumber> codes, std::string_view unitName) {
  if (!unitName.starts_with("CU")) return nullptr;
  std::string code;
  for (const char c : unitName.substr(2)) {
    // Digits do not start a word, and neighbouring capitals are split: "CUHPAdd" would spell
    // H_P_ADD.
    if (std::isupper(static_cast<unsigned char>(c)) && !code.empty()) code += '_';
    code += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return FindNamed(codes, code);
}

std::unordered_map<Tid, Ref<ComputeUnit>> UnitRegistry::CreateAll() {
  for (const std::string& fault : TheUnits().faults) Log::Error("Unit declarations: {0}", fault);
  std::unordered_map<Tid, Ref<ComputeUnit>> instances;
  for (const auto& [tid, unit] : TheUnits().byTid) {
    const Ref<ComputeUnit>& instance = instances[tid] = unit->create();
    instance->m_ComputeUnitTid = tid;
    instance->m_Name = unit->name.name;
    instance->m_Slots = FindUnitSlots(tid);
  }
  return instances;
}

std::vector<Tid> UnitRegistry::Tids() {
  std::vector<Tid> tids;
  for (const auto& [tid, unit] : TheUnits().byTid) tids.push_back(tid);
  return tids;
}

Tid UnitRegistry::TidOf(const std::type_info& unitClass) {
  for (const RegisteredUnit& unit : TheUnits().all) {
    // A class declared for several tids gives the first one declared, even if another class holds
    // that tid by now.
    if (*unit.unitClass == unitClass) return unit.tid;
  }
  return -1;
}

}  // namespace tarnwick
