/*
 * Reads a value out of the game's tables by walking from row to row. Each step asks the ITable
 * service for one field, and the result is the tid for the next step. The last result goes into
 * the VALUE slot as a T. One template serves scalars, strings and arrays, and the load hook
 * declares it under two names for each type.
 */
#include "tarnwick/compute_unit/base/family_unit.h"
#include "tarnwick/compute_unit/base/package_unit.h"

namespace tarnwick {
namespace {

/// Follows a chain of (table, field) pairs from a row: each field but the last holds a tid of the next table.
template <class T>
struct CUTableValue : FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    const Tid tid = Read<Tid>(param, role::TID);
    // A 0 fails here only when it was read from memory; a 0 given directly goes on to the lookup.
    if (tid == 0 && Slot(role::TID).fromMemory) return Fail();
    ITable* tables = Require(GetExternalAction<ITable>(), "table service");
    const auto fields = param.RequireStaticValue<std::vector<std::string>>(Slot(role::FIELDS).id);
    // The loop takes names in pairs, so an odd count would make it read past the end.
    if (fields.empty() || fields.size() % 2 != 0) ThrowMissingInStep("field name in FIELDS");

    Any value = tid;
    for (size_t i = 0; i < fields.size(); i += 2) {
      // With FIELDS {"ship", "engine", "engine", "power"}, the row's engine field in table ship
      // gives a tid, and that row's power field in table engine is the value.
      const std::optional<Any> next = tables->GetTableValue(value.Get<Tid>(), fields[i], fields[i + 1]);
      if (!next) return Fail();
      // An int32 field is widened so that it goes on as the int64 that the int64 variants read.
      value = next->Is<int32_t>() ? Any(int64_t{next->Get<int32_t>()}) : *next;
    }
    // An array that the row leaves out is absent in memory too.
    param.SetMemory(role::VALUE, value.HasValue() || std::is_arithmetic_v<T> ? Any(value.Get<T>()) : Any());
    return Success;
  }
};

ON_LOAD(TableValueUnits) {
  const auto codes = ComputeUnitCode::Numbers();

  DeclareNamedEach<CUTableValue<bool>>(codes, {"CUTableValueBool", "CUTableValueBoolForMemory"});
  DeclareNamedEach<CUTableValue<std::vector<bool>>>(codes, {"CUTableValueBoolArray", "CUTableValueBoolArrayForMemory"});
  DeclareNamedEach<CUTableValue<int64_t>>(codes, {"CUTableValueInt64", "CUTableValueInt64ForMemory"});
  DeclareNamedEach<CUTableValue<std::vector<int64_t>>>(codes,
                                                       {"CUTableValueInt64Array", "CUTableValueInt64ArrayForMemory"});
  DeclareNamedEach<CUTableValue<double>>(codes, {"CUTableValueDouble", "CUTableValueDoubleForMemory"});
  DeclareNamedEach<CUTableValue<std::vector<double>>>(codes,
                                                      {"CUTableValueDoubleArray", "CUTableValueDoubleArrayForMemory"});
  DeclareNamedEach<CUTableValue<std::string>>(codes, {"CUTableValueString", "CUTableValueStringForMemory"});
  DeclareNamedEach<CUTableValue<std::vector<std::string>>>(
      codes, {"CUTableValueStringArray", "CUTableValueStringArrayForMemory"});
}

}  // namespace
}  // namespace tarnwick
