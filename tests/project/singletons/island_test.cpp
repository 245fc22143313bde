/*
 * Checks when islands and their areas unlock, open and close, and when visits, ships and
 * facilities are announced. SetUp loads one set of tables for the whole suite, subscribes to eight
 * events under short names and logs in, so a test starts from a derived state. From there Push
 * moves tasks, AddTo grows a list property and PushEntity brings entities. The expected lists fix
 * the order of events as well as their content.
 */
#include "project/singletons/island.h"
#include "orvanta/task/task_manager.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "project/scene/other_player_display_manager.h"
#include "rules/logic/properties.schema.h"
#include "support/project/singleton_fixture.h"
#include "support/rules/game_tasks.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Prop = logic::DynamicPropertyCode;

constexpr Uid kStoreUid = 2;

class Islands : public SingletonTest {
 protected:
  void SetUp() override {
    // Areas 1 and 2 wait for tasks 41 and 42, area 3 for nothing. 4, 6 and 8 lie in no area. 4 and
    // 8 share shutdown task 50, and 8 also needs 61 before it opens.
    StartSingletons(R"(
entity ShipStore = 7681
entity ShipKind = 7809
table CounterTable
  Compass = 7300  type=CounterTypeCode.COMMIT_COMPASS link=["555"]
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  41  counter=[Compass] counter_value=[1]
  42
  31
  32
  50  type=TaskTypeCode.CONDITION
  60
  61
  62
table IslandAreaTable
  1  unlock_task=41 islands=[1, 2]
  2  unlock_task=42 islands=[3, 7]
  3  islands=[5]
table IslandTable
  1  sea_area=10 island_area=1 unlock_condition=31
  2  sea_area=10 island_area=1 condition=32
  3  sea_area=20 island_area=2 condition=42
  4  sea_area=30 shutdown=50
  5  sea_area=30 island_area=3
  6  sea_area=30 unlock_condition=62
  7  sea_area=20 island_area=2 unlock_condition=42
  8  sea_area=30 shutdown=50 condition=61
table FacilityTaskExtensionTable
  60
  61
)");
    LoggedInEntity(kBaseUid, EntityCodeCode::BASE,
                   {{Prop::F_BASE_VISITED_ISLAND_LIST, List<Int64>::New(std::vector<int64_t>{4})}});
    LoggedInEntity(kStoreUid, EntityCodeCode::SHIP_STORE,
                   {{Prop::F_DOCK_OWNED_MAINSHIP_LIST, List<Int64>::New(std::vector<int64_t>{700})}});
    // Facility 60's task is over before the login, so pushing it again later must announce
    // nothing.
    Held(60, kOver);
    for (auto* event : {&Island::OnIslandOpened, &Island::OnIslandClosed, &Island::OnIslandUnlocked,
                        &Island::OnIslandAreaUnlocked, &Island::OnVisitedSeaAreaAdded, &Island::OnVisitedIslandAdded,
                        &Facility::OnFacilityUnlocked, &Ship::OnNewShipGet}) {
      // Matched to the events above by position: both lists must keep the same order and length.
      const char* names[] = {"opened", "closed", "unlocked", "area", "sea", "visited", "facility", "ship"};
      Hear(*event, names[heardEvents++]);
    }
    LogIn();
    Step();
  }

  // Appends in a transaction on the worker. The property must already be there, as
  // GetDynamicProperty is used without a check; SetUp creates both lists used here.
  void AddTo(Uid entityUid, Tid property, int64_t value) {
    OnWorker([&] {
      TransactionScope transaction;
      TarnwickManager::Instance()->GetEntity(entityUid)->GetDynamicProperty<List<Int64>>(property)->AddItem(
          Int64::New(value));
      transaction.Commit(false);
    });
    Digest();
  }

  int heardEvents = 0;
};

TEST_F(Islands, TheDerivationSeesTheLoginAndAnnouncesNothing) {
  EXPECT_THAT(Heard(), IsEmpty());
  // 4 has no condition and 5 lies in area 3, which needs no task. 8 has no area either but still
  // waits for 61.
  EXPECT_THAT(Island::OpenedIslandList().Keys(), ElementsAre(4, 5));
  EXPECT_TRUE(Island::IsIslandAreaUnlocked(3) && !Island::IsIslandAreaUnlocked(1));
  EXPECT_TRUE(Island::IsIslandVisited(4) && !Island::IsIslandVisited(1));
  // The visited island 4 lies in sea area 30, so the sea area is derived from the visit.
  EXPECT_THAT(Island::VisitedSeaAreaList().Keys(), ElementsAre(30));
  // Area 1 unlocks by task 41, whose counter Compass links to 555; that chain leads from the
  // compass to the area.
  EXPECT_THAT(*Island::GetIslandAreaTidesByCompassTid(555), ElementsAre(1));
  EXPECT_EQ(Island::GetIslandAreaTidesByCompassTid(556), nullptr);
}

TEST_F(Islands, EachTaskEventRaisesIslandsThenOpeningsThenTheArea) {
  // 31 alone does nothing, as island 1 still waits for its area. 41 then brings islands 1 and 2
  // along with area 1. Island 2 is announced as opened again when its own condition 32 is over.
  // The shutdown task acts at Complete, and Over on its own closes nothing.
  const struct {
    Tid task;
    TaskState state;
    std::vector<std::string> heard;
  } cases[] = {
      {31, kOver, {}},
      {41, kOver, {"unlocked 1", "unlocked 2", "opened 1", "opened 2", "area 1"}},
      // 7 waits for the same task as its area: it is unlocked once.
      {42, kOver, {"unlocked 3", "unlocked 7", "opened 3", "opened 7", "area 2"}},
      {50, kOver, {}},
      {50, kComplete, {"closed 4", "closed 8"}},
      {32, kOver, {"opened 2"}},
      {61, kComplete, {}},
      {61, kOver, {"facility 61"}},  // 8 was closed before it could open
      {60, kOver, {}},
  };
  for (const auto& [task, state, expected] : cases) {
    // The reconnect before the shutdown pushes also shows that task 50 is still followed on the
    // new connection.
    if (task == 50) Reconnect();
    Push(task, state);
    EXPECT_EQ(Heard(), expected) << task;
  }
  EXPECT_TRUE(Island::IsIslandClosed(4) && Island::IsIslandOpened(4)) << "it stays in the open set";
  EXPECT_THAT(*Island::GetIslandAreaTidesByCompassTid(555), ElementsAre(1));
}

TEST_F(Islands, AnIslandShutAtTheStartIsClosedAndNeverOpened) {
  // The shutdown task is complete at a later login: its counter holds what it asks for.
  Held(50, kComplete);
  (*saved.tasks.mutable_counter_map())[rules::kCatches] = 9;
  Reconnect();
  // Reads and drops whatever the reconnect raised; only the derived state matters here.
  Heard();
  ASSERT_TRUE(TaskManager::Instance()->IsComplete(50));
  // The first derivation ran while task 50 was not complete. Running it again with the task
  // complete shows what a fresh login would give: 4 is closed and, unlike after a closing in play,
  // not in the open set.
  Island::Instance()->Rederive();
  EXPECT_TRUE(Island::IsIslandClosed(4));
  EXPECT_FALSE(Island::IsIslandOpened(4));
  EXPECT_THAT(Island::OpenedIslandList().Keys(), ElementsAre(5));
}

TEST_F(Islands, AnIslandOutsideAnyAreaIsUnlockedAndOpenedByItsOwnTask) {
  EXPECT_FALSE(Island::IsIslandUnlocked(6));
  // With no area to wait for, its unlock_condition 62 is enough for both events.
  Push(62, kOver);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"unlocked 6", "opened 6"}));
  EXPECT_TRUE(Island::IsIslandUnlocked(6) && Island::IsIslandOpened(6));
}

TEST_F(Islands, VisitsAndShipsAreAnnouncedAsTheyComeAlsoAfterAReconnect) {
  // Island 1 is the first one visited in sea area 10, so the sea area is announced, and before the
  // island.
  AddTo(kBaseUid, Prop::F_BASE_VISITED_ISLAND_LIST, 1);
  EXPECT_THAT(Heard(), ElementsAre("sea 10", "visited 1"));
  Reconnect();
  AddTo(kBaseUid, Prop::F_BASE_VISITED_ISLAND_LIST, 2);
  // Island 2 lies in the same sea area and raises just its own event; 404 is no island in the
  // table and raises none.
  AddTo(kBaseUid, Prop::F_BASE_VISITED_ISLAND_LIST, 404);
  EXPECT_THAT(Heard(), ElementsAre("visited 2"));

  // Ships come in two ways, as an entry in the store's list (701) and as an entity of their own
  // (702). 700 was owned at the login and is not announced.
  AddTo(kStoreUid, Prop::F_DOCK_OWNED_MAINSHIP_LIST, 701);
  PushEntity(EntityMessage(8, EntityCodeCode::SHIP, {{Prop::F_SHIP_TID, Int64::New(702)}}));
  OtherPlayerDisplayManager::EntityUidSet.Add(9);
  PushEntity(EntityMessage(9, EntityCodeCode::SHIP, {{Prop::F_SHIP_TID, Int64::New(703)}}));
  OtherPlayerDisplayManager::EntityUidSet.Clear();
  EXPECT_THAT(Heard(), ElementsAre("ship 701", "ship 702"));
}

TEST_F(Islands, AnEntityShownForAnotherPlayerIsNeverThePlayersOwn) {
  OtherPlayerDisplayManager::EntityUidSet.Add(9);
  PushEntity(EntityMessage(9, EntityCodeCode::SHIP, {{Prop::F_SHIP_TID, Int64::New(703)}}));
  const Ref<Entity> beforeOwn = FirstEntityOf(EntityCodeCode::SHIP);
  PushEntity(EntityMessage(8, EntityCodeCode::SHIP, {{Prop::F_SHIP_TID, Int64::New(702)}}));
  const Ref<Entity> own = FirstEntityOf(EntityCodeCode::SHIP);
  // Both lookups are done while uid 9 is still marked. The set is cleared before the assertions,
  // because a failing ASSERT_TRUE leaves the test at once and would leave the mark behind.
  OtherPlayerDisplayManager::EntityUidSet.Clear();
  EXPECT_FALSE(beforeOwn) << "the other player's copy came first";
  ASSERT_TRUE(own);
  EXPECT_EQ(own->Uid(), 8);
}

}  // namespace
}  // namespace project
