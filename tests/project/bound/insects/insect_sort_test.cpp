/*
 * Runs two list-sorting controls, DCInsectResourceSort and DCInsectUidSort, and compares the order
 * they write with lists worked out by hand. Source, sort type, filters and direction are bound
 * storages or given values; a control reads them and writes its result into another storage, which
 * the tests read back. Two fixtures build a control as a node of a screen, the other two bind it
 * directly to insects with chosen keys. The resource sort runs again when its trigger changes,
 * while the uid sort follows a change of its direction by itself.
 */
#include "base/text/text.h"
#include "orvanta/resource/resource.h"
#include "orvanta/resource/resource_manager.h"
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/binding/screen_test.h"
#include "support/rules/insect_test.h"
#include "support/rules/tables.h"

namespace project {
namespace {

// Four resources with uids 1 to 4 and tids 30, 10, 20, 10, so source order and tid order differ.
// The two tables give tid 10 different levels, 1 in InsectTable and 2 in ResourceTable, so that an
// expected order tells which of them was read.
class InsectSort : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    InstallGameContent(R"(
table InsectLevelTable
  1
  2
  3
table InsectTable
  10  level=1
  20  level=2
  30  level=3
table ResourceTable
  10  level=2
  20  level=2
  30  level=3)");
    std::string numbers;
    // The five number storages differ in name alone. The doubled braces are Format's escapes; each
    // pair comes out as a single brace in the JSON.
    for (const char* name : {"Type", "Param", "Rarity", "Talent", "Strength"})
      numbers += Format(R"("{0}": {{"components": {{"DPStorageForInt64": {{}}}}}}, )", name);
    Show(Replace(numbers + R"("Found": {"components": {"DPStorageForList": {"typeName": "$LIST"}}},
        "Source": {"components": {"DPStorageForList": {"typeName": "$LIST"}}},
        "Trigger": {"components": {"DPStorageForBool": {}}}, "Done": {"components": {"DPStorageForBool": {}}},
        "Sort": {"components": {"DCInsectResourceSort": {"dpStorageList": "/Found", "dpOriginList": "/Source",
          "dpTrigger": "/Trigger", "dpSortType": "/Type", "dpSortParam": "/Param", "dpRarityFilter": "/Rarity",
          "dpTalentFilter": "/Talent", "dpStrengthFilter": "/Strength", "dpsSortDone": "/Done"}}})",
                 "$LIST", "Orvanta|" + TypeOf<orvanta::List<Resource>>().FullName()));
    // The first element spells out std::pair so that the type of the list can be deduced; the
    // braced ones after it take that type.
    for (const auto& [uid, tid] : {std::pair{1, 30}, {2, 10}, {3, 20}, {4, 10}})
      Part<DPStorageForList>("Source").Add(Resource::New(uid, tid, 1));
    // After this step the first run is over, so a test can read Found before it has touched the
    // trigger.
    Step();
  }
  std::vector<int64_t> Uids() {
    std::vector<int64_t> uids;
    for (const Ref<Object>& each : *Cast<ICollectionList>(Part<DataProvider>("Found").Value()))
      uids.push_back(Cast<Resource>(each)->Uid());
    return uids;
  }
  // Flips the trigger rather than setting it to true, so that each call is a change of value and
  // runs the sort with what was stored before it.
  void Rerun() { Store("Trigger", !Stored<Boolean>("Trigger")); }
};

TEST_F(InsectSort, ByTidThenByAKeyLargestFirstKeepingTheSourceOrder) {
  // The tids in this order are 10, 10, 20, 30. Uid 2 comes before 4 because it does so in the
  // source.
  EXPECT_EQ(Uids(), (std::vector<int64_t>{2, 4, 3, 1}));
  Store("Type", int64_t{1});
  EXPECT_EQ(Uids(), (std::vector<int64_t>{2, 4, 3, 1})) << "a sort type alone does not run it";
  Rerun();
  // Type 1 goes by ResourceTable's levels: uid 1 has 3, the others have 2 and stay in tid order.
  // InsectTable's levels would give 1, 3, 2, 4.
  EXPECT_EQ(Uids(), (std::vector<int64_t>{1, 2, 4, 3}));
  Store("Type", int64_t{4});
  Rerun();
  EXPECT_EQ(Uids(), (std::vector<int64_t>{2, 4, 3, 1}));
  EXPECT_TRUE(Stored<Boolean>("Done"));
}

TEST_F(InsectSort, ARarityMaskKeepsTheLevelsOfItsBits) {
  // Bit n lets level n + 1 of InsectTable through. Mask 5 has bits 0 and 2, so levels 1 and 3
  // pass, which are uids 2, 4 and 1. Mask 2 leaves level 2, uid 3. Mask 8 asks for level 4, which
  // none of the four has, and mask 0 filters nothing.
  const std::pair<int64_t, std::vector<int64_t>> cases[] = {{5, {2, 4, 1}}, {2, {3}}, {8, {}}, {0, {2, 4, 3, 1}}};
  for (const auto& [mask, uids] : cases) {
    Store("Rarity", mask);
    Rerun();
    EXPECT_EQ(Uids(), uids) << mask;
  }
}

/// Uids of insects that are not in the pack: every key is 0, and the order is the source's, or reversed.
class InsectUidSort : public ScreenTest {
 protected:
  // Does not go through ScreenTest::SetUp: it prepares the forms and starts its three managers
  // itself before it shows the nodes.
  void SetUp() override {
    PrepareForms(content);
    StartLogic<AssetManager, FormManager, ResourceManager>();
    Show(
        Replace(R"("Type": {"components": {"DPStorageForInt64": {}}}, "Work": {"components": {"DPStorageForInt64": {}}},
        "Descending": {"components": {"DPStorageForBool": {}}}, "Done": {"components": {"DPStorageForBool": {}}},
        "Source": {"components": {"DPStorageForList": {"typeName": "$LIST"}}},
        "Sorted": {"components": {"DPStorageForList": {"typeName": "$LIST"}}},
        "Sort": {"components": {"DCInsectUidSort": {"dpStorageList": "/Sorted", "dpOriginList": "/Source",
          "dpSortType": "/Type", "dpDescending": "/Descending", "dpWorkPlace": "/Work", "dpsFirstSortDone": "/Done"}}})",
                "$LIST", "Orvanta|" + TypeOf<orvanta::List<Int64>>().FullName()));
  }
  // Copies the numbers out, since the control may rewrite the elements of its list at a later
  // step.
  std::vector<int64_t> Sorted() {
    std::vector<int64_t> uids;
    for (const Ref<Int64>& uid : *Cast<orvanta::List<Int64>>(Part<DataProvider>("Sorted").Value()))
      uids.push_back(uid->Value());
    return uids;
  }
};

// The control reuses the elements already in its list. Going from four uids to two, the first two
// elements change from 5 and 6 to 9 and 4, and the other two leave the list with their values
// untouched.
TEST_F(InsectUidSort, AShorterListKeepsItsFirstElementsAndOnlyTakesOutTheRest) {
  Part<DPStorage>("Source").SetContent<orvanta::List<Int64>>(std::vector<int64_t>{5, 6, 7, 8});
  Step();
  const auto sorted = Cast<orvanta::List<Int64>>(Part<DataProvider>("Sorted").Value());
  // Held from before the list shrinks: the first to compare identity, the last to see that its 8
  // is not overwritten once it is out of the list.
  const Ref<Int64> first = sorted->GetItem(0), last = sorted->GetItem(3);
  Part<DPStorage>("Source").SetContent<orvanta::List<Int64>>(std::vector<int64_t>{9, 4});
  Step();
  Step();
  EXPECT_EQ(Sorted(), (std::vector<int64_t>{9, 4}));
  EXPECT_TRUE(Same(sorted->GetItem(0), first)) << "rewritten in place";
  EXPECT_EQ(last->Value(), 8) << "taken out, not recycled";
}

TEST_F(InsectUidSort, GivesItsUidsBackWhenDisabled) {
  Part<DPStorage>("Source").SetContent<orvanta::List<Int64>>(std::vector<int64_t>{5, 6, 7});
  Step();
  EXPECT_EQ(Sorted(), (std::vector<int64_t>{5, 6, 7}));
  // With equal keys, descending shows as the exact reverse of the source.
  Store("Descending", true);
  EXPECT_EQ(Sorted(), (std::vector<int64_t>{7, 6, 5}));
  Node("Sort")->SetActive(false);
  Step();
  EXPECT_EQ(Sorted(), (std::vector<int64_t>{})) << "the uids it wrote are its own";
  // Descending has stayed true in its own storage while the control was off, so the uids come back
  // reversed.
  Node("Sort")->SetActive(true);
  Step();
  EXPECT_EQ(Sorted(), (std::vector<int64_t>{7, 6, 5}));
}

/// The ant and the moth work 5 at the place, the bee 1.
class InsectUidKeys : public rules::logic::InsectTest {};

TEST_F(InsectUidKeys, UidsGoBySmallestKeyFirstOrTheWholeOrderReversed) {
  OnWorker([&] {
    // The map is keyed by place; 71 is the one that dpWorkPlace names below.
    Data(kAnt).WorkEfficiencyMap->SetItem(71, Double::New(5));
    Data(kBee).WorkEfficiencyMap->SetItem(71, Double::New(1));
    Data(kMoth).WorkEfficiencyMap->SetItem(71, Double::New(5));
  });
  Step();
  const auto sorted = AddBound<DPStorageForList>(
      "DPStorageForList", {{"typeName", "Orvanta|" + TypeOf<orvanta::List<Int64>>().FullName()}});
  // Kept in a variable, unlike the other inputs, because the test changes it while the control is
  // bound.
  const Ref<Boolean> descending = Boolean::New(false);
  AddBound<DataControl>("DCInsectUidSort",
                        {{"dpStorageList", sorted},
                         {"dpOriginList", Given(orvanta::List<Int64>::New(std::vector<int64_t>{kAnt, kBee, kMoth}))},
                         {"dpSortType", Given(Int64::New(0))},
                         {"dpDescending", Given(descending)},
                         {"dpWorkPlace", Given(Int64::New(71))}});
  const auto uids = [&] {
    std::vector<int64_t> found;
    for (const Ref<Int64>& uid : *Cast<orvanta::List<Int64>>(sorted->Value())) found.push_back(uid->Value());
    return found;
  };
  ASSERT_TRUE(StepUntil([&] { return !uids().empty(); }));
  EXPECT_EQ(uids(), (std::vector<int64_t>{kBee, kAnt, kMoth})) << "equal keys keep the source's order";
  descending->SetValue(true);
  // The reverse of bee, ant, moth. A stable sort by largest key would give ant, moth, bee instead,
  // with the equal pair still in source order.
  const std::vector<int64_t> reversed{kMoth, kAnt, kBee};
  EXPECT_TRUE(StepUntil([&] { return uids() == reversed; })) << "equal keys come reversed with the rest";
}

/// The insects' keys differ: the bee works best at place 71, the ant walks fastest, the moth needs no bubbles.
class InsectKeys : public rules::logic::InsectTest {
 protected:
  // Tid 11 points to consumption row 5 with speed 3, tid 12 to row 6 with speed 1. Row number and
  // speed thus rank the two in opposite ways, and tid 13 names no row at all.
  void SetUp() override {
    InsectTest::SetUp();
    Install(R"(
      table InsectTable
        11  bubble_consumption=5
        12  bubble_consumption=6
        13
      table InsectBubbleConsumptionTable
        5  speed=3
        6  speed=1
    )");
    OnWorker([&] {
      const std::tuple<Uid, double, double> keys[] = {{kAnt, 1, 3}, {kBee, 5, 1}, {kMoth, 2, 2}};
      for (const auto& [uid, efficiency, speed] : keys) {
        Data(uid).WorkEfficiencyMap->SetItem(71, Double::New(efficiency));
        Data(uid).MoveSpeed->SetValue(speed);
      }
    });
    Step();
  }
  // Reads the output of either control: a Resource element gives its uid, any other is taken for
  // an Int64.
  static std::vector<int64_t> Numbers(Ptr<DPStorageForList> list) {
    std::vector<int64_t> found;
    for (const Ref<Object>& each : *Cast<ICollectionList>(list->Value())) {
      found.push_back(As<Resource>(each) ? Cast<Resource>(each)->Uid() : Cast<Int64>(each)->Value());
    }
    return found;
  }
};

TEST_F(InsectKeys, UidsGoBySpeedOrBubblesSmallestFirst) {
  // Type 1 compares move speeds, bee 1, moth 2, ant 3. Type 2 compares bubbles, where the moth,
  // needing none, comes first.
  const std::pair<int64_t, std::vector<int64_t>> cases[] = {{1, {kBee, kMoth, kAnt}}, {2, {kMoth, kBee, kAnt}}};
  for (const auto& [type, expected] : cases) {
    SCOPED_TRACE(type);
    const auto sorted = AddBound<DPStorageForList>(
        "DPStorageForList", {{"typeName", "Orvanta|" + TypeOf<orvanta::List<Int64>>().FullName()}});
    AddBound<DataControl>("DCInsectUidSort",
                          {{"dpStorageList", sorted},
                           {"dpOriginList", Given(orvanta::List<Int64>::New(std::vector<int64_t>{kAnt, kBee, kMoth}))},
                           {"dpSortType", Given(Int64::New(type))},
                           {"dpDescending", Given(Boolean::New(false))},
                           {"dpWorkPlace", Given(Int64::New(71))}});
    // Each case binds a new storage and control, so a filled list can come from this case alone.
    ASSERT_TRUE(StepUntil([&] { return !Numbers(sorted).empty(); }));
    EXPECT_EQ(Numbers(sorted), expected);
  }
}

TEST_F(InsectKeys, ResourcesGoByEfficiencyAtTheGivenPlaceOrBySpeedLargestFirst) {
  // Type 2 at place 71 ranks the efficiencies 5, 2, 1. At place 72 this fixture sets none, and the
  // result is neither the pack's order nor that of place 71. Type 3 ranks the speeds 3, 2, 1 and
  // gets place 0.
  const struct {
    int64_t type, place;
    std::vector<int64_t> uids;
  } cases[] = {{2, 71, {kBee, kMoth, kAnt}}, {2, 72, {kAnt, kBee, kMoth}}, {3, 0, {kAnt, kMoth, kBee}}};
  for (const auto& [type, place, expected] : cases) {
    SCOPED_TRACE(testing::PrintToString(std::pair(type, place)));
    const Ref<orvanta::List<Resource>> pack = orvanta::List<Resource>::New();
    // Added as moth, bee, ant, an order that none of the cases expects, so a list passed through
    // unsorted would fail each of them.
    for (const Uid uid : {kMoth, kBee, kAnt}) pack->AddItem(rules::logic::FindInsect(uid));
    const auto found = AddBound<DPStorageForList>(
        "DPStorageForList", {{"typeName", "Orvanta|" + TypeOf<orvanta::List<Resource>>().FullName()}});
    AddBound<DataControl>("DCInsectResourceSort", {{"dpStorageList", found},
                                                   {"dpOriginList", Given(pack)},
                                                   {"dpTrigger", Given(Boolean::New(false))},
                                                   {"dpSortType", Given(Int64::New(type))},
                                                   {"dpSortParam", Given(Int64::New(place))},
                                                   {"dpRarityFilter", Given(Int64::New(0))},
                                                   {"dpTalentFilter", Given(Int64::New(0))},
                                                   {"dpStrengthFilter", Given(Int64::New(0))}});
    ASSERT_TRUE(StepUntil([&] { return !Numbers(found).empty(); }));
    EXPECT_EQ(Numbers(found), expected);
  }
}

}  // namespace
}  // namespace project
