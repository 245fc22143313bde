/*
 * Keeps the record of declared units and decides which one holds a tid. Add appends a unit and
 * returns a handle with its position, through which Uses and TakesRequestParam go on filling in
 * its needs. After each of these steps the packer is told the needs again, provided that the unit
 * holds its tid. CreateAll builds one instance for each holder.
 */
#include "tarnwick/compute_unit/base/unit_registry.h"

#include "tarnwick/compute_unit/base/compute_unit.h"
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

// A deque leaves its elements in place when it grows at the end. The pointers in byTid and the
// address comparison in TellThePacker rely on that.
struct RegisteredUnits {
  /// In the order of declaration, replaced ones included.
  std::deque<RegisteredUnit> all;
  std::map<Tid, const RegisteredUnit*> byTid;
};

/// Never destroyed: units point at their names.
RegisteredUnits& TheUnits() {
  static auto* units = new RegisteredUnits;
  return *units;
}

/// A program's own code comes after every library.
auto RankOf(const RegisteredUnit& unit) {
  const auto libraries = TypeRegistry::Libraries();
  return std::ranges::find(libraries, unit.name.library) - libraries.begin();
}

void TellThePacker(const RegisteredUnit& unit) {
  if (TheUnits().byTid.at(unit.tid) == &unit) UnitDeclaration(unit.tid, unit.needs);
}

}  // namespace

DeclaredUnit DeclaredUnit::Uses(const std::vector<Tid>& dynamicProperties) const {
  RegisteredUnit& unit = TheUnits().all[m_Position];
  std::ranges::copy(dynamicProperties, std::back_inserter(unit.needs.dynamicProperties));
  TellThePacker(unit);
  return *this;
}

DeclaredUnit DeclaredUnit::TakesRequestParam(bool takes) const {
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
  // At equal rank the later declaration takes the tid. A unit of lower rank than the holder stays
  // in the list without a tid to serve.
  if (!holder || RankOf(*holder) <= RankOf(unit)) holder = &unit;
  TellThePacker(unit);
  return DeclaredUnit(units.all.size() - 1);
}

std::unordered_map<Tid, Ref<ComputeUnit>> UnitRegistry::CreateAll() {
  std::unordered_map<Tid, Ref<ComputeUnit>> instances;
  for (const auto& [tid, unit] : TheUnits().byTid) {
    const Ref<ComputeUnit>& instance = instances[tid] = unit->create();
    // Tid and name are set only after construction, so a unit's constructor can't use them to look
    // up slots.
    instance->m_ComputeUnitTid = tid;
    instance->m_Name = unit->name.name;
  }
  return instances;
}

std::vector<Tid> UnitRegistry::Tids() {
  std::vector<Tid> tids;
  for (const auto& [tid, unit] : TheUnits().byTid) tids.push_back(tid);
  return tids;
}

Tid UnitRegistry::TidOf(const std::type_info& unitClass) {
  // Replaced units are searched too, and a class declared under several tids gives the first of
  // them.
  for (const RegisteredUnit& unit : TheUnits().all) {
    if (*unit.unitClass == unitClass) return unit.tid;
  }
  return -1;
}

}  // namespace tarnwick
