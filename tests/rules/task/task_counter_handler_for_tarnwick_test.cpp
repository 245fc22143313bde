/*
 * Changes of entity properties are fed to the counters through the manager's change event, with
 * only the handler under test named at the start of the game. `Change` raises the event on the
 * worker and settles, after which the tests read the counters by name.
 */
#include "rules/base/visited_entities.h"
#include "rules/common.h"
#include "rules/logic/properties.schema.h"
#include "support/rules/game_logic_test.h"
#include "tarnwick/table/logic_code.schema.h"

namespace rules {
namespace {

constexpr int64_t kLevel = tarnwick::table::DynamicPropertyCode::LEVEL;

/// Plots (20) at levels 2 and 5, and one of another player's ship; counters for the plots' levels and island 8.
class EntityCounters : public GameLogicTest {
 protected:
  void SetUp() override {
    StartGame({TypeRegistry::Find("Project.Task.TaskCounterHandlerForTarnwick")});
    Install(R"(
      entity Plot = 20
      table CounterTypeTable
        Highest = 1000001
        Lowest = 1000002
        Reached = 1000003
        Island = 1000009
      table CounterTable
        PlotHighest = 7500  type=Highest link=["20"]
        PlotLowest = 7501  type=Lowest link=["20"]
        PlotsAt2 = 7502  type=Reached link=["20", "2"]
        PlotsAt3 = 7503  type=Reached link=["20", "3"]
        PlotsAt5 = 7504  type=Reached link=["20", "5"]
        OnIsland8 = 7505  type=Island link=["8"]
    )");
    LogIn();
    first = AddEntity("Plot", {{kLevel, int64_t{2}}});
    AddEntity("Plot", {{kLevel, int64_t{5}}});
  }
  // A null `entity` stands for a number that belongs to no entity, such as the island reached;
  // then only the event is raised.
  void Change(Ptr<Entity> entity, int64_t property, int64_t value, bool fromServer = false) {
    OnWorker([&] {
      if (entity) entity->DynamicPropertyMap()->SetItem(property, Int64::New(value));
      TarnwickManager::Instance()->DynamicPropertyChangeEvent.Raise(entity, property, Any(value), fromServer);
    });
    Settle();
  }

  Ref<Entity> first;
};

TEST_F(EntityCounters, ALevelFeedsTheLowestTheHighestAndHowManyReachEachLevel) {
  // The plots are now at 3 and 5, so both reach levels 2 and 3. The counter for level 5 stays at 0
  // although the second plot is there, because a change to 3 updates only the levels up to 3.
  Change(first, kLevel, 3);
  EXPECT_EQ(Counted("PlotLowest"), 3);
  EXPECT_EQ(Counted("PlotHighest"), 5);
  EXPECT_EQ(Counted("PlotsAt2"), 2);
  EXPECT_EQ(Counted("PlotsAt3"), 2);
  EXPECT_EQ(Counted("PlotsAt5"), 0);  // above the new level
}

TEST_F(EntityCounters, ChangesFromTheServerOrOfAnotherPlayersShipFeedNothing) {
  Change(first, kLevel, 3, /*fromServer=*/true);
  const Ref<Entity> visiting = AddEntity("Plot", {{kLevel, int64_t{9}}});
  // The set is shared static state: it marks the entity as another player's, and is cleared again
  // so that the mark does not outlast the change.
  VisitedEntities::EntityUids.Add(visiting->Uid());
  Change(visiting, kLevel, 9);
  VisitedEntities::EntityUids.Clear();
  EXPECT_EQ(Counted("PlotHighest"), 0);
  EXPECT_EQ(Counted("PlotsAt2"), 0);
}

TEST_F(EntityCounters, ReachingAnIslandIsCountedAndNoOtherNumber) {
  // The same value under another property shows that the property decides, not the number 8.
  Change(first, logic::DynamicPropertyCode::LAST_TIME_FOR_FIXED_EVERYDAY, 8);
  EXPECT_EQ(Counted("OnIsland8"), 0);
  Change(nullptr, logic::DynamicPropertyCode::G_ISLAND, 8);
  EXPECT_EQ(Counted("OnIsland8"), 1);
}

}  // namespace
}  // namespace rules
