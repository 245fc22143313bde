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
  /// The property of the provided entity, or nothing without one.
  std::vector<std::string> GetStaticValue() {
    const Ref<Entity> target = this->TargetEntity();
    return target ? GetStaticValue(*target) : std::vector<std::string>();
  }

  std::vector<std::string> GetStaticValue(const Entity& entityObject) {
    // The entity stays the same for the provider's life; its buffs and properties are heard one by one.
    this->RegisterCollectionEvent(entityObject.BuffList());
    this->RegisterCollectionEvent(entityObject.DynamicPropertyMap());
    for (const auto& [id, mainKey] : MainKeysOf(entityObject)) this->Track(mainKey);

    const auto row = EntityTable::Get(entityObject.Tid());
    if (!row) return {};
    const auto variants = TarnwickUtility::GroupAt(row->entities, entityObject.Index());
    const auto variant = TarnwickUtility::SelectEntity(variants, this->ChoosingProperties(entityObject));
    if (!variant) return {};
    return TarnwickUtility::GetStaticValue(variant, entityObject.Uid(), propertyTid)
        .value_or(std::vector<std::string>());
  }

 private:
  void OnItemAdd() override {}
  void OnItemDeleted() override {}
  void OnEachItemAdd(const ItemEvent& item) override { OnEntityItem(item); }
  void OnEachItemDeleted(const ItemEvent& item) override { OnEntityItem(item); }
  // Each buff that comes or goes computes again; of the properties, only a main key, which chooses the variant.
  void OnEntityItem(const ItemEvent& item) {
    const Ref<Entity> target = this->TargetEntity();
    if (target && Same(item.obj, target->DynamicPropertyMap())) {
      const auto row = item.key.Is<int64_t>() ? DynamicPropertyTable::Get(item.key.int64Value()) : nullptr;
      if (!row || !row->isMainKey) return;
    }
    this->Refresh();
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
