/*
 * Keeps the declared needs by tid in a local static, so that declarations in other source files
 * can fill it during static initialization.
 */
#include "tarnwick/table/unit_declaration.h"

namespace tarnwick {
namespace {

std::map<int64_t, UnitNeeds>& DeclaredUnits() {
  static std::map<int64_t, UnitNeeds> units;
  return units;
}

}  // namespace

UnitDeclaration::UnitDeclaration(int64_t tid, UnitNeeds needs) { DeclaredUnits()[tid] = std::move(needs); }

const std::map<int64_t, UnitNeeds>& UnitDeclaration::All() { return DeclaredUnits(); }

}  // namespace tarnwick
