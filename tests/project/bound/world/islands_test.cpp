/*
 * Checks the providers for islands and the areas they lie in: open, unlocked and new states, fish,
 * compasses, and the lists of areas and sea areas. SetUp starts the singletons on a small world
 * whose areas unlock through tasks, and logs in with one island already visited. Tests push task
 * states, raise island events or change bound sources, and then compare the shown values. Several
 * of them also count assignments or keep old elements, since a repeated write or a reused element
 * cannot be seen from the values alone.
 */
#include "project/bound/red_dot/red_dot_data_manager.h"
#include "project/common.h"
#include "project/singletons/island.h"
#include "world_fixture.h"

namespace project {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// Area 1 (task 41) holds islands 1 and 2 and leads to area 2 (task 42); area 3 is open from the start. Island 4 is
/// visited at login and closes with task 50.
class IslandProviders : public WorldTest {
 protected:
  void SetUp() override {
    // The tables are linked in chains that the tests follow. Compass 555 is the link of the
    // counter that task 41 asks for, and task 41 unlocks area 1. Areas 1 and 3 both have islands
    // in sea area 10, while pool 79 of island 1 has no row.
    StartSingletons(R"(
table CounterTable
  Compass = 7300  type=CounterTypeCode.COMMIT_COMPASS link=["555"]
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  41  counter=[Compass] counter_value=[1]
  42
  31
  50  type=TaskTypeCode.CONDITION
table IslandAreaTable
  1  unlock_task=41 islands=[1, 2] next=2
  2  unlock_task=42 islands=[3]
  3  islands=[5]
table IslandTable
  1  sea_area=10 island_area=1 unlock_condition=31
  2  sea_area=10 island_area=1 troubadour=true
  3  sea_area=20 island_area=2 condition=42
  4  sea_area=30 shutdown=50
  5  sea_area=30 island_area=3
  6  sea_area=10 island_area=3
  7  sea_area=10 island_area=1
table IslandFishPoolTable
  1  fish_pool=[71, 79, 72]
table FishPoolTable
  71  fish=[901, 902]
  72  fish=[902, 903]
)",
                    {&TypeOf<RedDotDataManager>()});
    // The base entity with its visited islands is prepared before the login, so island 4 is known
    // as visited from the start and its sea area 30 with it.
    LoggedInEntity(
        kBaseUid, EntityCodeCode::BASE,
        {{logic::DynamicPropertyCode::F_BASE_VISITED_ISLAND_LIST, List<Int64>::New(std::vector<int64_t>{4})}});
    LogIn();
    Step();
  }
};

TEST_F(IslandProviders, AnIslandsStateFollowsItsTasksAndItsRedDot) {
  const Ref<Int64> island = Int64::New(1), closing = Int64::New(4);
  const auto open = AddBound("DPIslandOpen", {{"dpIslandTid", Given(island)}});
  const auto unlocked = AddBound("DPIslandUnlocked", {{"dpIslandTid", Given(island)}});
  const auto isNew = AddBound("DPIslandIsNew", {{"dpIslandTid", Given(island)}});
  const auto closes = AddBound("DPIslandOpen", {{"dpIslandTid", Given(closing)}});
  const struct {
    Tid task;
    TaskState state;
    bool open, unlocked, isNew, closes;
  } steps[] = {
      {0, kStart, false, false, false, true},
      {31, kOver, false, false, false, true},
      {41, kOver, true, true, true, true},
      {50, kComplete, true, true, true, false},
  };
  for (const auto& step : steps) {
    // Task 0 marks the first row, which checks the state before anything is pushed.
    if (step.task) Push(step.task, step.state);
    Step();
    EXPECT_EQ(Shown<Boolean>(open), step.open) << step.task;
    EXPECT_EQ(Shown<Boolean>(unlocked), step.unlocked) << step.task;
    EXPECT_EQ(Shown<Boolean>(isNew), step.isNew) << step.task;
    EXPECT_EQ(Shown<Boolean>(closes), step.closes) << step.task;
  }
  EXPECT_TRUE(Island::IsIslandOpened(4)) << "a closed island stays in the open set; the event decides";

  // Another island's dot is followed at once, the old one no longer; an island without a row has none.
  const Ptr<DataProvider> sameProvider = isNew;
  // Island 5 is new because its area is open from the start and nobody has been there, while
  // island 4 was visited before the login.
  for (const auto& [tid, expected] : std::vector<std::pair<int64_t, bool>>{{9, false}, {5, true}, {4, false}}) {
    island->SetValue(tid);
    Step();
    EXPECT_EQ(Shown<Boolean>(isNew), expected) << tid;
  }
  EXPECT_TRUE(Same(sameProvider->Value(), isNew->Value()));
  // The visit concerns island 1, but the provider now follows island 4 and stays False.
  Island::OnVisitedIslandAdded.Raise(1);
  Step();
  EXPECT_FALSE(Shown<Boolean>(isNew));
}

TEST_F(IslandProviders, AnotherIslandsUnlockAssignsNothing) {
  const auto locked = AddBound("DPIslandUnlocked", {{"dpIslandTid", Given(Int64::New(3))}});
  const auto unlocked = AddBound("DPIslandUnlocked", {{"dpIslandTid", Given(Int64::New(1))}});
  ASSERT_FALSE(Shown<Boolean>(unlocked));
  std::vector<std::string> assigned;
  // The handler sees the writes to Booleans in general and keeps those to the two providers'
  // values. A repeated False for island 3 would leave its value as it was, and only this record
  // would show it.
  const Subscription sets = Boolean::OnSetEvent.Subscribe([&](Ptr<ObjectOf<bool>> target, bool, bool now) {
    if (Same(target, locked->Value())) assigned.push_back(Format("3 {0}", now));
    if (Same(target, unlocked->Value())) assigned.push_back(Format("1 {0}", now));
  });
  Push(41, kOver);  // unlocks islands 1 and 2
  Step();
  EXPECT_THAT(assigned, ElementsAre("1 True"));
  EXPECT_FALSE(Shown<Boolean>(locked));
}

TEST_F(IslandProviders, FishOfAnIslandAndTheFirstIslandOfACompass) {
  const Ref<Int64> island = Int64::New(1), compass = Int64::New(555);
  const auto fish = AddBound("DPIslandFishMapTest", {{"dpIslandTid", Given(island)}});
  const auto first = AddBound("DPIslandTidByCompass", {{"dpCompassTid", Given(compass)}});
  // Pools 71 and 72 both hold fish 902, which appears once.
  EXPECT_THAT(Keys(fish), ElementsAre(901, 902, 903)) << "once each, and a pool without a row adds nothing";
  // The compass leads through its counter to task 41, from there to area 1, and so to that area's
  // first island.
  EXPECT_EQ(Shown<Int64>(first), 1);
  const Ptr<Object> fishOfFirst = fish->Value();
  island->SetValue(2);
  compass->SetValue(556);
  Step();
  // Island 2 has no pool row and gives an empty map, whereas the unknown compass below gives no
  // value at all.
  EXPECT_THAT(Keys(fish), IsEmpty());
  EXPECT_FALSE(Same(fishOfFirst, fish->Value())) << "another island makes a new map";
  EXPECT_FALSE(first->Value()) << "a compass that opens no area";
}

TEST_F(IslandProviders, AreasOfASeaAreaAndTheNextToUnlock) {
  const Ref<Int64> seaArea = Int64::New(10), area = Int64::New(2);
  const Ref<List<Int64>> areas = List<Int64>::New(std::vector<int64_t>{3, 1, 2});
  const auto list = AddBound("DPIslandAreaList", {{"seaAreaTidDataProvider", Given(seaArea)}});
  const auto next = AddBound("DPIslandAreaNext", {{"areaListDataProvider", Given(areas)}});
  const auto troubadour = AddBound("DPIslandAreaUnlockIsland", {{"areaDataProvider", Given(area)}});
  // Three islands of sea area 10 lie in area 1 and one in area 3. Area 3 comes first although its
  // island has a later row, because it is unlocked.
  EXPECT_THAT(NumbersOf(list), ElementsAre(3, 1)) << "the unlocked first, each once";
  // Area 3 is open already, so area 1 is the first locked one in the order of the source. Once all
  // are unlocked the result is 0.
  EXPECT_EQ(Shown<Int64>(next), 1);
  // Area 1 leads to area 2, so the island sought lies in area 1: island 2, the one marked as
  // troubadour there.
  EXPECT_EQ(Shown<Int64>(troubadour), 2);
  Push(41, kOver);
  EXPECT_EQ(Shown<Int64>(next), 2);
  Push(42, kOver);
  EXPECT_EQ(Shown<Int64>(next), 0);
  const Ptr<Object> first = list->Value();
  area->SetValue(1);
  seaArea->SetValue(20);
  Step();
  EXPECT_EQ(Shown<Int64>(troubadour), 0) << "no area leads to the first";
  EXPECT_THAT(NumbersOf(list), ElementsAre(2));
  EXPECT_FALSE(Same(first, list->Value())) << "another sea area makes a new list";

  std::vector<int64_t> assigned;
  const Subscription sets = Int64::OnSetEvent.Subscribe([&](Ptr<ObjectOf<int64_t>> target, int64_t, int64_t value) {
    if (Same(target, troubadour->Value())) assigned.push_back(value);
  });
  // The area ends where it began, so the final value would be 0 in any case; the recorded writes
  // show that the 2 in between was handled as well.
  area->SetValue(2);
  area->SetValue(1);
  Step();
  EXPECT_THAT(assigned, ElementsAre(2, 0)) << "each change writes the island of the area it carried";
}

TEST_F(IslandProviders, UnlockedAreasAndIslandsFollowTheirSources) {
  const Ref<List<Int64>> areas = List<Int64>::New(std::vector<int64_t>{1, 3});
  const Ref<List<Int64>> islands = List<Int64>::New(std::vector<int64_t>{2, 9});
  const Ref<Int64> area = Int64::New(1);
  const auto unlockedAreas = AddBound("DPUnlockedIslandAreaList", {{"dpSourceList", Given(areas)}});
  const auto ofArea = AddBound(
      "DPIslandAreaForArea", {{"areaTidDataProvider", Given(area)}, {"unlockIslandListDataProvider", Given(islands)}});
  // Area 3 has no task and is listed at once, while area 1 waits for task 41.
  EXPECT_THAT(NumbersOf(unlockedAreas), ElementsAre(3));
  // Island 9 has no row and therefore belongs to no area.
  EXPECT_THAT(NumbersOf(ofArea), ElementsAre(2));

  Push(41, kOver);
  // Area 1 is appended when it unlocks, behind area 3, although it comes first in the source.
  EXPECT_THAT(NumbersOf(unlockedAreas), ElementsAre(3, 1));
  areas->AddItem(Int64::New(2));
  Step();
  Push(42, kOver);
  EXPECT_THAT(NumbersOf(unlockedAreas), ElementsAre(3, 1)) << "all were unlocked, so unlocks are no longer heard";

  // The element is held past its removal, to check that the list lets it go without changing its
  // number.
  const Ref<Int64> shownIsland = Cast<List<Int64>>(ofArea->Value())->GetItem(0);
  islands->AddItem(Int64::New(1));
  islands->AddItem(Int64::New(1));
  islands->AddItem(Int64::New(3));
  islands->DelItem(0);
  Step();
  // Of the islands added, both entries of 1 are kept, so duplicates are not merged, and island 3
  // lies in area 2.
  EXPECT_THAT(NumbersOf(ofArea), ElementsAre(1, 1)) << "appended as they come, and another area's left out";
  EXPECT_EQ(shownIsland->Value(), 2) << "an island taken out is left whole for whoever holds it";
  const Ref<Int64> shownArea = Cast<List<Int64>>(unlockedAreas->Value())->GetItem(0);
  // The source now reads 1, 3, 2, so index 1 takes out area 3.
  areas->DelItem(1);
  Step();
  EXPECT_THAT(NumbersOf(unlockedAreas), ElementsAre(1));
  EXPECT_EQ(shownArea->Value(), 3);
  const Ref<Int64> listedIsland = Cast<List<Int64>>(ofArea->Value())->GetItem(0);
  // No island lies in area 8, so the list ends up empty.
  area->SetValue(8);
  Step(2);
  EXPECT_THAT(NumbersOf(ofArea), IsEmpty());
  EXPECT_EQ(listedIsland->Value(), 1) << "another area leaves the old list's islands whole";
}

TEST_F(IslandProviders, VisitedSeaAreasStayInAscendingOrderAndOnlyGrowAtTheEnd) {
  const auto visited = AddBound("DPVisitedSeaAreaList");
  EXPECT_THAT(NumbersOf(visited), ElementsAre(30));
  const Ref<Int64> first = Cast<List<Int64>>(visited->Value())->GetItem(0);
  // The sea areas arrive out of order, and 30 is there already. The event is taken at its word, so
  // 30 is listed a second time.
  for (const Tid seaArea : {40, 10, 30}) Island::OnVisitedSeaAreaAdded.Raise(seaArea);
  Step();
  EXPECT_THAT(NumbersOf(visited), ElementsAre(10, 30, 30, 40));
  // Insertion at the front moves the numbers, not the elements: the element that held 30 now holds
  // 10. Whoever keeps an element of this list therefore sees its number change.
  EXPECT_TRUE(Same(first, Cast<List<Int64>>(visited->Value())->GetItem(0))) << "the element took the new value";
}

}  // namespace
}  // namespace project
