// Units that keep a map with integer keys in a property.
#include "tarnwick/compute_unit/base/family_unit.h"
#include "tarnwick/compute_unit/base/package_unit.h"

namespace tarnwick {
namespace {

template <class T>
using MapOf = Dictionary<int64_t, Scalar<T>>;

struct Overwrite {
  template <class T>
  T operator()(const T& old, const T& value) const {
    return value;
  }
};

/// Combines one entry, or each entry of a map, with what its key holds. Without entries it creates nothing.
template <class T, class Combine = Overwrite>
struct EditMap : FamilyUnit {
  using FamilyUnit::FamilyUnit;
  using Entries = OrderedMap<int64_t, T>;

  Status Run(ComputeUnitParam& param) override {
    const Entries entries = HasSlot(role::MAP)
                                ? Read<Entries>(param, role::MAP)
                                : Entries{{Read<int64_t>(param, role::KEY), Read<T>(param, role::VALUE)}};
    if (entries.Empty()) return Success;
    const Ref<MapOf<T>> map = param.GetOrCreateDynamicProperty<MapOf<T>>(m_Target);
    for (const auto& [key, value] : entries) map->SetItem(key, Combine()(ValueOf(map->GetItem(key)), value));
    return Success;
  }
};

/// A missing key leaves the output as it is.
template <class T>
struct ExtractFromMap : FamilyUnit {
  using FamilyUnit::FamilyUnit;

  Status Run(ComputeUnitParam& param) override {
    const auto element = param.GetOrCreateDynamicProperty<MapOf<T>>(m_Target)->GetItem(Read<int64_t>(param, role::KEY));
    if (element) param.SetMemory(OutputSlot(role::VALUE), element->Value());
    return Success;
  }
};

/// For lists too. A missing one stays missing.
template <class Collection>
struct ClearCollection : FamilyUnit {
  using FamilyUnit::FamilyUnit;

  Status Run(ComputeUnitParam& param) override {
    if (Ref<Collection> collection = param.GetDynamicProperty<Collection>(m_Target)) collection->Clear();
    return Success;
  }
};

ON_LOAD(MapValueUnits) {
  using Code = ComputeUnitCode;
  using Target = DynamicPropertyCode;

  DeclareOn<EditMap<bool>>(Target::INTEGER_BOOL_MAP, "CUHandleValueIntBoolMapSetting",
                           Code::HANDLE_VALUE_INT_BOOL_MAP_SETTING);
  DeclareOn<EditMap<bool>>(Target::INTEGER_BOOL_MAP, "CUHandleValueIntBoolMapSettingForMemory",
                           Code::HANDLE_VALUE_INT_BOOL_MAP_SETTING_FOR_MEMORY);
  DeclareOn<EditMap<bool>>(Target::INTEGER_BOOL_MAP, "CUHandleValueIntBoolMapSettingByMapForMemory",
                           Code::HANDLE_VALUE_INT_BOOL_MAP_SETTING_BY_MAP_FOR_MEMORY);
  DeclareOn<ExtractFromMap<bool>>(Target::INTEGER_BOOL_MAP, "CUHandleValueIntBoolMapExtract",
                                  Code::HANDLE_VALUE_INT_BOOL_MAP_EXTRACT);
  DeclareOn<ClearCollection<MapOf<bool>>>(Target::INTEGER_BOOL_MAP, "CUHandleValueIntBoolMapClear",
                                          Code::HANDLE_VALUE_INT_BOOL_MAP_CLEAR);

  DeclareOn<EditMap<double>>(Target::INTEGER_DOUBLE_MAP, "CUHandleValueIntDoubleMapSetting",
                             Code::HANDLE_VALUE_INT_DOUBLE_MAP_SETTING);
  DeclareOn<EditMap<double>>(Target::INTEGER_DOUBLE_MAP, "CUHandleValueIntDoubleMapSettingForMemory",
                             Code::HANDLE_VALUE_INT_DOUBLE_MAP_SETTING_FOR_MEMORY);
  DeclareOn<EditMap<double>>(Target::INTEGER_DOUBLE_MAP, "CUHandleValueIntDoubleMapSettingByMapForMemory",
                             Code::HANDLE_VALUE_INT_DOUBLE_MAP_SETTING_BY_MAP_FOR_MEMORY);
  DeclareOn<ExtractFromMap<double>>(Target::INTEGER_DOUBLE_MAP, "CUHandleValueIntDoubleMapExtract",
                                    Code::HANDLE_VALUE_INT_DOUBLE_MAP_EXTRACT);
  DeclareOn<ClearCollection<MapOf<double>>>(Target::INTEGER_DOUBLE_MAP, "CUHandleValueIntDoubleMapClear",
                                            Code::HANDLE_VALUE_INT_DOUBLE_MAP_CLEAR);

  DeclareOn<EditMap<int64_t>>(Target::INTEGER_INTEGER_MAP, "CUHandleValueIntIntMapSetting",
                              Code::HANDLE_VALUE_INT_INT_MAP_SETTING);
  DeclareOn<EditMap<int64_t>>(Target::INTEGER_INTEGER_MAP, "CUHandleValueIntIntMapSettingForMemory",
                              Code::HANDLE_VALUE_INT_INT_MAP_SETTING_FOR_MEMORY);
  DeclareOn<EditMap<int64_t>>(Target::INTEGER_INTEGER_MAP, "CUHandleValueIntIntMapSettingByMapForMemory",
                              Code::HANDLE_VALUE_INT_INT_MAP_SETTING_BY_MAP_FOR_MEMORY);
  DeclareOn<ExtractFromMap<int64_t>>(Target::INTEGER_INTEGER_MAP, "CUHandleValueIntIntMapExtract",
                                     Code::HANDLE_VALUE_INT_INT_MAP_EXTRACT);
  DeclareOn<ClearCollection<MapOf<int64_t>>>(Target::INTEGER_INTEGER_MAP, "CUHandleValueIntIntMapClear",
                                             Code::HANDLE_VALUE_INT_INT_MAP_CLEAR);
  DeclareOn<EditMap<int64_t, std::plus<>>>(Target::INTEGER_INTEGER_MAP, "CUHandleValueIntIntMapAddForMemory",
                                           Code::HANDLE_VALUE_INT_INT_MAP_ADD_FOR_MEMORY);
  DeclareOn<EditMap<int64_t, std::minus<>>>(Target::INTEGER_INTEGER_MAP, "CUHandleValueIntIntMapDeductForMemory",
                                            Code::HANDLE_VALUE_INT_INT_MAP_DEDUCT_FOR_MEMORY);
  DeclareOn<EditMap<int64_t, std::plus<>>>(Target::INTEGER_INTEGER_MAP, "CUHandleValueIntIntMapAddByMapForMemory",
                                           Code::HANDLE_VALUE_INT_INT_MAP_ADD_BY_MAP_FOR_MEMORY);
  DeclareOn<EditMap<int64_t, std::minus<>>>(Target::INTEGER_INTEGER_MAP, "CUHandleValueIntIntMapDeductByMapForMemory",
                                            Code::HANDLE_VALUE_INT_INT_MAP_DEDUCT_BY_MAP_FOR_MEMORY);

  DeclareOn<EditMap<std::string>>(Target::INTEGER_STRING_MAP, "CUHandleValueIntStringMapSetting",
                                  Code::HANDLE_VALUE_INT_STRING_MAP_SETTING);
  DeclareOn<EditMap<std::string>>(Target::INTEGER_STRING_MAP, "CUHandleValueIntStringMapSettingForMemory",
                                  Code::HANDLE_VALUE_INT_STRING_MAP_SETTING_FOR_MEMORY);
  DeclareOn<EditMap<std::string>>(Target::INTEGER_STRING_MAP, "CUHandleValueIntStringMapSettingByMapForMemory",
                                  Code::HANDLE_VALUE_INT_STRING_MAP_SETTING_BY_MAP_FOR_MEMORY);
  DeclareOn<ExtractFromMap<std::string>>(Target::INTEGER_STRING_MAP, "CUHandleValueIntStringMapExtract",
                                         Code::HANDLE_VALUE_INT_STRING_MAP_EXTRACT);
  DeclareOn<ClearCollection<MapOf<std::string>>>(Target::INTEGER_STRING_MAP, "CUHandleValueIntStringMapClear",
                                                 Code::HANDLE_VALUE_INT_STRING_MAP_CLEAR);

  DeclareOn<ClearCollection<List<Boolean>>>(Target::BOOL_ARRAY, "CUHandleValueBoolListClear",
                                            Code::HANDLE_VALUE_BOOL_LIST_CLEAR);
  DeclareOn<ClearCollection<List<Double>>>(Target::DOUBLE_ARRAY, "CUHandleValueDoubleListClear",
                                           Code::HANDLE_VALUE_DOUBLE_LIST_CLEAR);
  DeclareOn<ClearCollection<List<Int64>>>(Target::INT64_ARRAY, "CUHandleValueIntListClear",
                                          Code::HANDLE_VALUE_INT_LIST_CLEAR);
  DeclareOn<ClearCollection<List<String>>>(Target::STRING_ARRAY, "CUHandleValueStringListClear",
                                           Code::HANDLE_VALUE_STRING_LIST_CLEAR);
}

}  // namespace
}  // namespace tarnwick
