// Providers of a container's own live numbers. They have no value until it is unlocked.
#include "binding/base/data_provider_of.h"
#include "binding/base/source_type.h"
#include "orvanta/resource/resource_manager.h"

namespace binding {

class ContainerNumber : public DataProviderOf<Int64> {
  REFLECTED(ContainerNumber);

 protected:
  virtual Ref<Int64> Find() const = 0;

  static Ref<Int64> CapacityOf(Tid containerTid) {
    const Ptr<ResourceManager> inventory = ResourceManager::Instance();
    const bool exists = inventory->GetResourceContainer(containerTid) || inventory->GetCurrency(containerTid);
    return exists ? inventory->GetCapacity(containerTid) : nullptr;
  }

 private:
  Ref<Object> Initialize() override {
    WatchInputs();
    RegisterChangeEvent(ResourceManager::Instance()->GetAllResourceContainers());
    RegisterChangeEvent(ResourceManager::Instance()->GetAllCurrencyContainers());
    return Find();
  }

  void OnValueChange() override {
    if (!Same(Find(), Result())) ReDoInitialize();
  }
};

class DPResourceContainerCapacity : public WithSourceType<ContainerNumber, Int64> {
  REFLECTED(DPResourceContainerCapacity);

  Input<Int64> dataProvider;

  Ref<Int64> Find() const override { return CapacityOf(*dataProvider); }
};
DESCRIBE(DPResourceContainerCapacity, "Tarnwick.DataProvider")
    .Menu("数据提供器/ 资源容器容量-按动态容器")
    .Relied(FIELD(dataProvider), "源数据提供器", DataProviderBySourceDataTypeAttribute{});

class DPResourceContainerCapacityByCustom : public ContainerNumber {
  REFLECTED(DPResourceContainerCapacityByCustom);

  Tid containerTid = 0;

  Ref<Int64> Find() const override { return CapacityOf(containerTid); }
};
DESCRIBE(DPResourceContainerCapacityByCustom, "Tarnwick.DataProvider")
    .Menu("数据提供器/ 资源容器容量-按容器")
    .Field(FIELD(containerTid), "资源容器类型", ResourceContainerTidAttribute{}, RowOf{"ResourceContainerTable"});

class DPResourceCurrencyCount : public ContainerNumber {
  REFLECTED(DPResourceCurrencyCount);

  Tid containerTid = 0;

  Ref<Int64> Find() const override { return ResourceManager::Instance()->GetCurrency(containerTid); }
};
DESCRIBE(DPResourceCurrencyCount, "Tarnwick.DataProvider")
    .Menu("数据提供器/ 资源数量-货币")
    .Field(FIELD(containerTid), "货币容器类型", CurrencyContainerTidAttribute{}, RowOf{"ResourceContainerTable"});

}  // namespace binding
