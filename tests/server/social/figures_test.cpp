// What other players read of a role from its saved rows.
#include "server/social/figures.h"
#include "rules/logic/properties.schema.h"
#include "support/rules/tables.h"

namespace server {
namespace {

using Property = logic::DynamicPropertyCode;

constexpr Tid kHold = 71, kSloop = 72, kAngler = 4001, kBare = 4002;

class Figures : public testing::Test {
 protected:
  void SetUp() override {
    tarnwick::InstallContent(R"(
      table ShipInfoTable
        Hold = 71
        Sloop = 72  type=[ShipTypeCode.MAIN]
      table TaskTable
        Angler = 4001  counter_value=[3]
        Bare = 4002  counter_value=[]
      table ManagementScaleUnlockTable
        Angler
        Bare
    )");
  }

  pb::entity& Ship(Uid uid, Tid shipTid, int64_t index) {
    pb::entity& ship = (*state.logic.mutable_entity_map())[uid];
    ship.set_uid(uid);
    ship.set_index(index);
    (*ship.mutable_dynamic_property())[Property::F_SHIP_TID].set_int64_value(shipTid);
    return ship;
  }
  void Over(Tid taskTid) {
    pb::task& task = *(*state.tasks.mutable_tasks_map())[taskTid].add_value();
    task.set_tid(taskTid);
    task.set_state(4);
  }

  RoleState state;
};

// A module carries a ship's tid as well; only the main ship is shown, whichever comes first.
TEST_F(Figures, TheShipIsTheMainShipAndNotAModule) {
  Ship(5, kHold, 7);
  (*Ship(8, kSloop, 2).mutable_dynamic_property())[Property::F_SHIP_MAIN_EXP].set_int64_value(40);
  const RoleFigures figures = RoleFigures::Of({}, state);
  EXPECT_EQ(figures.shipTid, kSloop);
  EXPECT_EQ(figures.shipLevel, 2);
  EXPECT_EQ(figures.shipExp, 40);
}

// A step whose task names no counter value leaves the level as the other steps make it.
TEST_F(Figures, AStepOfNoCounterValueLeavesTheLevel) {
  Over(kBare);
  EXPECT_EQ(RoleFigures::Of({}, state).level, 1);
  Over(kAngler);
  EXPECT_EQ(RoleFigures::Of({}, state).level, 3);
}

}  // namespace
}  // namespace server
