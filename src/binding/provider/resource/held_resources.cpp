// Providers of the stacks that the player holds. Most pair a selection of stacks with a way to present it.
//
// The inventory's events arrive some time after their commit, so a provider that initialised in between hears of
// changes that it has already seen. Every handler here is harmless then.
#include "binding/base/data_provider_of.h"
#include "binding/base/source_type.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"

namespace binding {

// The selections.

class StackSelection : public DataProvider {
  REFLECTED(StackSelection);

 protected:
  virtual Tid ContainerTid() const = 0;
  virtual bool Selects(const Resource& stack) const { return true; }

  static bool IsOfType(const Resource& stack, Tid type) {
    const auto rules = ResourceManager::ExternalAction();
    return rules && rules->IsResourceType(stack.Tid(), type);
  }

  bool Concerns(Tid containerTid, const Resource& stack) const {
    return containerTid == ContainerTid() && Selects(stack);
  }

  /// In the container's order.
  ResourceArray Selected() const {
    const Ref<ResourceContainer> container = ResourceManager::Instance()->GetResourceContainer(ContainerTid());
    ResourceArray stacks = container ? container->Resources()->Value() : ResourceArray();
    std::erase_if(stacks, [this](const Ref<Resource>& stack) { return !Selects(*stack); });
    return stacks;
  }
};

class InProvidedContainer : public WithSourceType<StackSelection, Int64> {
  REFLECTED(InProvidedContainer);

 protected:
  Input<Int64> dataProvider;

  Tid ContainerTid() const override { return *dataProvider; }
};
DESCRIBE(InProvidedContainer, "Tarnwick.DataProvider")
    .Relied(FIELD(dataProvider), "资源类型数据提供器", DataProviderBySourceDataTypeAttribute{});

/// Here `dataProvider` is the type.
class OfProvidedTypeInProvidedContainer : public InProvidedContainer {
  REFLECTED(OfProvidedTypeInProvidedContainer);

 protected:
  Input<Int64> containerDataProvider;

  Tid ContainerTid() const override { return *containerDataProvider; }
  bool Selects(const Resource& stack) const override { return IsOfType(stack, *dataProvider); }
};
DESCRIBE(OfProvidedTypeInProvidedContainer, "Tarnwick.DataProvider")
    .Relied(FIELD(containerDataProvider), "资源类型数据提供器", DataProviderBySourceDataTypeAttribute{});

class InContainer : public StackSelection {
  REFLECTED(InContainer);

 protected:
  Tid containerTid = 0;

  Tid ContainerTid() const override { return containerTid; }
};
DESCRIBE(InContainer, "Tarnwick.DataProvider")
    .Field(FIELD(containerTid), "资源容器类型", ResourceContainerTidAttribute{}, RowOf{"ResourceContainerTable"});

class OfType : public InContainer {
  REFLECTED(OfType);

 protected:
  Tid resourceType = 0;

  bool Selects(const Resource& stack) const override { return IsOfType(stack, resourceType); }
};
DESCRIBE(OfType, "Tarnwick.DataProvider").Field(FIELD(resourceType), "资源类型", ResourceTypeTidAttribute{});

class OfProvidedType : public WithSourceType<InContainer, Int64> {
  REFLECTED(OfProvidedType);

 protected:
  Input<Int64> dataProvider;

  bool Selects(const Resource& stack) const override { return IsOfType(stack, *dataProvider); }
};
DESCRIBE(OfProvidedType, "Tarnwick.DataProvider")
    .Relied(FIELD(dataProvider), "资源类型数据提供器", DataProviderBySourceDataTypeAttribute{});

class OfTid : public InContainer {
  REFLECTED(OfTid);

 protected:
  Tid resourceTid = 0;

  bool Selects(const Resource& stack) const override { return stack.Tid() == resourceTid; }
};
DESCRIBE(OfTid, "Tarnwick.DataProvider").Field(FIELD(resourceTid), "目标资源", ExcelTidAttribute{"资源表"});

class OfProvidedTid : public InContainer {
  REFLECTED(OfProvidedTid);

 protected:
  Input<Int64> dataProvider;

  bool Selects(const Resource& stack) const override { return stack.Tid() == *dataProvider; }
};
DESCRIBE(OfProvidedTid, "Tarnwick.DataProvider").Relied(FIELD(dataProvider), "目标资源");

// The presentations.

namespace {

/// Hears of the selected stacks' coming and going.
template <class T, class Selection>
class StackFollower : public DataProviderOf<T, Selection> {
  REFLECTED(StackFollower);

 protected:
  virtual Ref<T> MakeResult() = 0;
  virtual void OnResourceAdd(Ptr<Resource> stack) = 0;
  virtual void OnResourceDelete(Ptr<Resource> stack) = 0;

 private:
  Ref<Object> Initialize() override {
    this->WatchInputs();
    this->Listen(TaskHandleAutoComplete::ResourceAddEvent, [this](Tid containerTid, Ptr<Resource> stack) {
      if (this->Concerns(containerTid, *stack)) OnResourceAdd(stack);
    });
    this->Listen(TaskHandleAutoComplete::ResourceDeleteEvent, [this](Tid containerTid, Ptr<Resource> stack) {
      if (this->Concerns(containerTid, *stack)) OnResourceDelete(stack);
    });
    return MakeResult();
  }
};

template <class Selection>
class FirstStackOf : public StackFollower<Resource, Selection> {
  REFLECTED(FirstStackOf);

  Ref<Resource> MakeResult() override {
    const ResourceArray stacks = this->Selected();
    return stacks.empty() ? nullptr : stacks.front();
  }
  // Chosen again on each change, even when the first stays first: its readers rebuild.
  void OnValueChange() override { this->ReDoInitialize(); }
  void OnResourceAdd(Ptr<Resource>) override { this->ReDoInitialize(); }
  /// Unless the stack is still there: a container that is gone holds none.
  void OnResourceDelete(Ptr<Resource> stack) override {
    const ResourceArray stacks = this->Selected();
    if (std::ranges::none_of(stacks, [&](const Ref<Resource>& each) { return each->Uid() == stack->Uid(); })) {
      this->ReDoInitialize();
    }
  }
};

/// Arrivals go to the end of the list, wherever they are in the container.
template <class Selection>
class StackList : public StackFollower<List<Resource>, Selection> {
  REFLECTED(StackList);

  Ref<List<Resource>> MakeResult() override { return List<Resource>::New(this->Selected()); }
  /// Emptied and filled again in the container's order, so that its readers hear every stack leave and come back.
  void OnValueChange() override {
    this->Result()->Clear();
    for (const Ref<Resource>& stack : this->Selected()) this->Result()->AddItem(stack);
  }
  void OnResourceAdd(Ptr<Resource> stack) override {
    if (!this->Result()->Contains(stack)) this->Result()->AddItem(stack);
  }
  void OnResourceDelete(Ptr<Resource> stack) override { this->Result()->DelItem(this->Result()->GetItemIndex(stack)); }
};

/// The same for their uids. Another selection is written over it position by position.
template <class Selection>
class UidList : public StackFollower<List<Int64>, Selection> {
  REFLECTED(UidList);

  Ref<List<Int64>> MakeResult() override { return List<Int64>::New(Uids()); }
  void Dispose() override { DataProvider::RecycleElements(this->Result()); }

  void OnValueChange() override {
    const std::vector<Uid> uids = Uids();
    while (this->Result()->Count() > std::ssize(uids)) Remove(this->Result()->Count() - 1);
    this->Publish(uids);
  }
  void OnResourceAdd(Ptr<Resource> stack) override {
    // The event comes after the commit: a list read in between already holds the stack, which would show twice.
    if (IndexOf(*stack) < 0) this->Result()->AddItem(Int64::New(stack->Uid()));
  }
  void OnResourceDelete(Ptr<Resource> stack) override { Remove(IndexOf(*stack)); }

  std::vector<Uid> Uids() const {
    std::vector<Uid> uids;
    for (const Ref<Resource>& stack : this->Selected()) uids.push_back(stack->Uid());
    return uids;
  }
  int IndexOf(const Resource& stack) const { return this->Result()->GetItemIndexByValue(stack.Uid()); }
  void Remove(int index) { DataProvider::Recycle(this->Result()->DelItem(index)); }
};

template <class T>
void NameSelection(const std::string& name, std::string_view menu) {
  DescribeAs<T>("Tarnwick.DataProvider." + name).Menu(menu);
}

}  // namespace

ON_LOAD(StackSelections) {
  NameSelection<FirstStackOf<OfType>>("DPResourceByContainerAndCustomResourceType",
                                      "数据提供器/ 资源-按容器及类型（第一个）");
  NameSelection<FirstStackOf<OfProvidedType>>("DPResourceByContainerAndResourceType",
                                              "数据提供器/ 资源-按容器及动态类型（第一个）");

  NameSelection<StackList<OfTid>>("DPResources", "数据提供器/ 资源-按编号");
  NameSelection<StackList<OfProvidedTid>>("DPResourcesForDataProvider", "数据提供器/ 资源-按动态编号");
  NameSelection<StackList<InProvidedContainer>>("DPResourcesByContainer", "数据提供器/ 资源-按动态容器");
  NameSelection<StackList<OfProvidedTypeInProvidedContainer>>("DPResourcesByContainerAndResourceType",
                                                              "数据提供器/ 资源-按动态容器及动态类型");
  NameSelection<StackList<InContainer>>("DPResourcesByCustomContainer", "数据提供器/ 资源-按容器");
  NameSelection<StackList<OfType>>("DPResourcesByCustomContainerAndCustomResourceType",
                                   "数据提供器/ 资源-按容器及类型");
  NameSelection<StackList<OfProvidedType>>("DPResourcesByCustomContainerAndResourceType",
                                           "数据提供器/ 资源-按容器及动态类型");

  NameSelection<UidList<InProvidedContainer>>("DPResourceUidListByContainer", "数据提供器/ 资源唯一编号-按动态容器");
  NameSelection<UidList<OfProvidedTypeInProvidedContainer>>("DPResourceUidListByContainerAndResourceType",
                                                            "数据提供器/ 资源唯一编号-按动态容器及动态类型");
  NameSelection<UidList<InContainer>>("DPResourceUidListByCustomContainer", "数据提供器/ 资源唯一编号-按容器");
  NameSelection<UidList<OfType>>("DPResourceUidListByCustomContainerAndCustomResourceType",
                                 "数据提供器/ 资源唯一编号-按容器及类型");
  NameSelection<UidList<OfProvidedType>>("DPResourceUidListByCustomContainerAndResourceType",
                                         "数据提供器/ 资源唯一编号-按容器及动态类型");
}

/// How much of a resource the container holds; for a currency, how much the player has.
class DPResourceCountForDataProvider : public ComputedProvider<Int64, OfProvidedTid> {
  REFLECTED(DPResourceCountForDataProvider);

  // Another tid is another count, which its readers take afresh; the events bring the same count up to date.
  bool RebuildsOnChange() const override { return true; }

  void Subscribe() override {
    Listen(TaskHandleAutoComplete::ResourceCountChangedEvent, &Self::OnResourceChanged);
    Listen(TaskHandleAutoComplete::CurrencyCountChangedEvent, &Self::OnCurrencyChanged);
  }

  void OnResourceChanged(Tid container, Ptr<Resource> stack, int64_t, int64_t) {
    if (Concerns(container, *stack)) Refresh();
  }

  void OnCurrencyChanged(Tid currencyContainerTid, int64_t, int64_t) {
    const auto rules = ResourceManager::ExternalAction();
    if (rules && rules->GetResourceContainer(*dataProvider) == currencyContainerTid) Refresh();
  }

  int64_t Compute() override {
    const Ptr<ResourceManager> resources = ResourceManager::Instance();
    if (const Ref<Int64> currency = resources->GetCurrencyByTid(*dataProvider)) return currency->Value();
    const Tid containers[] = {ContainerTid()};
    return resources->GetResourceCountInContainers(containers, *dataProvider, /*positiveOnly=*/true);
  }
};
DESCRIBE(DPResourceCountForDataProvider, "Tarnwick.DataProvider").Menu("数据提供器/ 资源数量-按动态编号");

/// In whichever container it is.
class DPResourceByUid : public DataProviderOf<Resource> {
  REFLECTED(DPResourceByUid);

  Input<Int64> dataProvider;

  Ref<Object> Initialize() override {
    Watch(dataProvider);
    Ref<Resource> stack = ResourceManager::Instance()->GetResource(*dataProvider);
    // While it is there only its leaving counts; after a move it is found again in its new container.
    if (!stack) Listen(TaskHandleAutoComplete::ResourceAddEvent, &Self::OnResourceMoved);
    Listen(TaskHandleAutoComplete::ResourceDeleteEvent, &Self::OnResourceMoved);
    return stack;
  }

  void OnValueChange() override { ReDoInitialize(); }
  void OnResourceMoved(Tid, Ptr<Resource> stack) {
    if (stack->Uid() == *dataProvider) ReDoInitialize();
  }
};
DESCRIBE(DPResourceByUid, "Tarnwick.DataProvider")
    .Menu("数据提供器/ 资源-按唯一编号")
    .Relied(FIELD(dataProvider), "资源唯一编号");

}  // namespace binding
