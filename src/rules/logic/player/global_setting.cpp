#include "rules/logic/player/global_setting.h"

#include "base/text/text.h"
#include "rules/logic/base/game_unit.h"
#include "rules/logic/general/global_variables.h"
#include "rules/structure/records/orders.h"
#include "rules/table/entities.schema.h"
#include "rules/table/settings.schema.h"

namespace rules::logic {
namespace {

using SettingFlow = EntityFlowCodeCode;
using SettingUnit = ComputeUnitCode;

constexpr GlobalSetting kGlobalSettings[] = {
    {&TypeOf<Boolean>, SettingFlow::GLOBAL_SETTING_BOOL, SettingUnit::F_GLOBAL_SETTING_FOR_BOOL,
     "CUFGlobalSettingForBool"},
    {&TypeOf<Int64>, SettingFlow::GLOBAL_SETTING_INT64, SettingUnit::F_GLOBAL_SETTING_FOR_INT64,
     "CUFGlobalSettingForInt64"},
    {&TypeOf<Double>, SettingFlow::GLOBAL_SETTING_FLOAT, SettingUnit::F_GLOBAL_SETTING_FOR_DOUBLE,
     "CUFGlobalSettingForDouble"},
    {&TypeOf<String>, SettingFlow::GLOBAL_SETTING_STRING, SettingUnit::F_GLOBAL_SETTING_FOR_STRING,
     "CUFGlobalSettingForString"},
    {&TypeOf<List<Boolean>>, SettingFlow::GLOBAL_SETTING_BOOL_ARRAY, SettingUnit::F_GLOBAL_SETTING_FOR_BOOL_ARRAY,
     "CUFGlobalSettingForBoolArray"},
    {&TypeOf<List<Int64>>, SettingFlow::GLOBAL_SETTING_INT64_ARRAY, SettingUnit::F_GLOBAL_SETTING_FOR_INT64_ARRAY,
     "CUFGlobalSettingForInt64Array"},
    {&TypeOf<List<Double>>, SettingFlow::GLOBAL_SETTING_FLOAT_ARRAY, SettingUnit::F_GLOBAL_SETTING_FOR_DOUBLE_ARRAY,
     "CUFGlobalSettingForDoubleArray"},
    {&TypeOf<Dictionary<int64_t, Boolean>>, SettingFlow::GLOBAL_SETTING_BOOL_MAP,
     SettingUnit::F_GLOBAL_SETTING_FOR_INT64_BOOL_MAP, "CUFGlobalSettingForInt64BoolMap"},
    {&TypeOf<Dictionary<int64_t, Int64>>, SettingFlow::GLOBAL_SETTING_INT64_MAP,
     SettingUnit::F_GLOBAL_SETTING_FOR_INT64_INT64_MAP, "CUFGlobalSettingForInt64Int64Map"},
    {&TypeOf<Dictionary<int64_t, Double>>, SettingFlow::GLOBAL_SETTING_FLOAT_MAP,
     SettingUnit::F_GLOBAL_SETTING_FOR_INT64_DOUBLE_MAP, "CUFGlobalSettingForInt64DoubleMap"},
    {&TypeOf<List<DSSellTaskline>>, SettingFlow::GLOBAL_SETTING_SELL_LINE_LIST,
     SettingUnit::F_GLOBAL_SETTING_FOR_SELL_LINE_LIST, "CUFGlobalSettingForSellLineList"},
};

/// Nothing for a value whose length has no limit.
std::optional<int> LimitedLength(Ptr<Object> value) {
  if (const auto text = As<String>(value)) return Utf16Length(text->Value());
  if (!Is<ICollection>(value) || Is<List<DSSellTaskline>>(value)) return std::nullopt;
  return Cast<ICollection>(value)->Count();
}

/// Keeps its client parameter as the server's copy of a variable.
class StoreGlobalSetting : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    const Ref<Object> value = param.DecodeRequestParam();
    const GlobalSetting* setting = value ? GlobalSetting::Of(*value) : nullptr;
    const auto id = Read<int64_t>(param, role::VARIABLE_ID);
    if (!setting || setting->unitTid != ComputeUnitTid() || !GlobalVariables::Get(id)) return Fail();
    // The table's keys are the ids with their highest bit inverted.
    const std::optional<int> length = LimitedLength(value);
    if (length && *length > RequireRow<GlobalVariableTable>(id ^ std::numeric_limits<int64_t>::min()).length) {
      return Fail();
    }

    const auto settings =
        param.GetOrCreateDynamicProperty<Dictionary<int64_t, Object>>(DynamicPropertyCode::F_GLOBAL_SETTING_MAP);
    const Ref<Object> stored = settings->GetItem(id);
    if (stored && &stored->GetTypeInfo() != &value->GetTypeInfo()) settings->DelItem(id);
    settings->SetItem(id, value);
    return Success;
  }
};

ON_LOAD(GlobalSettingUnits) {
  for (const GlobalSetting& setting : kGlobalSettings) {
    DeclareUnit<StoreGlobalSetting>(setting.unitName, setting.unitTid)
        .Uses({DynamicPropertyCode::F_GLOBAL_SETTING_MAP})
        .TakesRequestParam();
  }
}

}  // namespace

const GlobalSetting* GlobalSetting::Of(const Object& value) {
  for (const GlobalSetting& setting : kGlobalSettings) {
    if (&setting.valueClass() == &value.GetTypeInfo()) return &setting;
  }
  return nullptr;
}

}  // namespace rules::logic
