#include "tarnwick/compute_unit/base/family_unit.h"
#include "tarnwick/compute_unit/base/package_unit.h"

namespace tarnwick {
namespace {

/// Follows a chain of (table, field) pairs from a row: each field but the last holds a tid of the next table.
template <class T>
struct CUTableValue : FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    const Tid tid = Read<Tid>(param, role::TID);
    if (tid == 0 && Slot(role::TID).fromMemory) return Fail();
    ITable* tables = Require(GetExternalAction<ITable>(), "table service");
    const auto fields = param.RequireStaticValue<std::vector<std::string>>(Slot(role::FIELDS).id);
    if (fields.empty() || fields.size() % 2 != 0) ThrowMissingInStep("field name in FIELDS");

    Any value = tid;
    for (size_t i = 0; i < fields.size(); i += 2) {
      const std::optional<Any> next = tables->GetTableValue(value.Get<Tid>(), fields[i], fields[i + 1]);
      if (!next) return Fail();
      value = next->Is<int32_t>() ? Any(int64_t{next->Get<int32_t>()}) : *next;
    }
    // An array that the row leaves out is absent in memory too.
    param.SetMemory(role::VALUE, value.HasValue() || std::is_arithmetic_v<T> ? Any(value.Get<T>()) : Any());
    return Success;
  }
};

ON_LOAD(TableValueUnits) {
  using Code = ComputeUnitCode;

  DeclareUnit<CUTableValue<bool>>("CUTableValueBool", Code::TABLE_VALUE_BOOL);
  DeclareUnit<CUTableValue<bool>>("CUTableValueBoolForMemory", Code::TABLE_VALUE_BOOL_FOR_MEMORY);
  DeclareUnit<CUTableValue<std::vector<bool>>>("CUTableValueBoolArray", Code::TABLE_VALUE_BOOL_ARRAY);
  DeclareUnit<CUTableValue<std::vector<bool>>>("CUTableValueBoolArrayForMemory",
                                               Code::TABLE_VALUE_BOOL_ARRAY_FOR_MEMORY);
  DeclareUnit<CUTableValue<int64_t>>("CUTableValueInt64", Code::TABLE_VALUE_INT64);
  DeclareUnit<CUTableValue<int64_t>>("CUTableValueInt64ForMemory", Code::TABLE_VALUE_INT64_FOR_MEMORY);
  DeclareUnit<CUTableValue<std::vector<int64_t>>>("CUTableValueInt64Array", Code::TABLE_VALUE_INT64_ARRAY);
  DeclareUnit<CUTableValue<std::vector<int64_t>>>("CUTableValueInt64ArrayForMemory",
                                                  Code::TABLE_VALUE_INT64_ARRAY_FOR_MEMORY);
  DeclareUnit<CUTableValue<double>>("CUTableValueDouble", Code::TABLE_VALUE_DOUBLE);
  DeclareUnit<CUTableValue<double>>("CUTableValueDoubleForMemory", Code::TABLE_VALUE_DOUBLE_FOR_MEMORY);
  DeclareUnit<CUTableValue<std::vector<double>>>("CUTableValueDoubleArray", Code::TABLE_VALUE_DOUBLE_ARRAY);
  DeclareUnit<CUTableValue<std::vector<double>>>("CUTableValueDoubleArrayForMemory",
                                                 Code::TABLE_VALUE_DOUBLE_ARRAY_FOR_MEMORY);
  DeclareUnit<CUTableValue<std::string>>("CUTableValueString", Code::TABLE_VALUE_STRING);
  DeclareUnit<CUTableValue<std::string>>("CUTableValueStringForMemory", Code::TABLE_VALUE_STRING_FOR_MEMORY);
  DeclareUnit<CUTableValue<std::vector<std::string>>>("CUTableValueStringArray", Code::TABLE_VALUE_STRING_ARRAY);
  DeclareUnit<CUTableValue<std::vector<std::string>>>("CUTableValueStringArrayForMemory",
                                                      Code::TABLE_VALUE_STRING_ARRAY_FOR_MEMORY);
}

}  // namespace
}  // namespace tarnwick
