/*
 * These tests bind the dungeon data providers by name over a small set of tables and check the
 * values they give as their inputs, the player's tasks and the clear counters change. The fixture
 * installs the tables and logs the player in; a test then changes a bound number, pushes a task
 * state or sets a counter, and reads the provider again. Changes to bound numbers take effect in
 * the next Step, which is why several tests set two values in one frame and look at what comes out
 * in turn.
 */
#include "orvanta/task/counter/task_counter_manager.h"
#include "project/bound/world/world_fixture.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_living_kinds.h"
#include "rules/structure/protobuf_utility.h"
#include "support/rules/fight_attribute_types.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// Dungeons 1 to 5 form one line in sea area 10 (6 follows 3 too, but after 4 in the sea area's list); 7 is an island
/// dungeon and 8 a dungeon behind task 31. Sea area 20 unlocks with task 32; 30 has no dungeons.
class DungeonProviders : public WorldTest {
 protected:
  // The order matters: the tables come first, then the saved data, and LogIn last, since the
  // player starts from what is saved by then.
  void SetUp() override {
    StartSingletons(R"(
table FightAttributeTypeTable
  3001009  base_value=1 calc=1
table FightConstantTable
  2  value=1
table CounterTable
  Clear1 = 7301  type=CounterTypeCode.CLEAR_DUNGEON link=["1"]
  Clear2 = 7302  type=CounterTypeCode.CLEAR_DUNGEON link=["2"]
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  31
  32
  41
  42  limit=[31]
table DungeonTable  sea_area=10 type=2
  1  tasks=[41, 42, 99]
  2  front_dungeon=1
  3  front_dungeon=2
  4  front_dungeon=3
  5  front_dungeon=4
  6  front_dungeon=3
  7  type=1 condition=31
  8  condition=31
table SeaAreaTable
  10  dungeons=[5, 4, 6, 7, 8]
  20  dungeons=[9] unlock_task=32
  30
)");
    CompleteFightAttributeTypes();
    // The property is stored as an encoded 0, so the player starts in no dungeon and a test can
    // later fetch the property and set it.
    const Ref<Int64> noDungeon = Int64::New(0);
    (*saved.logic.mutable_dynamic_property_map())[logic::DynamicPropertyCode::G_DUNGEON] =
        ProtobufUtility::Encode(ProtobufUtility::ToCode(noDungeon), noDungeon);
    LogIn();
    Step();
  }
};

TEST_F(DungeonProviders, ADungeonsLineItsTypeAndItsFrontDungeon) {
  const Ref<Int64> dungeon = Int64::New(3);
  const auto line = AddBound("DPDungeonList", {{"dataProvider", Given(dungeon)}});
  const auto isIsland = AddBound("DPDungeonIsTargetType", {{"dataProvider", Given(dungeon)}, {"type", int64_t{1}}});
  const auto unlocked = AddBound("DPDungeonUnlockForFront", {{"dataProvider", Given(dungeon)}});
  const auto type = AddBound("DPDungeonType", {{"type", int64_t{2}}});
  EXPECT_THAT(NumbersOf(line), ElementsAre(1, 2, 3, 4, 5)) << "5 is found by a second pass; 6 is not followed";
  EXPECT_FALSE(Shown<Boolean>(isIsland));
  EXPECT_FALSE(Shown<Boolean>(unlocked)) << "dungeon 2 was never cleared";
  EXPECT_EQ(Shown<Int64>(type), 2);

  // Counter 7302 is linked to dungeon 2, the front of 3, so a value of 1 here opens 3. Counter
  // 7301 stays untouched, which keeps 2 closed behind 1.
  TaskCounterManager::Instance()->GetCounter(7302)->SetValue(1);
  const struct {
    Tid dungeon;
    bool isIsland, unlocked;
  } cases[] = {{1, false, true}, {3, false, true}, {2, false, false}, {7, true, true}, {9, false, false}};
  // Dungeons 1 and 7 have no front dungeon and count as unlocked, even though 7 has a condition on
  // task 31: this provider looks at the front alone. Tid 9 has no row and gives false for both.
  for (const auto& [tid, island, open] : cases) {
    dungeon->SetValue(tid);
    Step();
    EXPECT_EQ(Shown<Boolean>(isIsland), island) << tid;
    EXPECT_EQ(Shown<Boolean>(unlocked), open) << tid;
  }
  EXPECT_FALSE(line->Value()) << "a dungeon without a row";
  // The front of 4 is 3, and the counter table links only to 1 and 2.
  dungeon->SetValue(4);
  Step();
  EXPECT_FALSE(Shown<Boolean>(unlocked)) << "its front has no clear counter";

  std::vector<bool> written;
  // The event is raised for every Boolean, so the handler keeps only the writes to the value that
  // this provider shows.
  const Subscription sets = Boolean::OnSetEvent.Subscribe([&](Ptr<ObjectOf<bool>> target, bool, bool value) {
    if (Same(target, unlocked->Value())) written.push_back(value);
  });
  // No Step lies between the two values. Dungeon 1 has no front and gives true, then 2 gives false
  // because 1 was never cleared; a provider that read only the last value would write just false.
  dungeon->SetValue(1);
  dungeon->SetValue(2);
  Step();
  EXPECT_THAT(written, ElementsAre(true, false)) << "each tid of the frame in turn";
}

TEST_F(DungeonProviders, DungeonsAndSeaAreasAreListedOnceUnlocked) {
  const Ref<Int64> seaArea = Int64::New(10), type = Int64::New(1), dungeon = Int64::New(1);
  const auto dungeons =
      AddBound("DPDungeonUISeaAreaDungeonList", {{"dataProvider", Given(seaArea)}, {"typeDataProvider", Given(type)}});
  const auto seaAreas = AddBound("DPDungeonUIUnlockSeaAreaList");
  const auto tasks = AddBound("DPDungeonTaskListForUi", {{"dataProvider", Given(dungeon)}});
  EXPECT_THAT(NumbersOf(dungeons), ElementsAre(7)) << "an island dungeon whatever its condition";
  EXPECT_THAT(NumbersOf(seaAreas), ElementsAre(10));
  EXPECT_THAT(NumbersOf(tasks), ElementsAre(41)) << "42 waits on 31, and 99 has no row";
  type->SetValue(2);
  Step();
  // Dungeons 1, 2 and 3 also name sea area 10 and have type 2, but they are absent from its list
  // [5, 4, 6, 7, 8]. Dungeon 8 is in the list but waits on task 31.
  EXPECT_THAT(NumbersOf(dungeons), ElementsAre(4, 5, 6)) << "those of the sea area's list, by tid";
  // Task 31 releases dungeon 8 and task 42, and task 32 releases sea area 20. Area 30 needs no
  // task yet stays out, as it has no dungeons.
  Push(31, kOver);
  Push(32, kOver);
  EXPECT_THAT(NumbersOf(dungeons), ElementsAre(4, 5, 6, 8));
  EXPECT_THAT(NumbersOf(seaAreas), ElementsAre(10, 20));
  EXPECT_THAT(NumbersOf(tasks), ElementsAre(41, 42));
  dungeon->SetValue(2);
  Step();
  EXPECT_THAT(NumbersOf(tasks), IsEmpty());

  std::string heard;
  const auto note = [&](char sign) {
    return
        [&heard, sign](Ptr<Object>, const Reference& key, const Reference&) { heard += Format("{0}{1} ", sign, key); };
  };
  // The handlers sit on the list object itself, which is empty at this point, so the provider must
  // refill this same object for its changes to be heard.
  const Ptr<ICollection> list = Cast<ICollection>(tasks->Value());
  const Subscription adding = list->OnItemAdd.Subscribe(note('+'));
  const Subscription deleting = list->OnItemDeleted.Subscribe(note('-'));
  dungeon->SetValue(1);
  dungeon->SetValue(2);
  Step();
  // The keys are positions: dungeon 1 adds 41 at 0 and 42 at 1, then dungeon 2, which has no
  // tasks, empties the list from the end.
  EXPECT_EQ(heard, "+0 +1 -1 -0 ") << "each tid of the frame fills the list in turn";
}

TEST_F(DungeonProviders, TheSeaAreasAreReadAgainOnlyOnceATaskThatHoldsOneBackIsOver) {
  const auto seaAreas = AddBound("DPDungeonUIUnlockSeaAreaList");
  const Ptr<binding::Hearer> hearer = binding::Hearer::Of(seaAreas);
  Push(31, kOver);  // it holds back a dungeon, not a sea area
  // Starting the task is not enough to open area 20; it has to be over.
  Push(32, kStart);
  EXPECT_EQ(hearer->heard, "") << "20 is still held back";
  Push(32, kOver);
  EXPECT_NE(hearer->heard, "");
  EXPECT_THAT(NumbersOf(seaAreas), ElementsAre(10, 20));
}

// The dungeon under way lists those tasks of its row that the player holds, and each one that comes later.
TEST_F(DungeonProviders, TheDungeonUnderWayListsTheTasksThatThePlayerHolds) {
  tarnwick::TarnwickManager::Instance()->GetDynamicProperty<Int64>(logic::DynamicPropertyCode::G_DUNGEON)->SetValue(1);
  const auto tasks = AddBound("DPDungeonTaskList");
  EXPECT_THAT(NumbersOf(tasks), IsEmpty()) << "none of 41, 42 and 99 is held";
  Push(41, kStart);
  EXPECT_THAT(NumbersOf(tasks), ElementsAre(41));
  Push(41, kOver);
  EXPECT_THAT(NumbersOf(tasks), ElementsAre(41)) << "a finished task stays";

  // The held task 41 must leave the list with its dungeon, and 42, which is in the row of dungeon
  // 1 only, must not enter it when it starts afterwards.
  tarnwick::TarnwickManager::Instance()->GetDynamicProperty<Int64>(logic::DynamicPropertyCode::G_DUNGEON)->SetValue(2);
  Step();
  EXPECT_THAT(NumbersOf(tasks), IsEmpty());
  Push(42, kStart);
  EXPECT_THAT(NumbersOf(tasks), IsEmpty()) << "the tasks of the dungeon left behind";
}

TEST_F(DungeonProviders, AnEntranceSaysWhereItLeadsAndWhetherItIsOpen) {
  const Ptr<SpriteDungeonEntrance> entrance = Cast<SpriteDungeonEntrance>(AddComponentByName(
      "SpriteDungeonEntrance", {{"uidInScene", int32_t{61}}, {"dungeonTid", int64_t{8}}}, SceneObject::Create("Gate")));
  // This sprite has a uid but is no entrance, so looking up 62 below finds something that leads
  // nowhere.
  AddComponentByName("SpriteAlive", {{"uidInScene", int32_t{62}}}, SceneObject::Create("Rock"));
  const Ref<Int64> uid = Int64::New(61);
  const auto leadsTo = AddBound("DPDungeonEntranceDungeonTid", {{"dataProvider", Given(uid)}});
  const auto open = AddBound("DPDungeonEntranceAvailable", {{"sprite", Ref<Component>(entrance)}});
  EXPECT_EQ(Shown<Int64>(leadsTo), 8);
  EXPECT_FALSE(Shown<Boolean>(open)) << "task 31 is not over";
  // The entrance's own flag decides what the provider shows from here on; task 31 is still not
  // over.
  entrance->SetAvailable(true);
  Step();
  EXPECT_TRUE(Shown<Boolean>(open));
  // A change on another thread is heard on this one, by which time the entrance may say otherwise.
  entrance->SetAvailable(false);
  // The worker's true lies between two false values set on this thread, all before the Step. The
  // provider must therefore read the entrance when the word arrives; passing on the value sent
  // would show true.
  OnWorker([&] { entrance->SetAvailable(true); });
  entrance->SetAvailable(false);
  Step();
  EXPECT_FALSE(Shown<Boolean>(open)) << "the word from the other thread is stale";
  // Uid 62 is the rock and 63 belongs to no sprite, so both give 0. Going back to 61 shows that
  // the provider recovers after a failed lookup.
  for (const auto& [value, expected] : std::vector<std::pair<int64_t, int64_t>>{{62, 0}, {63, 0}, {61, 8}}) {
    uid->SetValue(value);
    Step();
    EXPECT_EQ(Shown<Int64>(leadsTo), expected) << value;
  }
}

}  // namespace
}  // namespace project
