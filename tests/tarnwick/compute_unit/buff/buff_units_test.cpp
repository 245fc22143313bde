/*
 * Runs the buff units as steps on a test entity, then checks the buffs that the entity carries or
 * those that the running flow has taken up from it and its relatives. Within a test, what one run
 * leaves on the entities is the start of the next, so the order of the runs matters. Time moves
 * only where a test advances the clock.
 */
#include "support/tarnwick/logic_test.h"

namespace tarnwick {
namespace {

using testing::ElementsAre;

class BuffUnits : public LogicTest {
 protected:
  BuffUnits() {
    // Kinds 1 and 2 share group 7, 3 has no group, and 4 has no life, which the first test needs
    // for its refusal.
    buffs->kinds = {{1, {.life = 9000, .group = 7}}, {2, {.life = 9000, .group = 7}}, {3, {.life = 9000}}, {4, {}}};
  }
  static std::vector<Tid> TidsOf(const Buffs& list) {
    std::vector<Tid> tids;
    for (const Ref<Buff>& buff : list) tids.push_back(buff->Tid()->Value());
    return tids;
  }
  std::vector<Tid> Carried() { return TidsOf(Subject()->BuffList()->Value()); }
};

TEST_F(BuffUnits, AddAllOrNone) {
  ASSERT_TRUE(RunSteps("BUFF_ADD_BY_TID ID=1\nBUFF_ADD_BY_TID ID=0"));
  // Buff 1 is already carried, so the whole list is refused and 2 is not added either. An ID of 0,
  // above, succeeds and adds nothing.
  EXPECT_FALSE(RunSteps("BUFF_ADD_BY_TIDES IDS=[2, 1]"));
  EXPECT_EQ(ErrorId(), 1730);
  EXPECT_FALSE(RunSteps("BUFF_ADD_BY_TID ID=4"));
  EXPECT_EQ(ErrorId(), 322);
  EXPECT_THAT(Carried(), ElementsAre(1));

  ASSERT_TRUE(RunSteps("BUFF_ADD_BY_TIDES IDS=[3, 2]\nBUFF_REMOVE_BY_GROUP ID=7"));
  EXPECT_THAT(Carried(), ElementsAre(3));
}

// A new buff may change how fast the entity's waits go: what the buffs before it gave them so far is settled first.
TEST_F(BuffUnits, AnAddedBuffSettlesTheWaitsSoFar) {
  buffs->kinds[5] = {.type = BuffTypeCode::TIME_PASS, .value = 100, .life = 9000};
  const Ref<FlowRunning> record = FlowRunning::New();
  record->StartTime()->SetValue(kStartTime);
  record->Duration()->SetValue(2000);
  record->AddBuff(Subject()->Uid(), 5);
  Subject()->FlowRunningMap()->SetItem(5, record);
  // Put on the list directly, not by a unit, so that the step below is the first to settle the
  // wait.
  Subject()->BuffList()->AddItem(Buff::New(5, kStartTime, 9000));
  Clock::AdvanceMilliseconds(400);
  ASSERT_TRUE(RunSteps("BUFF_ADD_BY_TID ID=3"));
  // The 400 ms count as 800, which leaves 1200 of 2000; at double speed those take 600 ms more,
  // and 400 + 600 is 1000.
  EXPECT_EQ(record->Duration()->Value(), 1000) << "as the settlement reckons 400 ms of 2000 at double speed";
}

TEST_F(BuffUnits, ALevelsBuffReplacesThatOfTheLevelBelow) {
  Install(R"(
entity Mill = 100
  static Bonus = 1
  variant LEVEL=1
  variant LEVEL=2  Bonus=2
  flow Bless = 101
    BUFF_ADD_BY_TID_FOR_REMOVE_LAST_LEVEL ID=Bonus
)");
  SetSubject(AddEntity("Mill"));
  ASSERT_TRUE(Run(Subject(), "Mill.Bless"));
  EXPECT_THAT(Carried(), ElementsAre(1));
  // Bonus is now 2, and the unit also removes buff 1, the value that Bonus has at level 1.
  Set(DynamicPropertyCode::LEVEL, int64_t{2});
  ASSERT_TRUE(Run(Subject(), "Mill.Bless"));
  EXPECT_THAT(Carried(), ElementsAre(2));
}

TEST_F(BuffUnits, AFlowTakesUpAnAncestorsBuffsOnceAndAbandonsThem) {
  const Ref<Entity> parent = Subject();
  ASSERT_TRUE(RunSteps("BUFF_ADD_BY_TIDES IDS=[1, 2, 3]"));
  SetSubject(AddEntity("Subject", {}, parent));

  ASSERT_TRUE(RunSteps(
      "BUFF_EXTRACT_BY_GROUP ID=7 LEVEL=3\nBUFF_EXTRACT_BY_TIDES IDS=[2, 3] LEVEL=2\nBUFF_ABANDON_BY_TID ID=1"));
  // The group gives 1 and 2, the list adds only 3 because 2 is already taken up, and abandoning 1
  // leaves 2 and 3.
  EXPECT_THAT(TidsOf(reached->buffMap.At(parent->Uid())), ElementsAre(2, 3));
  EXPECT_EQ(Dump(reached->record->BuffMap()), Format("{{{0}: [2, 3]}}", parent->Uid()));

  ASSERT_TRUE(RunSteps("BUFF_EXTRACT_BY_TIDES IDS=[1] LEVEL=2"));
  EXPECT_THAT(TidsOf(reached->buffMap.At(parent->Uid())), ElementsAre(1)) << "the first of the list too";

  ASSERT_TRUE(RunSteps("BUFF_EXTRACT_BY_GROUP ID=7 LEVEL=2\nBUFF_ABANDON_ALL"));
  EXPECT_TRUE(reached->buffMap.Empty() && reached->record->BuffMap()->Count() == 0);
  EXPECT_EQ(parent->BuffList()->Count(), 3);
}

// What the flow took up stays recorded while the entity lives, even once the buff itself is gone; an entity that is
// gone takes its whole record with it.
TEST_F(BuffUnits, AbandoningKeepsTheTidsOfGoneBuffsAndDropsGoneEntities) {
  const Ref<Entity> parent = Subject();
  ASSERT_TRUE(RunSteps("BUFF_ADD_BY_TIDES IDS=[1, 2]"));
  const Ref<Entity> sibling = AddEntity("Subject", {}, parent);
  sibling->BuffList()->AddItem(Buff::New(3, kStartTime, 9000));
  parent->Entities()->AddItem(Int64::New(sibling->Uid()));
  SetSubject(AddEntity("Subject", {}, parent));
  // The wait suspends the flow between taking up and abandoning, so that buffs and entities can go
  // in the meantime.
  ASSERT_TRUE(RunSteps("BUFF_EXTRACT_BY_TIDES IDS=[1, 2, 3] LEVEL=2\nWait static.1=100\nBUFF_ABANDON_ALL"));
  ASSERT_EQ(Dump(Suspended()->BuffMap()), Format("{{{0}: [2, 1], {1}: [3]}}", parent->Uid(), sibling->Uid()));

  // The first on the list is buff 1. Buff 2 is still there to be abandoned, so only 1 stays in the
  // record.
  parent->BuffList()->DelItem(0);
  Manager().RemoveEntity(sibling->Uid());
  Clock::AdvanceMilliseconds(100);
  ASSERT_TRUE(RunAgain());
  EXPECT_EQ(Dump(reached->record->BuffMap()), Format("{{{0}: [1]}}", parent->Uid()));
}

// The level counts the entity itself as the first: at one, the buffs are its own and not its parent's.
TEST_F(BuffUnits, AFlowAtTheFirstLevelTakesUpOnlyItsOwnBuffs) {
  const Ref<Entity> parent = Subject();
  ASSERT_TRUE(RunSteps("BUFF_ADD_BY_TIDES IDS=[1, 2]"));
  SetSubject(AddEntity("Subject", {}, parent));
  ASSERT_TRUE(RunSteps("BUFF_ADD_BY_TID ID=1\nBUFF_EXTRACT_BY_GROUP ID=7 LEVEL=1"));
  // The parent carries buffs of group 7 too, so counting one level too many would show here.
  EXPECT_THAT(TidsOf(reached->buffMap.At(Subject()->Uid())), ElementsAre(1));
  EXPECT_FALSE(reached->buffMap.Contains(parent->Uid()));
}

}  // namespace
}  // namespace tarnwick
