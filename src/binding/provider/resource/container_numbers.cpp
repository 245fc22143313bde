// Providers of a container's own live numbers. They have no value until it is unlocked.
#include "binding/base/data_provider_of.h"
#include "binding/base/source_type.h"
#include "orvanta/resource/resource_manager.h"

namespace binding {

class ContainerNumber : public DataProviderOf<Int64> {
  REFLECTED(ContainerNumber);

 protected:
  virtual Tid ContainerTid() const = 0;
  /// The map that holds the container once it is unlocked.
  virtual Ptr<Object> ContainerMap() const = 0;
  /// None while the container is not in that map.
  virtual Ref<Int64> Find() const = 0;

  static bool IsCurrencyContainer(Tid containerTid) {
    const auto rules = ResourceManager::ExternalAction();
    return rules && rules->IsCurrencyContainer(containerTid);
  }

 private:
  Ref<Object> Initialize() override {
    WatchInputs();
    Ref<Int64> number = Find();
    // Only until it is there: the number is live from then on. A watch from an attempt without a value outlives it.
    if (number) {
      UnRegisterCollectionEvent(ContainerMap());
    } else {
      RegisterCollectionEvent(ContainerMap());
    }
    return number;
  }

  void OnValueChange() override { ReDoInitialize(); }
  void OnEachItemAdd(const ItemEvent& item) override { OnContainer(item); }
  void OnEachItemDeleted(const ItemEvent& item) override { OnContainer(item); }
  void OnContainer(const ItemEvent& item) {
    if (item.key.Is<int64_t>() && item.key.int64Value() == ContainerTid()) ReDoInitialize();
  }
};

/// A container's capacity, from the map of its kind.
class ContainerCapacity : public ContainerNumber {
  REFLECTED(ContainerCapacity);

 protected:
  Ptr<Object> ContainerMap() const override {
    const Ptr<ResourceManager> inventory = ResourceManager::Instance();
    if (IsCurrencyContainer(ContainerTid())) return inventory->GetAllCurrencyContainers();
    return inventory->GetAllResourceContainers();
  }
  Ref<Int64> Find() const override {
    const Ptr<ResourceManager> inventory = ResourceManager::Instance();
    const bool unlocked = IsCurrencyContainer(ContainerTid())
                              ? static_cast<bool>(inventory->GetAllCurrencyContainers()->GetItem(ContainerTid()))
                              : static_cast<bool>(inventory->GetResourceContainer(ContainerTid()));
    return unlocked ? inventory->GetCapacity(ContainerTid()) : nullptr;
  }
};

class DPResourceContainerCapacity : public WithSourceType<ContainerCapacity, Int64> {
  REFLECTED(DPResourceContainerCapacity);

  Input<Int64> dataProvider;

  Tid ContainerTid() const override { return *dataProvider; }
};
DESCRIBE(DPResourceContainerCapacity, "Tarnwick.DataProvider")
    .Menu("数据提供器/ 资源容器容量-按动态容器")
    .Relied(FIELD(dataProvider), "源数据提供器", DataProviderBySourceDataTypeAttribute{});

class DPResourceContainerCapacityByCustom : public ContainerCapacity {
  REFLECTED(DPResourceContainerCapacityByCustom);

  Tid containerTid = 0;

  Tid ContainerTid() const override { return containerTid; }
};
DESCRIBE(DPResourceContainerCapacityByCustom, "Tarnwick.DataProvider")
    .Menu("数据提供器/ 资源容器容量-按容器")
    .Field(FIELD(containerTid), "资源容器类型", ResourceContainerTidAttribute{}, RowOf{"ResourceContainerTable"});

class DPResourceCurrencyCount : public ContainerNumber {
  REFLECTED(DPResourceCurrencyCount);

  Tid containerTid = 0;

  Tid ContainerTid() const override { return containerTid; }
  Ptr<Object> ContainerMap() const override { return ResourceManager::Instance()->GetAllCurrencyContainers(); }
  Ref<Int64> Find() const override { return ResourceManager::Instance()->GetCurrency(containerTid); }
};
DESCRIBE(DPResourceCurrencyCount, "Tarnwick.DataProvider")
    .Menu("数据提供器/ 资源数量-货币")
    .Field(FIELD(containerTid), "货币容器类型", CurrencyContainerTidAttribute{}, RowOf{"ResourceContainerTable"});

}  // namespace binding
