/*
 * Fits buff items into the slots of a lab and checks which buildings gain or lose buffs. The lab's
 * flows change its slot map and the buff lists of matching buildings, and `BuffsOn` reads those
 * lists back. Upgraded buildings are handled by separate steps, which give them the remaining life
 * of the lab's buffs and the buffs of unlocked soda technologies. The clock matters throughout, as
 * a buff's life is counted in milliseconds from when its item was fitted.
 */
#include "rules/common.h"
#include "rules/logic/base/game_unit.h"
#include "rules/structure/records/player.h"
#include "support/rules/game_logic_test.h"

namespace rules::logic {
namespace {

/// The lab has two slots. Gears suit every subject, Turbines only those of level 3; their buffs last for a minute.
class TechnologyTest : public GameLogicTest {
 public:
  // The slot goes in as the add step's own parameter, the item as the plain client parameter that
  // the flow reads first.
  bool Fit(int64_t slot, Named item) {
    return Run(lab, "Lab.Fit",
               {{ComputeUnitCode::F_CUTTING_EDGE_TECHNOLOGY_ADD, slot},
                {tarnwick::ComputeUnitCode::CLIENT_PARAM_INT64, Id(item)}});
  }
  bool TakeOut(int64_t slot) {
    return Run(lab, "Lab.TakeOut", {{ComputeUnitCode::F_CUTTING_EDGE_TECHNOLOGY_REMOVE, slot}});
  }
  /// (tid, life) of each.
  using Lives = std::vector<std::pair<Tid, int64_t>>;
  static Lives BuffsOn(Ptr<Entity> building) {
    Lives lives;
    for (const Ref<Buff>& buff : building->BuffList()) lives.emplace_back(buff->Tid()->Value(), buff->Life()->Value());
    return lives;
  }

  Ref<Entity> lab;

 protected:
  void SetUp() override {
    StartGame();
    Install(R"(
      table TwBuffTable  life=60
        Fast = 1
        Faster = 2
        Lifeless = 3  life=0
      table BuffItemInfoTable  entity=Subject
        Gears = 11  buff=Fast
        Turbines = 12  buff=Faster entity_level=3
      table SodaTechnologyTable
        21  buff=[Lifeless, Faster] buff_target_entities=[Subject]
        22  buff=[Fast] buff_target_entities=[Lab]
      properties OnLab = 1
        SLOT_COUNT
        CUTTING_EDGE_TECHNOLOGY_MAP
      entity SodaWorks = 4481  # EntityCodeCode.SODA
      entity Lab = 13057  # EntityCodeCode.CUTTING_EDGE_TECHNOLOGY
        flow Fit = 101
          item = CLIENT_PARAM_INT64
          now = NOW_TIME
          F_CUTTING_EDGE_TECHNOLOGY_ADD  BUFF_ITEM_TID=item TIME=now
        flow TakeOut = 102
          F_CUTTING_EDGE_TECHNOLOGY_REMOVE
    )");
    lab = AddEntity("Lab", {{DynamicPropertyCode::SLOT_COUNT, 2}});
  }
};

TEST_F(TechnologyTest, AnItemBuffsTheBuildingsThatMatchItUntilItIsTakenOut) {
  const Ref<Entity> small = AddEntity("Subject"),
                    large = AddEntity("Subject", {{tarnwick::DynamicPropertyCode::LEVEL, 3}});
  // Small starts with a nearly spent Fast of its own. Fitting Gears neither renews it nor adds a
  // second, so it keeps its life of 5.
  OnWorker([&] { small->BuffList()->AddItem(Buff::New(1, kStartTime, 5)); });
  ASSERT_TRUE(Fit(0, "Gears") && Fit(1, "Turbines"));
  EXPECT_EQ(BuffsOn(small), (Lives{{1, 5}}));
  EXPECT_EQ(BuffsOn(large), (Lives{{1, 60'000}, {2, 60'000}}));

  // Emptying a slot that is already empty succeeds. Taking out Gears also removes the Fast that
  // small had before the fitting, since buffs are matched by id and not by where they came from.
  ASSERT_TRUE(TakeOut(0) && TakeOut(0));
  EXPECT_EQ(BuffsOn(small), Lives());
  EXPECT_EQ(BuffsOn(large), (Lives{{2, 60'000}}));
  EXPECT_TRUE(Fit(0, "Gears"));
}

TEST_F(TechnologyTest, RefusesASlotPastTheCountOrTakenAndAnItemUnknownOrSet) {
  ASSERT_TRUE(Fit(0, "Gears"));
  // In order: a slot past the count of two, a slot already taken, an item already set in another
  // slot, and a buff's id that is no item.
  for (const auto& [slot, item] : {std::pair{2, "Turbines"}, {0, "Turbines"}, {1, "Gears"}, {1, "Fast"}}) {
    EXPECT_FALSE(Fit(slot, item)) << slot << item;
  }
  EXPECT_TRUE(Fit(-1, "Turbines"));
}

TEST_F(TechnologyTest, ASlotRecordsItsOwnIndexAndItem) {
  ASSERT_TRUE(Fit(1, "Turbines"));
  const auto slots = Cast<Dictionary<int64_t, DSCuttingEdgeTechnology>>(
      Property(lab, DynamicPropertyCode::CUTTING_EDGE_TECHNOLOGY_MAP));
  ASSERT_TRUE(slots && slots->ContainsKey(1));
  EXPECT_EQ(slots->GetItem(1)->Members().Index->Value(), 1);
  EXPECT_EQ(slots->GetItem(1)->Members().BuffItemTid->Value(), 12);
}

TEST_F(TechnologyTest, AnUpgradedBuildingGetsWhatIsLeftOfItsBuffs) {
  constexpr std::string_view kUpgrade = R"(
    now = NOW_TIME
    F_BUFF_ADD_ON_UPGRADE_BY_CUTTING_EDGE_TECHNOLOGY  TIME=now
    BUFF_ADD_ON_UPGRADE_BY_TECHNOLOGY
  )";
  ASSERT_TRUE(Fit(0, "Gears") && Fit(1, "Turbines"));
  // One millisecond of the 60,000 is left, and that is the life the upgraded building gets.
  // Turbines are fitted too, but ask for level 3, so Faster is not passed on.
  Clock::AdvanceMilliseconds(59'999);
  ASSERT_TRUE(RunSteps(kUpgrade));
  EXPECT_EQ(BuffsOn(Subject()), (Lives{{1, 1}}));

  AddEntity("SodaWorks",
            {{DynamicPropertyCode::SODA_RESEARCH_UNLOCK_LIST, List<Int64>::New(std::vector<Tid>{99, 21, 22})}});
  SetSubject(AddEntity("Subject"));
  // This last millisecond ends Gears' buff, so Fast is no longer handed out; Faster comes from
  // technology 21 with its full life.
  Clock::AdvanceMilliseconds(1);
  ASSERT_TRUE(RunAgain());
  EXPECT_EQ(BuffsOn(Subject()), (Lives{{2, 60'000}}));
}

}  // namespace
}  // namespace rules::logic
