/*
 * Makes resource stacks from a resource number or from the contents of a package, and reads single
 * numbers out of packages. For a single stack, CreatedResource::Initialize watches the inputs and
 * calls the subclass's Create, which relies on FirstStack. For whole contents,
 * PackageContents::Compute asks its subclass for a package and hands it to StacksOfPackages, which
 * filters with Admits and may merge.
 */
#include "binding/provider/resource/display_resources.h"

#include "orvanta/resource/resource_utility.h"
#include "orvanta/task/task_manager.h"

namespace binding {
namespace {

CountMap AmountsIn(Tid packageTid) { return ResourceManager::Instance()->ParsePackageResourceCount(packageTid); }

}  // namespace

// Without rules only All admits anything. Otherwise the two booleans must agree: for a currency,
// IsCurrency is true, which matches Currency and not Resource; for anything else it is false,
// which matches Resource.
bool Admits(ResourceFilter filter, Tid resourceTid) {
  if (filter == ResourceFilter::All) return true;
  const auto rules = ResourceManager::ExternalAction();
  return rules && rules->IsCurrency(resourceTid) == (filter == ResourceFilter::Currency);
}

ResourceArray StacksOfPackages(std::span<const Tid> packageTids, ResourceFilter filter, bool merge) {
  const Ref<List<Resource>> stacks = List<Resource>::New();
  for (Tid packageTid : packageTids) {
    for (const auto& [tid, count] : AmountsIn(packageTid)) {
      if (Admits(filter, tid)) ResourceUtility::AddResource(stacks, ResourceManager::Instance()->Create(tid, count));
    }
  }
  // Comes after the loop, so that it covers the stacks of every package together.
  if (merge) ResourceUtility::IgnoreSuperposition(stacks, true);
  return stacks->Value();
}

// Single stacks.

DESCRIBE(CreatedResource, "Tarnwick.DataProvider");

// Create can give several stacks for one count; the first is kept and the others are dropped.
// Number 0 means no resource.
Ref<Resource> CreatedResource::FirstStack(Tid resourceTid, int64_t count) {
  if (resourceTid == 0) return nullptr;
  const ResourceArray stacks = ResourceManager::Instance()->Create(resourceTid, count);
  return stacks.empty() ? nullptr : stacks.front();
}

// Inputs are watched even if Create gives nothing, so a later change is still heard.
Ref<Object> CreatedResource::Initialize() {
  WatchInputs();
  return Create();
}

class DPResourceCreateByTid : public CreatedResource {
  REFLECTED(DPResourceCreateByTid);

  Tid resourceTid = 0;

 protected:
  Ref<Resource> Create() override { return FirstStack(resourceTid, 1); }
};
DESCRIBE(DPResourceCreateByTid, "Tarnwick.DataProvider")
    .Menu("数据提供器/ 资源-按编号创建资源对象")
    .Field(FIELD(resourceTid), "资源编号", ExcelTidAttribute{"资源表"});

/// No stack limit applies.
class DPResourceCreateByTidCount : public DPResourceCreateByTid {
  REFLECTED(DPResourceCreateByTidCount);

  int64_t count = 0;

  // Creates with a count of 1 and sets the real count afterwards, so that Create does not split
  // it: 250 becomes one stack of 250, even where a stack would normally hold 99.
  Ref<Resource> Create() override {
    Ref<Resource> stack = DPResourceCreateByTid::Create();
    if (stack) stack->SetCount(count);
    return stack;
  }
};
DESCRIBE(DPResourceCreateByTidCount, "Tarnwick.DataProvider")
    .Menu("数据提供器/ 资源-按编号数量创建资源对象")
    .Field(FIELD(count), "资源数量");

class DPResourceCreateByTidForDataProvider : public CreatedResource {
  REFLECTED(DPResourceCreateByTidForDataProvider);

 protected:
  Input<Int64> dataProvider;

  Ref<Resource> Create() override { return FirstStack(*dataProvider, 1); }
};
DESCRIBE(DPResourceCreateByTidForDataProvider, "Tarnwick.DataProvider")
    .Menu("数据提供器/ 资源-按动态编号创建资源对象")
    .Relied(FIELD(dataProvider), "资源编号");

/// A new count goes into the same stack.
class DPResourceCreateByTidCountForDataProvider : public DPResourceCreateByTidForDataProvider {
  REFLECTED(DPResourceCreateByTidCountForDataProvider);

  Input<Int64> countDataProvider;

  Ref<Resource> Create() override {
    Ref<Resource> stack = DPResourceCreateByTidForDataProvider::Create();
    if (stack) stack->SetCount(*countDataProvider);
    return stack;
  }

  // Either input may have changed, so the number is compared first. If it stays 7 while the count
  // goes from 3 to 5, the same object gets 5; if it goes from 7 to 8, a new stack is created.
  void OnValueChange() override {
    if (!Result() || Result()->Tid() != *dataProvider) return ReDoInitialize();
    Result()->SetCount(*countDataProvider);
  }
};
DESCRIBE(DPResourceCreateByTidCountForDataProvider, "Tarnwick.DataProvider")
    .Menu("数据提供器/ 资源-按动态编号数量创建资源对象")
    .Relied(FIELD(countDataProvider), "资源数量");

// Packages.

DESCRIBE(DPResourceFirstForResourcePackage, "Tarnwick.DataProvider")
    .Menu("数据提供器/ 资源-解析资源包第一个资源")
    .Relied(FIELD(dataProvider), "资源包")
    .Field(FIELD(resourceType), "资源类型", Any(EnumeratorLabels{kResourceFilterLabels}));
DESCRIBE_ENUM(DPResourceFirstForResourcePackage::ResourceType,
              "Tarnwick.DataProvider.DPResourceFirstForResourcePackage", All, Resource, Currency);

Ref<Resource> DPResourceFirstForResourcePackage::Create() {
  for (const auto& [tid, count] : AmountsIn(*dataProvider)) {
    // Ends at the first admitted entry, even if that yields no stack; later entries are not tried.
    if (Admits(resourceType, tid)) return FirstStack(tid, count);
  }
  return nullptr;
}

/// No value for an empty package.
class DPResourceFirstTidForResourcePackage : public DataProviderOf<Int64> {
  REFLECTED(DPResourceFirstTidForResourcePackage);

  Input<Int64> dataProvider;

  Ref<Object> Initialize() override {
    Watch(dataProvider);
    const CountMap amounts = AmountsIn(*dataProvider);
    return amounts.Empty() ? nullptr : Int64::New(amounts.First().first);
  }

  void OnValueChange() override {
    const CountMap amounts = AmountsIn(*dataProvider);
    // Publish needs an existing value to write to, and cannot take the value away. So going from
    // empty to filled, or from filled to empty, runs Initialize again, and only filled to filled
    // is published in place.
    amounts.Empty() || !Result() ? ReDoInitialize() : Publish(amounts.First().first);
  }
};
DESCRIBE(DPResourceFirstTidForResourcePackage, "Tarnwick.DataProvider")
    .Menu("数据提供器/ 资源-解析资源包第一个资源的编号")
    .Relied(FIELD(dataProvider), "资源包");

/// In milliseconds.
class DPResourceTimeInPackage : public ComputedProvider<Int64> {
  REFLECTED(DPResourceTimeInPackage);

  Input<Int64> dataProvider;

  int64_t Compute() override {
    // Stays 0 if the parse writes no time; the amounts it returns are not used.
    int64_t time = 0;
    ResourceManager::Instance()->ParsePackageResourceCount(*dataProvider, time);
    return time;
  }
};
DESCRIBE(DPResourceTimeInPackage, "Tarnwick.DataProvider")
    .Menu("数据提供器/ 资源-解析资源包中的时间")
    .Relied(FIELD(dataProvider), "资源包编号");

DESCRIBE(PackageContents, "Tarnwick.DataProvider")
    .Field(FIELD(resourceType), "资源类型", Any(EnumeratorLabels{kResourceFilterLabels}));
DESCRIBE(MergedPackageContents, "Tarnwick.DataProvider").Field(FIELD(ignoreSuperposition), "忽略物品可叠加上限");

ResourceArray PackageContents::Compute() {
  ResourceArray stacks = StacksOfPackages(std::array{Package()}, resourceType, Merges());
  // The stacks of the previous result are recycled at each new computation, so they must not be
  // kept beyond it.
  RecycleElements(Result());
  return stacks;
}

namespace {

// The template argument is the catalogue method that turns a task number into a package number, so
// input and output share all the rest.
template <Tid (ITaskExternalAction::*packageOf)(Tid) const>
class TaskPackageContents : public MergedPackageContents {
  REFLECTED(TaskPackageContents);

  static void Describe(DescriptionOf<Self> type) { type.Relied(FIELD(dataProvider), "任务编号数据提供器"); }
  // The dereference binds before the member access, so packageOf is called on the catalogue object
  // itself.
  Tid Package() override { return (*TaskManager::Catalogue().*packageOf)(*dataProvider); }

  Input<Int64> dataProvider;
};

}  // namespace

ON_LOAD(TaskPackages) {
  DescribeAs<TaskPackageContents<&ITaskExternalAction::GetTaskInput>>("Tarnwick.DataProvider.DPResourcesInputByTask")
      .Menu("数据提供器/ 资源-任务需要投入的资源");
  DescribeAs<TaskPackageContents<&ITaskExternalAction::GetTaskOutput>>("Tarnwick.DataProvider.DPResourcesOutputByTask")
      .Menu("数据提供器/ 资源-任务产出的资源");
}

}  // namespace binding
