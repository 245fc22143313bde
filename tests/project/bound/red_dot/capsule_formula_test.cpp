/*
 * Drives the capsule machine's entry node through looks at formulas and one unlock, checking its
 * state and child count after each step and, at the end, the seen set left in Preferences.
 */
#include "engine/device/preferences.h"
#include "project/bound/red_dot/new_items.h"
#include "project/bound/red_dot/red_dot_data_manager.h"
#include "project/common.h"
#include "project/singletons/crafting/formulas.h"
#include "support/project/singleton_fixture.h"

namespace project {
namespace {

using State = IRedDot::State;

/// The capsule machine's entry: every unlocked formula not yet looked at, also those unlocked while it shows.
TEST_F(SingletonTest, TheCapsuleFormulasEntryHoldsEachUnlockedFormulaUntilItIsSeen) {
  StartSingletons(R"(
entity CapsuleMaker = 5633
table TaskTable  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[9]
  1
table TwResourceComposeStaticTable  entity=5633
  31
  32  condition=[1]
  41  entity=12417
)",
                  {&TypeOf<RedDotDataManager>()});
  LoggedInEntity(3, EntityCodeCode::CAPSULE_MAKER);
  LogIn();
  Step();
  const Ptr<RedDotAnyCapsuleFormulaNew> entry = RedDotAnyCapsuleFormulaNew::Get();
  ASSERT_TRUE(entry);
  // Formula 31 has no condition and 32 waits for task 1, so the entry starts with one child; 41
  // belongs to entity 12417.
  EXPECT_EQ(entry->ChdNodes().size(), 1u);
  EXPECT_FALSE(RedDotCapsuleFormulaIsNew::Get(41)) << "another machine's formula";
  const struct {
    std::function<void()> act;
    State entry;
    size_t children;
  } cases[] = {
      {[] {}, State::Weak, 1},
      {[] { RedDotCapsuleFormulaIsNew::MarkFormulaOld(31); }, State::None, 1},
      {[this] { Push(1, kOver); }, State::Weak, 2},  // 32 is unlocked, and joins at once
      {[] { RedDotCapsuleFormulaIsNew::MarkFormulaOld(32); }, State::None, 2},
      {[] { RedDotCapsuleFormulaIsNew::MarkFormulaNew(31); }, State::Weak, 2},
  };
  // The steps build on each other, so their order matters. Marking 31 old turns the entry to None
  // yet keeps its child, which is why the count goes from 1 to 2 and never back.
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(Format("step {0}", i));
    cases[i].act();
    EXPECT_EQ(entry->RedDotState(), cases[i].entry);
    EXPECT_EQ(entry->ChdNodes().size(), cases[i].children);
  }
  // 31 was recorded when marked old and dropped when marked new again, which leaves 32.
  EXPECT_EQ(Preferences::GetString("RedDotCapsuleFormulaIsNew"), "[32]");
}

}  // namespace
}  // namespace project
