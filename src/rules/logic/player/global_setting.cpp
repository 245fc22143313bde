/*
 * Values that a client sends are kept here in one map, keyed by the id of their variable. A table
 * ties each class of value to a flow and a unit, and at load one unit is declared for each row,
 * all of them running the same code. A run decodes the value, finds its row through
 * GlobalSetting::Of, checks unit, id and length, and only then writes. Lists and maps of simple
 * values are updated inside the stored object; the rest are set as a whole.
 */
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

// A class of value without a row here is rejected by Run. The first column holds functions, not
// type infos, so that the table can be constant and the type is asked for only when Of compares.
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
  // Text is measured in UTF-16 units, so a character outside the basic plane, such as most emoji,
  // counts as 2.
  if (const auto text = As<String>(value)) return Utf16Length(text->Value());
  // Single numbers and booleans have no length. Lists of sell lines do have a count, but are
  // exempt from the limit.
  if (!Is<ICollection>(value) || Is<List<DSSellTaskline>>(value)) return std::nullopt;
  return Cast<ICollection>(value)->Count();
}

/// Keeps its client parameter as the server's copy of a variable.
class StoreGlobalSetting : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    const Ref<Object> value = param.DecodeRequestParam();
    const GlobalSetting* setting = value ? GlobalSetting::Of(*value) : nullptr;
    const auto id = Read<int64_t>(param, role::VARIABLE_ID);
    // All the units share this class, so the value's row must name the unit that is running: a
    // Double sent to the unit for Int64 fails.
    if (!setting || setting->unitTid != ComputeUnitTid() || !GlobalVariables::Get(id)) return Fail();
    // The table's keys are the ids with their highest bit inverted.
    const std::optional<int> length = LimitedLength(value);
    // A length equal to the limit passes. The exclusive or flips only the highest bit, so id 5
    // finds the row whose key is the lowest int64 plus 5.
    if (length && *length > RequireRow<GlobalVariableTable>(id ^ std::numeric_limits<int64_t>::min()).length) {
      return Fail();
    }

    const auto settings =
        param.GetOrCreateDynamicProperty<Dictionary<int64_t, Object>>(DynamicPropertyCode::F_GLOBAL_SETTING_MAP);
    // Each helper returns false at once for a value that is not its own type, so at most one of
    // them writes. Single values, strings and lists of sell lines match none and fall through to
    // SetItem.
    if (Refill<Boolean>(*settings, id, value) || Refill<Int64>(*settings, id, value) ||
        Refill<Double>(*settings, id, value) || Merge<Boolean>(*settings, id, value) ||
        Merge<Int64>(*settings, id, value) || Merge<Double>(*settings, id, value)) {
      return Success;
    }
    // A first setting stores the client's object; a later one copies its value into it, in its place.
    settings->SetItem(id, value);
    return Success;
  }

  /// The stored list keeps its identity, and its elements up to the new length keep theirs.
  template <class T>
  static bool Refill(Dictionary<int64_t, Object>& settings, int64_t id, Ptr<Object> value) {
    const Ptr<List<T>> given = As<List<T>>(value);
    if (!given) return false;
    Ref<List<T>> list = As<List<T>>(settings.GetItem(id));
    if (!list) {
      list = List<T>::New();
      // The old entry has to go first, since setting a key that is present would copy into the
      // stored object instead of putting the new list in its place.
      settings.DelItem(id);
      settings.SetItem(id, list);
    }
    while (list->Count() > given->Count()) list->DelItem(list->Count() - 1);
    // By now the stored list is no longer than the given one: with 5 stored and 3 given, indexes 4
    // and 3 are gone and 0 to 2 take the new values.
    for (int index = 0; index < given->Count(); ++index) list->SetItem(index, given->GetItem(index)->Value());
    return true;
  }

  /// The stored map keeps its identity; a new key takes the client's element, a present one its value in place.
  template <class T>
  static bool Merge(Dictionary<int64_t, Object>& settings, int64_t id, Ptr<Object> value) {
    const Ptr<Dictionary<int64_t, T>> given = As<Dictionary<int64_t, T>>(value);
    if (!given) return false;
    Ref<Dictionary<int64_t, T>> map = As<Dictionary<int64_t, T>>(settings.GetItem(id));
    if (!map) {
      map = Dictionary<int64_t, T>::New();
      // As in Refill, a leftover entry is removed so that the new map itself is stored.
      settings.DelItem(id);
      settings.SetItem(id, map);
    }
    // Keys that the client no longer sends are dropped. Stored keys 1 and 2 against given keys 2
    // and 3 lose 1, update 2 and gain 3.
    for (const int64_t key : map->Keys()) {
      if (!given->ContainsKey(key)) map->DelItem(key);
    }
    for (const auto& [key, element] : *given) map->SetItem(key, element);
    return true;
  }
};

// Each row becomes a unit with its own name and tid, and that tid is what Run later compares with
// the row of the value.
ON_LOAD(GlobalSettingUnits) {
  for (const GlobalSetting& setting : kGlobalSettings) {
    DeclareUnit<StoreGlobalSetting>(setting.unitName, setting.unitTid)
        .Uses({DynamicPropertyCode::F_GLOBAL_SETTING_MAP})
        .TakesRequestParam();
  }
}

}  // namespace

// Matches the exact class by the address of its type info, so a list of Int64 and a list of Double
// find different rows. Gives null for a class that is not in the table.
const GlobalSetting* GlobalSetting::Of(const Object& value) {
  for (const GlobalSetting& setting : kGlobalSettings) {
    if (&setting.valueClass() == &value.GetTypeInfo()) return &setting;
  }
  return nullptr;
}

}  // namespace rules::logic
