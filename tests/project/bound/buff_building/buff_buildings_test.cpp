/*
 * Binds the providers around buff buildings to a small set of game tables and checks what they
 * show as buildings, levels and lists change. SetUp installs the tables and Building adds an
 * entity with a level. The tests bind a provider, then change its inputs in place and step before
 * reading again, so the provider has to hear the change itself. A row of BuildingBuffTable names
 * its conditions in entity, and BuildingBuffEntityTable gives the kind and level range of such a
 * condition.
 */
#include "project/common.h"
#include "rules/logic/properties.schema.h"
#include "support/binding/binding_test.h"
#include "support/rules/game_logic_test.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {
namespace {

using Code = logic::DynamicPropertyCode;

/// Mills (kind 600) from level 2 to 4 take the flour buff; farms (700) of any level the rain buff. Towers (800) serve.
class BuffBuildings : public GameLogicTest {
 protected:
  void SetUp() override {
    GameLogicTest::SetUp();
    Install(R"(
      entity Mill = 600
      entity Farm = 700
      entity Tower = 800
      properties Buffs = 1
        F_BUFF_BUILDING_ACTIVE_LIST
      table BuildingBuffEntityTable
        61  entity=600 level_min=2 level_max=4
        71  entity=700 level_min=0 level_max=99
      table BuildingBuffTable
        1  level=[1, 2, 3] buff=[41, 42, 43] input=[51, 52, 53] entity=[61]
        2  level=[1] buff=[44] input=[54] entity=[71]
        3  level=[1] buff=[45] input=[55] entity=[61, 71]
    )");
    Step(3);
  }
  Ref<Entity> Building(Named kind, int64_t level) {
    const Ref<Entity> entity = AddEntity(kind);
    Set(entity, tarnwick::table::DynamicPropertyCode::LEVEL, level);
    return entity;
  }
};

TEST_F(BuffBuildings, ABuffIsActiveWhenABuildingMeetsItsOneCondition) {
  // Condition 61 wants a mill of level 2 to 4, so low fails at 1 and mid meets it at 3. The farm
  // meets condition 71, whose range starts at 0.
  const Ref<Entity> low = Building("Mill", 1), mid = Building("Mill", 3), farm = Building("Farm", 0);
  const Ref<List<Int64>> served = List<Int64>::New(std::vector<int64_t>{low->Uid()});
  const Ref<Int64> buff = Int64::New(1);
  const auto active = AddBound("DPBuffBuildingActiveState",
                               {{"dataProvider", Given(buff)}, {"entityUidListDataProvider", Given(served)}});
  EXPECT_FALSE(Shown<Boolean>(active));
  served->AddItem(Int64::New(mid->Uid()));
  Step();
  EXPECT_TRUE(Shown<Boolean>(active));
  served->AddItem(Int64::New(farm->Uid()));
  // Buff 3 has the conditions 61 and 71. The mill mid and the farm meet both, yet this provider
  // gives false for a buff with two.
  buff->SetValue(3);
  Step();
  EXPECT_FALSE(Shown<Boolean>(active)) << "two conditions";
  int assigned = 0;
  const Subscription sets = Boolean::OnSetEvent.Subscribe(
      [&](Ptr<ObjectOf<bool>> target, bool, bool) { assigned += Same(target, active->Value()); });
  // low goes in a second time at index 3 and out again, so the list ends as it began. The two
  // assignments show that the changes are answered one by one and not merged for the frame.
  served->AddItem(Int64::New(low->Uid()));
  served->DelItem(3);
  Step();
  EXPECT_EQ(assigned, 2) << "each building that comes or goes, also two in one frame";

  const Ref<List<Int64>> buffs = List<Int64>::New(std::vector<int64_t>{3, 2, 1});
  const Ref<Dictionary<int64_t, Int64>> levels = Dictionary<int64_t, Int64>::New();
  // Buffs 1 and 2 have no level here and so tie, which leaves it to their tids to order them.
  levels->SetItem(3, Int64::New(5));
  const auto sorted = AddBound("DPBuffBuildingBuffSort", {{"dataProvider", Given(buffs)},
                                                          {"activeListDataProvider", Given(served)},
                                                          {"levelMapDataProvider", Given(levels)}});
  EXPECT_TRUE(Same(sorted->Value(), buffs)) << "the list itself";
  EXPECT_EQ(Dump(buffs), "[3, 1, 2]") << "all active: the higher level first, then by tid";
  const Ref<Int64> three = buffs->GetItem(0);
  // Index 1 is mid. The mill that is left has level 1, so nothing meets condition 61: buff 1 drops
  // out, and so does buff 3, although the farm still meets its 71. Buff 2 stays active and leads.
  served->DelItem(1);
  Step(2);
  EXPECT_EQ(Dump(buffs), "[2, 3, 1]") << "the mill no longer counts; 3 has the higher level";
  EXPECT_TRUE(Same(buffs->GetItem(1), three)) << "the elements move, each with its value";

  const Ref<Int64> later = Int64::New(9);
  buffs->AddItem(later);
  Step(2);
  EXPECT_EQ(Dump(buffs), "[2, 3, 1, 9]");
  // By tid, 0 would stand before 1, so its staying last shows that no new sort took place.
  later->SetValue(0);
  Step(2);
  EXPECT_EQ(Dump(buffs), "[2, 3, 1, 0]") << "an element added later is not followed";
}

TEST_F(BuffBuildings, ABuffsTidAndInputAtALevel) {
  const Ref<Int64> level = Int64::New(0);
  const FieldValues at = {{"dataProvider", Given(Int64::New(1))}, {"levelDataProvider", Given(level)}};
  const auto tid = AddBound("DPBuffBuildingBuffTid", at);
  const auto input = AddBound("DPBuffBuildingBuffUpgradeInput", at);
  EXPECT_EQ(Shown<Int64>(tid), 41) << "at least level 1";
  EXPECT_EQ(Shown<Int64>(input), 51);
  level->SetValue(3);
  Step();
  EXPECT_EQ(Shown<Int64>(tid), 43);
  level->SetValue(9);
  Step();
  EXPECT_EQ(Shown<Int64>(tid), 43) << "an unlisted level keeps what it holds";
}

// The provider is bound before there is a tower. It has to pick up the tower, then its list, and
// then a new value inside an element of that list, without being bound again.
TEST_F(BuffBuildings, ABuildingIsServedByATowerThatListsIt) {
  const Ref<Entity> mill = Building("Mill", 2);
  const auto served = AddBound("DPBuffBuildingTargetBuildingIsActive",
                               {{"dataProvider", Given(Int64::New(mill->Uid()))}, {"entityTid", int64_t{800}}});
  EXPECT_FALSE(Shown<Boolean>(served));
  const Ref<Entity> tower = AddEntity("Tower");
  Step(2);
  const Ref<List<Int64>> list = List<Int64>::New(std::vector<int64_t>{99});
  Set(tower, Code::F_BUFF_BUILDING_ACTIVE_LIST, Ref<Object>(list));
  Step(2);
  EXPECT_FALSE(Shown<Boolean>(served));
  OnWorker([&] { list->GetItem(0)->SetValue(mill->Uid()); });
  Step(2);
  EXPECT_TRUE(Shown<Boolean>(served)) << "a list that came later, and an element that changed";
}

}  // namespace
}  // namespace project
