// Units that keep a map with integer keys in a property.
#include "tarnwick/compute_unit/base/family_unit.h"
#include "tarnwick/compute_unit/base/package_unit.h"
#include "tarnwick/compute_unit/base/value_arithmetic.h"

namespace tarnwick {
namespace {

template <class T>
using MapOf = Dictionary<int64_t, Scalar<T>>;

// Has the call shape of Plus and Minus, which lets EditMap serve for setting as well as for
// arithmetic. The old value is ignored.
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
    // The step's slots decide the form: with a MAP slot all its entries are applied, otherwise KEY
    // and VALUE make up one entry. Only the MAP form can therefore turn out empty.
    const Entries entries = HasSlot(role::MAP)
                                ? Read<Entries>(param, role::MAP)
                                : Entries{{Read<int64_t>(param, role::KEY), Read<T>(param, role::VALUE)}};
    if (entries.Empty()) return Success;
    const Ref<MapOf<T>> map = param.GetOrCreateDynamicProperty<MapOf<T>>(m_Target);
    // A key that the map lacks counts as 0, false or empty. Under Plus, {7: 10} with the entries
    // {7: 5, 9: 2} becomes {7: 15, 9: 2}. Amounts are not filtered as in ChangeNumber, so zero and
    // negative ones are applied too, and keys that are not among the entries stay as they are.
    for (const auto& [key, value] : entries) map->SetItem(key, Combine()(ValueOf(map->GetItem(key)), value));
    return Success;
  }
};

/// A missing key leaves the output as it is.
template <class T>
struct ExtractFromMap : FamilyUnit {
  using FamilyUnit::FamilyUnit;

  Status Run(ComputeUnitParam& param) override {
    // Reading creates an empty map when the property is missing.
    const auto element = param.GetOrCreateDynamicProperty<MapOf<T>>(m_Target)->GetItem(Read<int64_t>(param, role::KEY));
    // VALUE is written only for a key that is found, so a later step may still see what was there
    // before. This differs from ExtractFromList, which writes a default.
    if (element) param.SetMemory(role::VALUE, element->Value());
    return Success;
  }
};

/// For lists too. A missing one stays missing.
template <class Collection>
struct ClearCollection : FamilyUnit {
  using FamilyUnit::FamilyUnit;

  Status Run(ComputeUnitParam& param) override {
    // The property itself stays, as an empty collection; it is not deleted.
    if (Ref<Collection> collection = param.GetDynamicProperty<Collection>(m_Target)) collection->Clear();
    return Success;
  }
};

/// "CUHandleValueIntBoolMapSetting" is HANDLE_VALUE_INT_BOOL_MAP_SETTING, on `target`.
template <class Unit>
void DeclareMapMember(Tid target, const std::string& name) {
  // Unlike the list units, these are declared without first asking whether the schema has the
  // name, so each name built here is expected to have a code.
  DeclareOn<Unit>(ComputeUnitCode::Numbers(), target, name, false);
}

template <class T>
void DeclareMap(Tid target, std::string_view type) {
  // One unit type serves all three: EditMap tells the ByMap form from the others by its MAP slot.
  for (const std::string_view set : {"Setting", "SettingForMemory", "SettingByMapForMemory"})
    DeclareMapMember<EditMap<T>>(target, Format("CUHandleValueInt{0}Map{1}", type, set));
  DeclareMapMember<ExtractFromMap<T>>(target, Format("CUHandleValueInt{0}MapExtract", type));
  DeclareMapMember<ClearCollection<MapOf<T>>>(target, Format("CUHandleValueInt{0}MapClear", type));
}

ON_LOAD(MapValueUnits) {
  using Target = DynamicPropertyCode;

  DeclareMap<bool>(Target::INTEGER_BOOL_MAP, "Bool");
  DeclareMap<double>(Target::INTEGER_DOUBLE_MAP, "Double");
  DeclareMap<int64_t>(Target::INTEGER_INTEGER_MAP, "Int");
  DeclareMap<std::string>(Target::INTEGER_STRING_MAP, "String");
  // Arithmetic is declared for the integer map alone, and only with input from memory. The two
  // rounds give "AddForMemory" and "AddByMapForMemory", and the same for Deduct.
  for (const std::string_view by : {"", "ByMap"}) {
    DeclareMapMember<EditMap<int64_t, Plus>>(Target::INTEGER_INTEGER_MAP,
                                             Format("CUHandleValueIntIntMapAdd{0}ForMemory", by));
    DeclareMapMember<EditMap<int64_t, Minus>>(Target::INTEGER_INTEGER_MAP,
                                              Format("CUHandleValueIntIntMapDeduct{0}ForMemory", by));
  }

  // The lists' own family is in list_values.cpp; clearing one is clearing a collection.
  DeclareMapMember<ClearCollection<List<Boolean>>>(Target::BOOL_ARRAY, "CUHandleValueBoolListClear");
  DeclareMapMember<ClearCollection<List<Double>>>(Target::DOUBLE_ARRAY, "CUHandleValueDoubleListClear");
  DeclareMapMember<ClearCollection<List<Int64>>>(Target::INT64_ARRAY, "CUHandleValueIntListClear");
  DeclareMapMember<ClearCollection<List<String>>>(Target::STRING_ARRAY, "CUHandleValueStringListClear");
}

}  // namespace
}  // namespace tarnwick
