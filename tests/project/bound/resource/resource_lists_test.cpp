/*
 * Checks providers that list resources: the contents of packages with or without their boxes
 * opened, stacks and tids by type, stacks made from a count, and the gains of a batch of changes.
 * Tables and a small login are set up for each test, and helpers bind a provider by its short name
 * and flatten its list into pairs of tid and count. A package list fills the stores it is given in
 * parallel with its entries: item i tells whether entry i came out of a box, or with what chance.
 * Another package fills the list and its stores afresh.
 */
#include "binding/provider/storage/storage.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/rules/game_resources.h"

namespace project {
namespace {

using testing::ElementsAre;
using testing::Pair;

// Each package leads to one box case: 1 to a box that holds a sealed box, 2 to a box that holds
// itself, 3 to one tid at unequal weights and 4 to one tid at equal weights.
class ResourceLists : public BindingTest {
 protected:
  // The login comes last because it needs the tables, the rules and the running managers. It is
  // done on the worker, and the step lets its result arrive.
  void SetUp() override {
    InstallGameContent(std::string(kInventoryContent) + R"(
table ResourceTable  db_type=2
  20  type=[901]
  30  type=[902]
  40  type=[901]
  64  type=[ResourceTypeCode.BOX]
  70  type=[ResourceTypeCode.BOX]
  71  type=[ResourceTypeCode.BOX]
  72  type=[ResourceTypeCode.BOX]
  73  type=[ResourceTypeCode.BOX]
table BoxRandomTable
  64  resource=[20, 30, 71] count=[2, 3, 1] weight=[1, 3, 4]
  70  resource=[70, 20] count=[1, 1] weight=[1, 1]
  71  resource=[40] count=[1] weight=[1] manual_unpack
  72  resource=[30, 30] count=[1, 2] weight=[1, 3]
  73  resource=[30, 30, 20] count=[1, 2, 1] weight=[1, 1, 2]
table ResourcePackageTable
  1  resource=[20, 64] count=[15, 1]
  2  resource=[70] count=[1]
  3  resource=[72] count=[1]
  4  resource=[73] count=[1]
)");
    m_Rules = InstallGameResources();
    Start<TransactionManager, ResourceManager, BindingDriver>();
    OnWorker([&] { LogInInventory({{20, 4}, {40, 2}}); });
    Step();
  }
  // Adds the namespace that the list providers share. The stores used below live in another one
  // and are bound by their full name.
  static Ptr<DataProvider> Of(std::string_view kind, FieldValues fields = {}) {
    return AddBound(Format("Project.Tarnwick.DataProvider.{0}", kind), fields);
  }
  // Keeps the order of the list, and two entries of one tid stay two pairs, so tests can tell
  // joined entries from separate ones.
  static std::vector<std::pair<int64_t, int64_t>> Stacks(Ptr<DataProvider> provider) {
    std::vector<std::pair<int64_t, int64_t>> stacks;
    for (const Ref<Resource>& stack : *Cast<List<Resource>>(provider->Value()))
      stacks.emplace_back(stack->Tid(), stack->Count());
    return stacks;
  }
  // T has to be the item type the store was made with, as each item is cast to it. The element
  // type of the vector follows from what Value returns, bool or double here.
  template <class T>
  static std::vector<decltype(std::declval<T>().Value())> Stored(Ptr<DataProvider> store) {
    std::vector<decltype(std::declval<T>().Value())> values;
    for (const Ref<Object>& each : *Cast<ICollectionList>(store->Value())) values.push_back(Cast<T>(each)->Value());
    return values;
  }

  // Shares ownership of the rules, so they last at least as long as the fixture.
  std::shared_ptr<ResourceImplement> m_Rules;
};

TEST_F(ResourceLists, APackageWithItsBoxesOpenedAndTheChanceOfEachContent) {
  // The type name decides what the list of a store holds: flags in this one, chances in the next.
  // Both are bound before the package list, whose fields refer to them.
  const auto fromBox =
      AddBound("Tarnwick.DataProvider.DPStorageForList",
               {{"typeName", std::string("orvanta|Orvanta.DataStructure.List<Orvanta.DataStructure.Boolean>")}});
  const auto chance =
      AddBound("Tarnwick.DataProvider.DPStorageForList",
               {{"typeName", std::string("orvanta|Orvanta.DataStructure.List<Orvanta.DataStructure.Double>")}});
  const auto package = Given(Int64::New(1));
  // Unless told to show box contents, the provider lists box 64 like other resources.
  EXPECT_THAT(Stacks(Of("DPResourceListByResourcePackage", {{"dataProvider", package}})),
              ElementsAre(Pair(20, 15), Pair(64, 1)));
  const auto opened = Of("DPResourceListByResourcePackage", {{"dataProvider", package},
                                                             {"showResBoxAllContent", true},
                                                             {"isBoxStorageList", fromBox},
                                                             {"probabilityStorageList", chance}});
  // The box within the box is to be opened by hand, so it stays shut.
  EXPECT_THAT(Stacks(opened), ElementsAre(Pair(20, 15), Pair(20, 2), Pair(30, 3), Pair(71, 1)));
  EXPECT_THAT(Stored<Boolean>(fromBox), ElementsAre(false, true, true, true));
  // The package's own entry is certain, so 1. Box 64 has weights 1, 3 and 4, in total 8: 1 / 8 =
  // 0.125, 3 / 8 = 0.375 and 4 / 8 = 0.5. The two entries of tid 20 stay apart, as one is certain
  // and the other is not.
  EXPECT_THAT(Stored<Double>(chance), ElementsAre(1.0, 0.125, 0.375, 0.5));

  // Contents of one tid at different chances are one entry unless a store tells where each came from.
  const auto twice = Given(Int64::New(3));
  // Box 72 holds tid 30 once at a chance of 1 / 4 and twice at 3 / 4. With no store to fill, the
  // counts join to 1 + 2 = 3.
  EXPECT_THAT(Stacks(Of("DPResourceListByResourcePackage", {{"dataProvider", twice}, {"showResBoxAllContent", true}})),
              ElementsAre(Pair(30, 3)));
  const auto whence =
      AddBound("Tarnwick.DataProvider.DPStorageForList",
               {{"typeName", std::string("orvanta|Orvanta.DataStructure.List<Orvanta.DataStructure.Boolean>")}});
  // A store for flags is enough to keep the two apart, although both come from a box and no
  // chances are stored.
  EXPECT_THAT(Stacks(Of("DPResourceListByResourcePackage",
                        {{"dataProvider", twice}, {"showResBoxAllContent", true}, {"isBoxStorageList", whence}})),
              ElementsAre(Pair(30, 1), Pair(30, 2)));

  // Entries merged at one chance leave the chances of those after them in step.
  const auto chances =
      AddBound("Tarnwick.DataProvider.DPStorageForList",
               {{"typeName", std::string("orvanta|Orvanta.DataStructure.List<Orvanta.DataStructure.Double>")}});
  EXPECT_THAT(Stacks(Of("DPResourceListByResourcePackage", {{"dataProvider", Given(Int64::New(4))},
                                                            {"showResBoxAllContent", true},
                                                            {"probabilityStorageList", chances}})),
              ElementsAre(Pair(30, 3), Pair(20, 1)));
  // Weights 1, 1 and 2 give 0.25, 0.25 and 0.5. The first two contents join into one entry whose
  // chance stays 0.25, not the sum, and only one 0.25 is stored, so that 0.5 lines up with tid 20.
  EXPECT_THAT(Stored<Double>(chances), ElementsAre(0.25, 0.5));
}

TEST_F(ResourceLists, APackageListMadeAgainForAnotherPackageStoresOnlyItsOwnFlags) {
  const auto fromBox =
      AddBound("Tarnwick.DataProvider.DPStorageForList",
               {{"typeName", std::string("orvanta|Orvanta.DataStructure.List<Orvanta.DataStructure.Boolean>")}});
  const auto chance =
      AddBound("Tarnwick.DataProvider.DPStorageForList",
               {{"typeName", std::string("orvanta|Orvanta.DataStructure.List<Orvanta.DataStructure.Double>")}});
  // Package 1 fills each store with four items and package 4 with two, so leftovers would show as
  // a longer list.
  const Ref<Int64> package = Int64::New(1);
  const auto opened = Of("DPResourceListByResourcePackage", {{"dataProvider", Given(package)},
                                                             {"showResBoxAllContent", true},
                                                             {"isBoxStorageList", fromBox},
                                                             {"probabilityStorageList", chance}});
  ASSERT_EQ(Stacks(opened).size(), 4u);
  ASSERT_EQ(Stored<Boolean>(fromBox).size(), 4u);
  package->SetValue(4);
  Step();
  EXPECT_THAT(Stacks(opened), ElementsAre(Pair(30, 3), Pair(20, 1)));
  EXPECT_THAT(Stored<Boolean>(fromBox), ElementsAre(true, true));
  EXPECT_THAT(Stored<Double>(chance), ElementsAre(0.25, 0.5));
}

TEST_F(ResourceLists, ABoxThatHoldsItselfIsShownShutWithOneError) {
  const auto opened =
      Of("DPResourceListByResourcePackage", {{"dataProvider", Given(Int64::New(2))}, {"showResBoxAllContent", true}});
  // The 70 in the package is opened once; the 70 found inside stays an entry, which ends the
  // descent.
  EXPECT_THAT(Stacks(opened), ElementsAre(Pair(70, 1), Pair(20, 1)));
  EXPECT_EQ(TakeErrors().size(), 1u);
}

TEST_F(ResourceLists, StacksOfTypesTidsAndCounts) {
  // The login brought both tids, and both have type 901 in the table.
  EXPECT_THAT(Stacks(Of("DPResourcesByResourceType", {{"resourceType", int64_t{901}}})),
              testing::UnorderedElementsAre(Pair(20, 4), Pair(40, 2)));
  const Ref<Int64> type = Int64::New(901);
  const auto tids = Of("DPResourceTidesByResourceType", {{"dataProvider", Given(type)}});
  // Reads the provider's value at each call, since another type puts a different list in its
  // place.
  const auto numbers = [&] {
    std::vector<int64_t> found;
    for (const Ref<Int64>& tid : *Cast<List<Int64>>(tids->Value())) found.push_back(tid->Value());
    return found;
  };
  EXPECT_THAT(numbers(), ElementsAre(20, 40));
  // Another type makes a new list.
  const Ref<Object> before = tids->Value();
  type->SetValue(0);
  Step();
  // A type without resources gives an empty list, not null.
  EXPECT_THAT(numbers(), testing::IsEmpty());
  EXPECT_FALSE(Same(tids->Value(), before));
  // A count of 23 is split into stacks of at most 10.
  EXPECT_THAT(Stacks(Of("DPResourcesCreateByTidCount",
                        {{"dpResTid", Given(Int64::New(30))}, {"dpCount", Given(Int64::New(23))}})),
              ElementsAre(Pair(30, 10), Pair(30, 10), Pair(30, 3)));
  // Stacks of one tid are joined by adding their counts, 3 + 9 = 12.
  const auto given = List<Resource>::New();
  given->AddItems(ResourceManager::Instance()->Create(20, 3));
  given->AddItems(ResourceManager::Instance()->Create(20, 9));
  EXPECT_THAT(Stacks(Of("DPResourceListByResourceType", {{"dataProvider", Given(given)}})), ElementsAre(Pair(20, 12)));
}

TEST_F(ResourceLists, TheGainsOfTheLastBatch) {
  const auto gains = Of("DPResourceListForBatchAdd");
  EXPECT_THAT(Stacks(gains), testing::IsEmpty());
  BatchResourceChangeInfo batch;
  // A gain is the new count less the old: 9 - 4 = 5 for one stack and 2 - 0 = 2 for the other,
  // joined by tid into 7.
  batch.AddChangeInfo({.ContainerTid = 1, .ResTid = 20, .ResUid = 1, .ResOldCount = 4, .ResCount = 9}, true);
  batch.AddChangeInfo({.ContainerTid = 1, .ResTid = 20, .ResUid = 7, .ResOldCount = 0, .ResCount = 2}, true);
  BatchResourceChangeInfo::Pushed.Raise(batch);
  Step();
  EXPECT_THAT(Stacks(gains), ElementsAre(Pair(20, 7)));
  BatchResourceChangeInfo::Pushed.Raise(BatchResourceChangeInfo{});
  Step();
  EXPECT_THAT(Stacks(gains), ElementsAre(Pair(20, 7))) << "a change that added nothing leaves it";
  // This one has a null value here, where the provider above began with an empty list.
  EXPECT_FALSE(Of("DPResourceListForBatchAddTemp")->Value());
}

}  // namespace
}  // namespace project
