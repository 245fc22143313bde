/*
 * Drives the inventory, package and flow providers through logic-side changes and checks what each
 * shows, written as text such as 101x10, a tid and a count. Inventory tests log in, set chosen,
 * add providers with AddBound, then alter the holdings with Change or the input with Put; both
 * step a frame, so the next expectation reads a current value. Same on two reads tells a value
 * written in place from one made afresh, and a Hearer or a string filled by subscriptions records
 * what readers were told. Commit without Settle opens a gap between a change and its news.
 */
#include "binding/common.h"
#include "binding/provider/entity/main_keys.h"
#include "binding/provider/resource/display_resources.h"
#include "binding/provider/resource_provider_test.h"

namespace binding {
namespace {

TEST_F(ResourceProviders, ListsFollowTheContainerAndTheirFilter) {
  LogIn({{Goods::kWood, 12}, {Goods::kAxe, 1}});
  chosen->SetValue(Goods::kMaterialType);
  const FieldValues fields = {{"dataProvider", Given(chosen)}, {"containerTid", Goods::kBag}};
  const Ptr<DataProvider> stacks = AddBound("DPResourcesByCustomContainerAndResourceType", fields),
                          uids = AddBound("DPResourceUidListByCustomContainerAndResourceType", fields),
                          first = AddBound("DPResourceByContainerAndResourceType", fields);
  const Ref<Object> list = stacks->Value();
  // The uid list holds bare numbers, so each uid is looked up in the inventory again; the two
  // lists can then be compared as the same text.
  const auto expect = [&](std::string_view all, std::string_view firstOne) {
    EXPECT_EQ(Stacks(stacks), all);
    EXPECT_EQ(Stacks(first), firstOne);
    ResourceArray named;
    for (const Ref<Int64>& uid : Shown<List<Int64>>(uids)) named.push_back(Inventory().GetResource(uid->Value()));
    EXPECT_EQ(StacksText(named), all);
  };
  // The 12 wood lie in the bag as stacks of 10 and 2; the axe does not pass the material filter
  // and stays out.
  expect("101x10 101x2", "101x10");

  // One commit brings a stone, which passes the material filter, and a gift, which does not, so
  // only 102x3 is added.
  Change({.addList = {Resource::New(7, Goods::kStone, 3), Resource::New(8, Goods::kGift, 1)}});
  expect("101x10 101x2 102x3", "101x10");
  const Ptr<DataProvider> stone =
      AddBound("DPResources", {{"containerTid", Goods::kBag}, {"resourceTid", Goods::kStone}});
  EXPECT_EQ(Stacks(stone), "102x3") << "by its tid";
  Change({.delTidList = {Goods::kWood}});
  expect("102x3", "102x3");
  Put(chosen, Goods::kLiquidType);
  expect("", "none");
  // The gift that was filtered out on arrival shows up now, so a new type must select from the
  // whole container and not only from stacks already listed.
  Put(chosen, Goods::kBoxType);
  expect("107x1", "107x1");
  EXPECT_TRUE(Same(list, stacks->Value()));
}

// Even when the source's new value selects the same stacks, its readers hear each leave and come back.
TEST_F(ResourceProviders, AListIsEmptiedAndFilledAgainWhenItsSourceChanges) {
  // With a second type on wood, switching from material to liquid selects the very same two
  // stacks.
  goods->items[Goods::kWood].types.push_back(Goods::kLiquidType);
  LogIn({{Goods::kWood, 12}});
  chosen->SetValue(Goods::kMaterialType);
  const Ptr<DataProvider> stacks = AddBound("DPResourcesByCustomContainerAndResourceType",
                                            {{"dataProvider", Given(chosen)}, {"containerTid", Goods::kBag}});
  const Ref<List<Resource>> list = Cast<List<Resource>>(stacks->Value());
  std::string heard;
  const Subscription adding = list->OnItemAdd.Subscribe([&] { heard += "+"; });
  const Subscription deleting = list->OnItemDeleted.Subscribe([&] { heard += "-"; });
  Put(chosen, Goods::kLiquidType);
  // The 12 wood make two stacks, and both leave before either returns. Comparing old and new
  // contents would find no difference and leave this string empty.
  EXPECT_EQ(heard, "--++");
  EXPECT_EQ(Stacks(stacks), "101x10 101x2");
  EXPECT_TRUE(Same(list, stacks->Value()));
}

// The first stack is chosen again for each stack of its type that comes or goes, though it stays first: its readers
// hear of the rebuild.
TEST_F(ResourceProviders, AFirstStackIsChosenAgainForEachOfItsTypeThatComesOrGoes) {
  LogIn({{Goods::kWood, 12}});
  chosen->SetValue(Goods::kMaterialType);
  const Ptr<DataProvider> first = AddBound("DPResourceByContainerAndResourceType",
                                           {{"dataProvider", Given(chosen)}, {"containerTid", Goods::kBag}});
  const Ptr<Hearer> hearer = Hearer::Of(first);
  Change({.addList = {Resource::New(7, Goods::kStone, 3)}});
  EXPECT_EQ(Stacks(first), "101x10");
  EXPECT_EQ(std::exchange(hearer->heard, ""), "start gone new end ");
  Change({.addList = {Resource::New(8, Goods::kGift, 1)}});
  EXPECT_EQ(hearer->heard, "") << "another type";
  Change({.delTidList = {Goods::kStone}});
  EXPECT_EQ(Stacks(first), "101x10");
  EXPECT_EQ(std::exchange(hearer->heard, ""), "start gone new end ");
}

// Another container is written over the same elements row by row: only rows whose uid differs hear of it.
TEST_F(ResourceProviders, AUidListTakesAnotherContainerRowByRow) {
  LogIn({});
  CommitOnWorker([&] {
    for (const Uid uid : {5, 7, 9}) {
      Inventory().GetResourceContainer(Goods::kBag)->Resources()->AddItem(Resource::New(uid, Goods::kWood, 1));
    }
    for (const Uid uid : {7, 9, 11, 13}) {
      Inventory().GetResourceContainer(Goods::kChest)->Resources()->AddItem(Resource::New(uid + 100, Goods::kStone, 1));
    }
  });
  Settle();
  chosen->SetValue(Goods::kBag);
  const Ptr<DataProvider> uids = AddBound("DPResourceUidListByContainer", {{"dataProvider", Given(chosen)}});
  const Ref<List<Int64>> list = Cast<List<Int64>>(uids->Value());
  std::string heard;
  std::vector<Ref<Int64>> rows;
  // Keeps the rows shown at this moment and listens to each of them; a row appended later is not
  // heard until watch runs again.
  const auto watch = [&] {
    rows = Shown<List<Int64>>(uids);
    for (const Ref<Int64>& row : rows) {
      row->OnValueChanged.Add(
          [&](Ptr<Object>, const int64_t&, const int64_t& value) { heard += Format("{0} ", value); });
    }
  };
  const Subscription adding = list->OnItemAdd.Subscribe([&] { heard += "+ "; });
  const Subscription deleting = list->OnItemDeleted.Subscribe([&] { heard += "- "; });
  const auto values = [&] {
    std::vector<int64_t> shown;
    for (const Ref<Int64>& row : Shown<List<Int64>>(uids)) shown.push_back(row->Value());
    return shown;
  };

  watch();
  Put(chosen, Goods::kChest);
  EXPECT_THAT(values(), testing::ElementsAre(107, 109, 111, 113));
  // Three rows are rewritten in place, 5 to 107, 7 to 109 and 9 to 111, and only then is a fourth
  // added for 113.
  EXPECT_EQ(std::exchange(heard, ""), "107 109 111 + ");
  Put(chosen, Goods::kBag);
  EXPECT_THAT(values(), testing::ElementsAre(5, 7, 9));
  // On the way back the surplus fourth row is cut before the other three are rewritten.
  EXPECT_EQ(std::exchange(heard, ""), "- 5 7 9 ");
  watch();
  Put(chosen, Goods::kBag);
  EXPECT_EQ(heard, "") << "the same uids in the same order";
  EXPECT_TRUE(Same(uids->Value(), list));
  EXPECT_TRUE(Same(Shown<List<Int64>>(uids).front(), rows.front()));
}

// The uids are the list's own: each row that a change cuts, or a deleted stack takes, goes back to the pool, and the
// rest go with the list.
TEST_F(ResourceProviders, AUidListRecyclesTheRowsItSheds) {
  LogIn({});
  CommitOnWorker([&] {
    for (const Uid uid : {5, 7, 9}) {
      Inventory().GetResourceContainer(Goods::kBag)->Resources()->AddItem(Resource::New(uid, Goods::kWood, 1));
    }
    Inventory().GetResourceContainer(Goods::kChest)->Resources()->AddItem(Resource::New(107, Goods::kStone, 1));
  });
  Settle();
  chosen->SetValue(Goods::kBag);
  const Ptr<DataProvider> uids = AddBound("DPResourceUidListByContainer", {{"dataProvider", Given(chosen)}});
  const Ref<List<Int64>> list = Cast<List<Int64>>(uids->Value());
  std::vector<std::pair<Ref<Int64>, int32_t>> rows;
  // Each row is kept with its Life number, because the reference alone would not show that the
  // object went back to the pool.
  for (const Ref<Int64>& row : Shown<List<Int64>>(uids)) rows.emplace_back(row, row->Life());
  ASSERT_EQ(rows.size(), 3u);
  const auto recycled = [&] {
    std::string which;
    for (const auto& [row, life] : rows) which += row->Life() != life ? "r" : ".";
    return which;
  };

  Change({.delUidList = {7}});
  Step();
  EXPECT_EQ(recycled(), ".r.") << "the deleted stack's row";
  // The chest holds one stack, so the first row is rewritten from 5 to 107 and the row that held 9
  // is cut.
  Put(chosen, Goods::kChest);
  Step();
  EXPECT_EQ(recycled(), ".rr") << "the row cut from the end";
  EXPECT_EQ(rows[0].first->Value(), 107);

  const int32_t listLife = list->Life();
  Destroy(uids->Owner());
  Step(2);
  EXPECT_EQ(recycled(), "rrr") << "the rest go with the list";
  EXPECT_NE(list->Life(), listLife);
}

TEST_F(ResourceProviders, AChangeThatWasCommittedBeforeTheyBeganCountsOnce) {
  LogIn({});
  // Commit does not settle, so the 4 wood are in the inventory while their news is still under
  // way.
  Commit({.addList = Inventory().Create(Goods::kWood, 4)});
  chosen->SetValue(Goods::kWood);
  const Ptr<DataProvider> count = AddBound("DPResourceCountForDataProvider",
                                           {{"dataProvider", Given(chosen)}, {"containerTid", Goods::kBag}}),
                          stacks = AddBound("DPResourcesByCustomContainer", {{"containerTid", Goods::kBag}}),
                          uids = AddBound("DPResourceUidListByCustomContainer", {{"containerTid", Goods::kBag}});
  // This first read already finds the 4 wood; Settle then delivers the news of their arrival.
  // Counting both would show 8, and the lists would hold the stack twice.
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
  // One change touches both goods: wood falls from 12 to 7, and the coin taken here must not reach
  // a count that follows wood.
  Change({.subTidMap = {{Goods::kWood, 5}, {Goods::kCoin, 1}}});
  EXPECT_EQ(shown->Value(), 7);
  EXPECT_TRUE(Same(count->Value(), shown)) << "a change of the stacks is written in place";
  Put(chosen, Goods::kCoin);
  EXPECT_FALSE(Same(count->Value(), shown)) << "another tid is another count";
  Change({.subTidMap = {{Goods::kWood, 5}, {Goods::kCoin, 1}}});
  // Two coins have gone by now, one of them while the count still followed wood: 50 - 1 - 1 is 48.
  EXPECT_EQ(Shown<Int64>(count), 48);
}

TEST_F(ResourceProviders, ACountOfStacksTooLargeToAddUpStopsAtTheLargestNumber) {
  LogIn({});
  constexpr int64_t kMost = std::numeric_limits<int64_t>::max();
  // Two stacks of the largest int64 value cannot be summed in int64, and signed overflow is
  // undefined, so the sum has to stop at the limit.
  CommitOnWorker([&] {
    for (const Uid uid : {7, 8}) {
      Inventory().GetResourceContainer(Goods::kBag)->Resources()->AddItem(Resource::New(uid, Goods::kWood, kMost));
    }
  });
  Settle();
  chosen->SetValue(Goods::kWood);
  const Ptr<DataProvider> count =
      AddBound("DPResourceCountForDataProvider", {{"dataProvider", Given(chosen)}, {"containerTid", Goods::kBag}});
  EXPECT_EQ(Shown<Int64>(count), kMost);
}

TEST_F(ResourceProviders, WhatIsNotThereYetArrivesWithoutBeingAskedFor) {
  // Wraps a provider in a DPReference and reads it once, so that it has a dependent; the read
  // finds nothing because nobody has logged in yet.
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
  // Nothing reads the providers between the login and this change, yet the values below are
  // current: 50 coins less 1 is 49.
  Change({.addList = {Resource::New(7, Goods::kStone, 3)}, .subTidMap = {{Goods::kCoin, 1}}});
  EXPECT_EQ(Shown<Int64>(coins), 49);
  EXPECT_EQ(Shown<Int64>(room), 6);
  EXPECT_EQ(Stacks(stack), "102x3");
  Change({.delUidList = {7}});
  EXPECT_EQ(Stacks(stack), "none");
}

TEST_F(ResourceProviders, ACapacityStopsWatchingTheContainersOnceItsContainerIsThere) {
  const Ptr<DataProvider> room = AddBound("DPResourceContainerCapacityByCustom", {{"containerTid", Goods::kBag}});
  EXPECT_FALSE(room->Value());
  LogIn({});
  Step();
  const Ref<Object> shown = room->Value();
  EXPECT_EQ(Shown<Int64>(room), 6);
  // The container leaves the map after the provider has found it. A provider still watching the
  // map could react to this; the value is expected to stay the very same object.
  CommitOnWorker([&] { Inventory().GetAllResourceContainers()->DelItem(Goods::kBag); });
  Settle();
  Step();
  EXPECT_TRUE(Same(room->Value(), shown));
}

// While its stack is there only its leaving counts: the news of its arrival, heard after the provider found it, is
// no change.
TEST_F(ResourceProviders, AStackFoundByItsUidHearsOnlyOfItsLeaving) {
  LogIn({});
  // Without Settle here the stack is in the inventory before its news is out, so the provider
  // finds it by looking, not by being told.
  Commit({.addList = {Resource::New(7, Goods::kStone, 3)}});
  const Ptr<DataProvider> stack = AddBound("DPResourceByUid", {{"dataProvider", Given(Int64::New(7))}});
  EXPECT_EQ(Stacks(stack), "102x3");
  const Ptr<Hearer> hearer = Hearer::Of(stack);
  Settle();
  EXPECT_EQ(hearer->heard, "");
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
  // A new count alone is written into the shown stack: the uid stays, and 25 wood remain one
  // stack, while 12 wood from a login split into 10 and 2.
  Put(count, 25);
  EXPECT_EQ(Stacks(shown), "101x25");
  EXPECT_EQ(Cast<Resource>(shown->Value())->Uid(), uid);

  // The count becomes 102 first, so when the tid turns to 102 both inputs hold the same number;
  // inputs told apart by value alone would be mixed up here.
  Put(count, Goods::kStone);
  Put(chosen, Goods::kStone);
  EXPECT_EQ(Stacks(shown), "102x102") << "a tid that equals the count is still a tid";
}

TEST_F(ResourceProviders, PackagesAreFilteredAndMerged) {
  // Task 1 takes package 1 as its input, so the chosen number 1 serves as a package id for one
  // provider type and as a task id for the others.
  taskRules->rows[1] = {.input = 1};
  chosen->SetValue(1);
  // An empty optional leaves ignoreSuperposition untouched. Set to true it joins stacks of one
  // tid, so 12 wood show as 101x12 and not as 101x10 101x2; the task has no output package, which
  // gives the empty text.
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
  // Package 3 holds a minute and no resources, so its first tid is null rather than 0.
  EXPECT_TRUE(!firstTid->Value() && Shown<Int64>(time) == 60'000);
}

TEST_F(ResourceProviders, AFlowsPriceFollowsTheLevelOrLooksAhead) {
  // Each handle line takes the packages parsed since the one before it. The input is package
  // Price, and the output is packages 1 and 2 together: 30 coins, 1 stone and 12 + 2 = 14 wood.
  // The last parse follows the output line and counts for neither.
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
  // With an offset of 1 on LEVEL this provider prices the flow at level 2, where Price is 2, while
  // the mill itself stands at level 1.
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
  const Ptr<DataProvider> unknown = AddBound(
      "DPResourcesInput", {{"entity", AddBound("DPEntity", {{"entityTid", Tid{100}}})}, {"flowTid", Tid{999}}});
  EXPECT_EQ(Stacks(unknown), "") << "a flow without a row";
  const Ptr<Hearer> hearer = Hearer::Of(unknown);
  Set(mill, DynamicPropertyCode::LEVEL, int64_t{1});
  Settle();
  Step();
  EXPECT_EQ(Stacks(unknown), "");
  EXPECT_NE(hearer->heard, "") << "without a flow alternative each change makes the list afresh";
}

TEST_F(ResourceProviders, AWaitingFlowShowsWhatItHolds) {
  const Ref<Entity> mill = Subject();
  const Ptr<DataProvider> held =
      AddBound("DPResourcesByRunningFlow", {{"entity", AddBound("DPEntity", {{"entityTid", mill->Tid()}})},
                                            {"flowTid", Tid{5}},
                                            {"resourceType", ResourceFilter::Resource}});
  // An idle flow gives an empty list, not null, which Stacks would show as none.
  EXPECT_EQ(Stacks(held), "");
  const Ref<Object> idle = held->Value();
  mill->FlowRunningMap()->SetItem(6, FlowRunning::New());
  Step();
  EXPECT_TRUE(Same(held->Value(), idle)) << "another flow";
  const Ref<FlowRunning> flow = FlowRunning::New();
  mill->FlowRunningMap()->SetItem(5, flow);
  Step();
  EXPECT_FALSE(Same(held->Value(), idle)) << "the flow's start makes the list afresh";
  const Ref<Resource> wood = Resource::New(2, Goods::kWood, 3);
  // The coins fall to the resource filter, and the second mention of the same wood stack adds
  // nothing.
  flow->ResourceList()->AddItems({Resource::New(1, Goods::kCoin, 1), wood, wood});
  Step();
  EXPECT_EQ(Stacks(held), "101x3") << "a stack announced twice is listed once";
  mill->FlowRunningMap()->DelItem(5);
  Step();
  EXPECT_EQ(Stacks(held), "");
}

TEST(MainKeyForms, EachFormIsListedUnderItsKindsMenuOrNone) {
  EXPECT_EQ(TypeRegistry::Find("Tarnwick.DataProvider.DPResourcesInputForAny")->Menu(),
            "数据提供器/ 资源-计算流程需要投入的资源（绝对动态属性）");
  EXPECT_EQ(TypeRegistry::Find("Tarnwick.DataProvider.DPStaticPropertyForAny")->Menu(), "");
}

TEST(ResourceFilterFields, EachNamesTheFilterOfEveryValueForAnEditor) {
  const TypeInfo& filter = TypeOf<ResourceFilter>();
  int filterFields = 0;
  for (const TypeInfo* type : TypeRegistry::All()) {
    for (const FieldInfo& field : type->OwnFields()) {
      if (&field.Type() != &filter) continue;
      ++filterFields;
      const EnumeratorLabels* labels = field.annotations.Find<EnumeratorLabels>();
      ASSERT_TRUE(labels) << type->Name() << "." << field.name;
      // A value added to ResourceFilter without a label in each of these fields fails here.
      EXPECT_EQ(labels->labels.size(), filter.Enumerators().size()) << type->Name() << "." << field.name;
    }
  }
  // Without a lower bound the loop would also pass if the registry listed no such field.
  EXPECT_GE(filterFields, 3) << "the first-of-a-package, package-contents and flow-resources providers";
}

}  // namespace
}  // namespace binding
