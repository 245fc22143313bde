#include "binding/provider/entity/main_keys.h"
#include "tarnwick/runtime/tarnwick_utility.h"

namespace binding {

/// A configured value of the entity's variant, as its buffs rewrite it; empty when there is none.
template <class T>
class StaticPropertyReader : public ComputedProvider<T, VariantReader> {
  REFLECTED(StaticPropertyReader);
  static void Describe(DescriptionOf<Self> type) {
    type.Field(FIELD(propertyTid), StaticPropertyTidAttribute{"entity", "entityLevel"});
  }

  int64_t propertyTid = 0;

 protected:
  std::vector<std::string> GetStaticValue() {
    const Ref<Entity> target = this->TargetEntity();
    if (!target) return {};
    this->Track(target->BuffList());
    this->Track(target->DynamicPropertyMap());
    for (const auto& [id, mainKey] : MainKeysOf(*target)) this->Track(mainKey);

    const auto row = EntityTable::Get(target->Tid());
    if (!row) return {};
    const auto variants = TarnwickUtility::GroupAt(row->entities, target->Index());
    const auto variant = TarnwickUtility::SelectEntity(variants, this->ChoosingProperties(*target));
    if (!variant) return {};
    return TarnwickUtility::GetStaticValue(variant, target->Uid(), propertyTid).value_or(std::vector<std::string>());
  }
};

class DPStaticProperty : public StaticPropertyReader<String> {
  REFLECTED(DPStaticProperty);

  std::string Compute() override {
    const std::vector<std::string> texts = GetStaticValue();
    return texts.empty() ? "" : texts.front();
  }
};
DESCRIBE(DPStaticProperty, "Tarnwick.DataProvider");

class DPStaticPropertyToArray : public StaticPropertyReader<List<String>> {
  REFLECTED(DPStaticPropertyToArray);

  std::vector<std::string> Compute() override { return GetStaticValue(); }
};
DESCRIBE(DPStaticPropertyToArray, "Tarnwick.DataProvider");

ON_LOAD(StaticProperties) {
  DescribeMainKeyForms<DPStaticProperty>(
      {"Tarnwick.DataProvider.DPStaticPropertyForAny", "Tarnwick.DataProvider.DPStaticPropertyForCustomAny",
       "Tarnwick.DataProvider.DPStaticPropertyForOffset", "Tarnwick.DataProvider.DPStaticPropertyForCustomOffset"});
  DescribeMainKeyForms<DPStaticPropertyToArray>({"Tarnwick.DataProvider.DPStaticPropertyToArrayForAny",
                                                 "Tarnwick.DataProvider.DPStaticPropertyToArrayForCustomAny",
                                                 "Tarnwick.DataProvider.DPStaticPropertyToArrayForOffset",
                                                 "Tarnwick.DataProvider.DPStaticPropertyToArrayForCustomOffset"});
}

}  // namespace binding
