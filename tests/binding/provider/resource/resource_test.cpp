#include "binding/common.h"
#include "binding/provider/entity/main_keys.h"
#include "binding/provider/resource/display_resources.h"
#include "support/binding/binding_test.h"
#include "support/orvanta/memory_tasks.h"
#include "support/tarnwick/logic_test.h"
#include "tarnwick/external_action/formula_catalogues.h"

namespace binding {
namespace {

using Goods = MemoryResources;

/// The logic runtime with an inventory and tasks. Package 1 is coins and 12 wood, 2 is stone and wood, 3 a minute.
class ResourceProviders : public LogicTest {
 protected:
  void SetUp() override {
    goods->packages[1] = {.resources = {{Goods::kCoin, 30}, {Goods::kWood, 12}}};
    goods->packages[2] = {.resources = {{Goods::kStone, 1}, {Goods::kWood, 2}}};
    goods->packages[3] = {.time = 60'000};
    StartLogic<ResourceManager, TaskCounterManager, TaskManager>();
  }

  void LogIn(const CountMap& holdings) {
    OnWorker([&] {
      goods->Login(holdings);
      counters->Login({});
    });
    Settle();
    OnWorker([&] { taskRules->Login({}); });
    Settle();
  }
  /// Commits, and steps no frame.
  void Commit(const ResourceChangeSet& change) {
    ASSERT_TRUE(OnWorker([&] { return Inventory().Change(0, change); }));
  }
  void Change(const ResourceChangeSet& change) {
    Commit(change);
    Settle();
    Step();
  }
  void Put(const Ref<Int64>& input, int64_t value) {
    input->SetValue(value);
    Step();
  }

  static ResourceManager& Inventory() { return *ResourceManager::Instance(); }
  static std::string Stacks(Ptr<DataProvider> provider) {
    if (const Ptr<Resource> single = As<Resource>(provider->Value())) return StacksText({single});
    return provider->Value() ? StacksText(Shown<List<Resource>>(provider)) : "none";
  }

  const std::shared_ptr<Goods> goods = Goods::Install();
  const std::shared_ptr<MemoryCounters> counters = MemoryCounters::Install();
  const std::shared_ptr<MemoryTasks> taskRules = MemoryTasks::Install();
  const Ref<Int64> chosen = Int64::New();
};

TEST_F(ResourceProviders, ListsFollowTheContainerAndTheirFilter) {
  LogIn({{Goods::kWood, 12}, {Goods::kAxe, 1}});
  chosen->SetValue(Goods::kMaterialType);
  const FieldValues fields = {{"dataProvider", Given(chosen)}, {"containerTid", Goods::kBag}};
  const Ptr<DataProvider> stacks = AddBound("DPResourcesByCustomContainerAndResourceType", fields),
                          uids = AddBound("DPResourceUidListByCustomContainerAndResourceType", fields),
                          first = AddBound("DPResourceByContainerAndResourceType", fields);
  const Ref<Object> list = stacks->Value();
  const auto expect = [&](std::string_view all, std::string_view firstOne) {
    EXPECT_EQ(Stacks(stacks), all);
    EXPECT_EQ(Stacks(first), firstOne);
    ResourceArray named;
    for (const Ref<Int64>& uid : Shown<List<Int64>>(uids)) named.push_back(Inventory().GetResource(uid->Value()));
    EXPECT_EQ(StacksText(named), all);
  };
  expect("101x10 101x2", "101x10");

  Change({.addList = {Resource::New(7, Goods::kStone, 3), Resource::New(8, Goods::kGift, 1)}});
  expect("101x10 101x2 102x3", "101x10");
  const Ptr<DataProvider> stone =
      AddBound("DPResources", {{"containerTid", Goods::kBag}, {"resourceTid", Goods::kStone}});
  EXPECT_EQ(Stacks(stone), "102x3") << "by its tid";
  Change({.delTidList = {Goods::kWood}});
  expect("102x3", "102x3");
  Put(chosen, Goods::kLiquidType);
  expect("", "none");
  Put(chosen, Goods::kBoxType);
  expect("107x1", "107x1");
  EXPECT_TRUE(Same(list, stacks->Value()));
}

TEST_F(ResourceProviders, AChangeThatWasCommittedBeforeTheyBeganCountsOnce) {
  LogIn({});
  Commit({.addList = Inventory().Create(Goods::kWood, 4)});
  chosen->SetValue(Goods::kWood);
  const Ptr<DataProvider> count = AddBound("DPResourceCountForDataProvider",
                                           {{"dataProvider", Given(chosen)}, {"containerTid", Goods::kBag}}),
                          stacks = AddBound("DPResourcesByCustomContainer", {{"containerTid", Goods::kBag}}),
                          uids = AddBound("DPResourceUidListByCustomContainer", {{"containerTid", Goods::kBag}});
  for (Ptr<DataProvider> provider : {count, stacks, uids}) provider->Value();
  Settle();
  EXPECT_EQ(Shown<Int64>(count), 4);
  EXPECT_EQ(Stacks(stacks), "101x4");
  EXPECT_EQ(Shown<List<Int64>>(uids).size(), 1);
}

TEST_F(ResourceProviders, ACountFollowsStacksOrACurrency) {
  LogIn({{Goods::kWood, 12}, {Goods::kCoin, 50}});
  chosen->SetValue(Goods::kWood);
  const Ptr<DataProvider> count =
      AddBound("DPResourceCountForDataProvider", {{"dataProvider", Given(chosen)}, {"containerTid", Goods::kBag}});
  const Ref<Int64> shown = Cast<Int64>(count->Value());
  Change({.subTidMap = {{Goods::kWood, 5}, {Goods::kCoin, 1}}});
  EXPECT_EQ(shown->Value(), 7);
  Put(chosen, Goods::kCoin);
  Change({.subTidMap = {{Goods::kWood, 5}, {Goods::kCoin, 1}}});
  EXPECT_EQ(Shown<Int64>(count), 48);
}

TEST_F(ResourceProviders, ACountOfStacksTooLargeToAddUpStopsAtTheLargestNumber) {
  LogIn({});
  constexpr int64_t kMost = std::numeric_limits<int64_t>::max();
  OnWorker([&] {
    TransactionScope transaction;
    for (const Uid uid : {7, 8}) {
      Inventory().GetResourceContainer(Goods::kBag)->Resources()->AddItem(Resource::New(uid, Goods::kWood, kMost));
    }
    transaction.Commit(/*requireSync=*/false);
  });
  Settle();
  chosen->SetValue(Goods::kWood);
  const Ptr<DataProvider> count =
      AddBound("DPResourceCountForDataProvider", {{"dataProvider", Given(chosen)}, {"containerTid", Goods::kBag}});
  EXPECT_EQ(Shown<Int64>(count), kMost);
}

TEST_F(ResourceProviders, WhatIsNotThereYetArrivesWithoutBeingAskedFor) {
  const auto keptBy = [](Ptr<DataProvider> provider) {
    const Ptr<DataProvider> reference = AddBound("DPReference", {{"dataProvider", provider}});
    EXPECT_FALSE(reference->Value());
    return reference;
  };
  const Ptr<DataProvider> coins = keptBy(AddBound("DPResourceCurrencyCount", {{"containerTid", Goods::kPurse}})),
                          room =
                              keptBy(AddBound("DPResourceContainerCapacityByCustom", {{"containerTid", Goods::kBag}})),
                          stack = keptBy(AddBound("DPResourceByUid", {{"dataProvider", Given(Int64::New(7))}}));
  LogIn({{Goods::kCoin, 50}});
  Change({.addList = {Resource::New(7, Goods::kStone, 3)}, .subTidMap = {{Goods::kCoin, 1}}});
  EXPECT_EQ(Shown<Int64>(coins), 49);
  EXPECT_EQ(Shown<Int64>(room), 6);
  EXPECT_EQ(Stacks(stack), "102x3");
  Change({.delUidList = {7}});
  EXPECT_EQ(Stacks(stack), "none");
}

TEST_F(ResourceProviders, AShownStackIsReplacedOnlyForAnotherTid) {
  const Ref<Int64> count = Int64::New(Goods::kStone);
  const Ptr<DataProvider> shown = AddBound("DPResourceCreateByTidCountForDataProvider",
                                           {{"dataProvider", Given(chosen)}, {"countDataProvider", Given(count)}});
  EXPECT_EQ(Stacks(shown), "none");
  Put(chosen, Goods::kWood);
  const Uid uid = Cast<Resource>(shown->Value())->Uid();
  Put(count, 25);
  EXPECT_EQ(Stacks(shown), "101x25");
  EXPECT_EQ(Cast<Resource>(shown->Value())->Uid(), uid);

  Put(count, Goods::kStone);
  Put(chosen, Goods::kStone);
  EXPECT_EQ(Stacks(shown), "102x102") << "a tid that equals the count is still a tid";
}

TEST_F(ResourceProviders, PackagesAreFilteredAndMerged) {
  taskRules->rows[1] = {.input = 1};
  chosen->SetValue(1);
  const std::tuple<const char*, ResourceFilter, std::optional<bool>, const char*> cases[] = {
      {"DPResourceFirstForResourcePackage", ResourceFilter::All, {}, "109x30"},
      {"DPResourceFirstForResourcePackage", ResourceFilter::Resource, {}, "101x10"},
      {"DPResourcesInputByTask", ResourceFilter::All, true, "109x30 101x12"},
      {"DPResourcesInputByTask", ResourceFilter::Resource, false, "101x10 101x2"},
      {"DPResourcesInputByTask", ResourceFilter::Currency, true, "109x30"},
      {"DPResourcesOutputByTask", ResourceFilter::All, true, ""},
  };
  for (const auto& [type, filter, merge, expected] : cases) {
    const Ptr<DataProvider> provider = AddBound(type, {{"dataProvider", Given(chosen)}, {"resourceType", filter}});
    if (merge) SetField(*provider, "ignoreSuperposition", *merge);
    EXPECT_EQ(Stacks(provider), expected) << type;
  }

  const Ptr<DataProvider> firstTid =
                              AddBound("DPResourceFirstTidForResourcePackage", {{"dataProvider", Given(chosen)}}),
                          time = AddBound("DPResourceTimeInPackage", {{"dataProvider", Given(chosen)}});
  EXPECT_TRUE(Shown<Int64>(firstTid) == Goods::kCoin && Shown<Int64>(time) == 0);
  Put(chosen, 2);
  EXPECT_EQ(Shown<Int64>(firstTid), Goods::kStone);
  Put(chosen, 3);
  EXPECT_TRUE(!firstTid->Value() && Shown<Int64>(time) == 60'000);
}

TEST_F(ResourceProviders, AFlowsPriceFollowsTheLevelOrLooksAhead) {
  Install(R"(
entity Mill = 100
  static Price = 1
  variant LEVEL=1
  variant LEVEL=2  Price=2
  flow Grind = 101
    RESOURCE_PACKAGE_PARSE  PACKAGE_ID=Price
    RESOURCE_HANDLE_INPUT
    RESOURCE_PACKAGE_PARSE  PACKAGE_ID=1
    RESOURCE_PACKAGE_PARSE  PACKAGE_ID=2
    RESOURCE_HANDLE_OUTPUT
    RESOURCE_PACKAGE_PARSE  PACKAGE_ID=1
)");
  const Ref<Entity> mill = AddEntity("Mill");
  const FieldValues fields = {{"entity", AddBound("DPEntity", {{"entityTid", Tid{100}}})}, {"flowTid", Tid{101}}};
  const Ptr<DataProvider> price = AddBound("DPResourcesInput", fields),
                          next = AddBound("DPResourcesInputForCustomOffset", fields);
  SetField(*next, "offsets", std::vector<Any>{MainKeyCustomOffset{DynamicPropertyCode::LEVEL, 1}});
  EXPECT_EQ(Stacks(AddBound("DPResourcesOutput", fields)), "102x1 109x30 101x14");
  EXPECT_EQ(Stacks(price), "109x30 101x12");
  EXPECT_EQ(Stacks(next), "102x1 101x2");

  const Ref<Object> shown = price->Value();
  Set(mill, DynamicPropertyCode::INTEGER, int64_t{5});
  Settle();
  Step();
  EXPECT_TRUE(Same(price->Value(), shown)) << "a change that leaves the packages alone rebuilds nothing";

  Set(mill, DynamicPropertyCode::LEVEL, int64_t{2});
  Settle();
  Step();
  EXPECT_EQ(Stacks(price), "102x1 101x2");
  EXPECT_EQ(Stacks(next), "") << "there is no level 3";
}

TEST_F(ResourceProviders, AWaitingFlowShowsWhatItHolds) {
  const Ref<Entity> mill = Subject();
  const Ptr<DataProvider> held =
      AddBound("DPResourcesByRunningFlow", {{"entity", AddBound("DPEntity", {{"entityTid", mill->Tid()}})},
                                            {"flowTid", Tid{5}},
                                            {"resourceType", ResourceFilter::Resource}});
  EXPECT_EQ(Stacks(held), "");
  const Ref<FlowRunning> flow = FlowRunning::New();
  mill->FlowRunningMap()->SetItem(5, flow);
  Step();
  flow->ResourceList()->AddItems({Resource::New(1, Goods::kCoin, 1), Resource::New(2, Goods::kWood, 3)});
  Step();
  EXPECT_EQ(Stacks(held), "101x3");
  mill->FlowRunningMap()->DelItem(5);
  Step();
  EXPECT_EQ(Stacks(held), "");
}

/// Formulas 1 to 4 are the subject's; all but 1 need research (2 the least there is), and 3 also a task. Formula N
/// takes package N, or package 2 once it has been made.
struct TestConversions : IResourceConversion {
  std::vector<Tid> GetFormulaTidesByEntity(Tid) override { return {1, 2, 3, 4}; }
  std::vector<Tid> GetEntities(Tid formula) override { return {formula <= 4 ? owner : 0}; }
  std::vector<Tid> GetConditions(Tid formula) override { return std::vector<Tid>(formula == 3, 77); }
  std::vector<Tid> GetKeys(Tid) override { return {}; }
  Tid GetStudy(Tid formula) override { return std::min<Tid>(formula - 1, 2); }
  Tid GetInput(Tid formula) override { return formula; }
  Tid GetInputByEntity(Ptr<Entity>, Tid) override { return 3; }
  Tid GetInputByCount(int32_t count, Tid formula) override { return count > 0 ? 2 : formula; }
  Tid GetOutput(Tid) override { return 1; }
  float GetStudyProbability(Tid, int64_t) override { return 1; }

  Tid owner = 0;
};

class FormulaProviders : public ResourceProviders {
 protected:
  void SetUp() override {
    ResourceProviders::SetUp();
    const auto catalogue = std::make_shared<TestConversions>();
    catalogue->owner = Subject()->Tid();
    RegisterExternalAction(catalogue);
    machine = AddBound("DPEntity", {{"entityTid", Subject()->Tid()}});
  }

  Weak<DataProvider> machine;
};

TEST_F(FormulaProviders, ListsGrowWithResearch) {
  Install("properties Lore = 50\n  Researched = 900032\n");
  const FieldValues fields = {{"dataProvider", machine}, {"propertyTid", Id("Researched")}};
  const Ptr<DataProvider> all = AddBound("DPResourceConversionAllFormulas", fields),
                          usable = AddBound("DPResourceConversionFormulasByCondition", fields);
  const auto both = [&] {
    Settle();
    Step();
    return Dump(all->Value()) + Dump(usable->Value());
  };
  EXPECT_EQ(both(), "[1][1]");
  Set("Researched", std::vector<int64_t>{4});
  EXPECT_EQ(both(), "[1, 4][1, 4]");

  const auto researched = Cast<List<Int64>>(Property("Researched"));
  for (int formula : {3, 2, 2, 1, 9}) researched->AddItem(Int64::New(formula));  // 1 needs no research
  researched->DelItem(0)->Recycle();
  EXPECT_EQ(both(), "[1, 3, 2][1, 2]");
  EXPECT_EQ(Dump(AddBound("DPResourceComposeStaticAllFormulas", fields)->Value()), "[]") << "it has no catalogue";
}

TEST_F(FormulaProviders, AResearchListKeptForEverybodyIsReadThere) {
  Install("properties Lore = 50  target=Group\n  Researched = 900032\n");
  Set("Researched", std::vector<int64_t>{4});
  const Ptr<DataProvider> all =
      AddBound("DPResourceConversionAllFormulas", {{"dataProvider", machine}, {"propertyTid", Id("Researched")}});
  Settle();
  Step();
  EXPECT_EQ(Dump(all->Value()), "[1, 4]");
}

TEST_F(FormulaProviders, AFormulaWithATaskIsUsableOnceTheTaskIsDone) {
  Install("properties Lore = 50\n  Researched = 900032\n");
  taskRules->rows[77] = {};
  LogIn({});
  OnWorker([&] { taskRules->Login({MakeTask(77, TaskState::Complete)}); });
  Settle();
  Set("Researched", std::vector<int64_t>{3});
  const Ptr<DataProvider> usable = AddBound("DPResourceConversionFormulasByCondition",
                                            {{"dataProvider", machine}, {"propertyTid", Id("Researched")}});
  Settle();
  Step();
  EXPECT_EQ(Dump(usable->Value()), "[1, 3]");
}

TEST_F(FormulaProviders, AnInputFollowsTheCountsOnceThereAreAny) {
  chosen->SetValue(1);
  const Ptr<GivenProvider> counts = Given(nullptr);
  const auto add = [&](std::string_view type, Ref<Int64> source, int limitType) {
    const Ptr<DataProvider> provider = AddBound(
        type, {{"dataProvider", Given(source)}, {"entityDataProvider", machine}, {"countMapDataProvider", counts}});
    const FieldInfo& field = *provider->GetTypeInfo().FindField("limitType");
    field.Type().SetInteger(field.In(*provider), limitType);
    return provider;
  };
  const Ptr<DataProvider> input = add("DPResourceConversionInput", chosen, 2),
                          forStone = add("DPResourceConversionFormulaByResourceTid", Int64::New(Goods::kStone), 2);
  EXPECT_EQ(Shown<Int64>(add("DPResourceConversionInputPackage", chosen, 1)), 3);
  EXPECT_EQ(Stacks(input), "109x30 101x12");
  EXPECT_EQ(Shown<Int64>(forStone), 2);

  const auto made = Dictionary<int64_t, Int64>::New();
  counts->Give(made);
  for (int times : {0, 1}) {
    made->SetItem(1, times);
    Step();
  }
  EXPECT_EQ(Stacks(input), "102x1 101x2");
  EXPECT_EQ(Shown<Int64>(forStone), 1);
  EXPECT_EQ(Stacks(AddBound("DPResourceConversionOutput", {{"dataProvider", Given(chosen)}})), "109x30 101x10 101x2");
}

TEST_F(FormulaProviders, AHeldStackFindsTheFormulaThatTakesIt) {
  LogIn({});
  Change({.addList = {Resource::New(7, Goods::kStone, 3)}});
  const Ptr<DataProvider> formula = AddBound("DPResourceConversionFormulaByResourceUid",
                                             {{"dataProvider", Given(chosen)}, {"entityDataProvider", machine}});
  EXPECT_EQ(Shown<Int64>(formula), 0);
  Put(chosen, 7);
  EXPECT_EQ(Shown<Int64>(formula), 2);
}

TEST(MainKeyForms, EachFormIsListedUnderItsKindsMenuOrNone) {
  EXPECT_EQ(TypeRegistry::Find("Tarnwick.DataProvider.DPResourcesInputForAny")->Menu(),
            "数据提供器/ 资源-计算流程需要投入的资源（绝对动态属性）");
  EXPECT_EQ(TypeRegistry::Find("Tarnwick.DataProvider.DPStaticPropertyForAny")->Menu(), "");
}

}  // namespace
}  // namespace binding
