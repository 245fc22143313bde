/*
 * Checks two machines for insects: one unlocks cases in slots over time, the other takes insects
 * in and pays for them at a daily settlement. The helpers of the fixture each run one operation of
 * a machine and return its verdict or output. Both machines keep their state in lists held by
 * dynamic properties, where a position means a slot or a place in the queue. The tests move the
 * clock to the millisecond around each limit, so the order of the calls is part of what they
 * check.
 */
#include "orvanta/time/time.h"
#include "rules/common.h"
#include "support/rules/insect_test.h"

namespace rules::logic {
namespace {

class InsectMachineTest : public InsectTest {
 protected:
  void SetUp() override {
    InsectTest::SetUp();
    Install(R"(
      properties Own = 1
        INSECT_CASE_MACHINE_UNLOCKING_INSECT_CASE_MAP
        INSECT_CASE_MACHINE_INSECT_CASE_START_UNLOCK_TIME_LIST
        EXTEND_QUEUE_COUNT
        INSECT_RECYCLE_MACHINE_RECYCLING_INSECT_LIST
        INSECT_RECYCLE_MACHINE_INSECT_RECYCLE_TIME_LIST
      table LockInsectCaseInfoTable
        Case = 30  unlock_time_s=60.5 resource=Ant
      table InsectRecycleInfoTable
        Ant  resource=[Wood, Stone] count=[3, 1]
        Bee  resource=[Wood] count=[20]
    )");
  }

  // The initial capacity is 2, and EXTEND_QUEUE_COUNT adds to it.
  bool PutCase(int64_t slot) {
    Give({slot, Resource::New(50, Id("Case"), 1)});
    return RunSteps(
        "F_INSECT_CASE_MACHINE_START_UNLOCK_INSECT_CASE INITIAL_CAPACITY=2 INDEX=given.1 INSECT_CASE_RESOURCE=given.2");
  }
  bool OpenCase(int64_t slot) {
    Give({slot});
    return RunSteps("F_INSECT_CASE_MACHINE_OPEN_LOCK_INSECT_CASE INDEX=given.1\nRESOURCE_HANDLE_OUTPUT CONTAINER=0");
  }
  // Expects the step to pass, so it is meant for a slot that holds a case.
  int64_t LockedFor(int64_t slot) {
    Give({slot});
    EXPECT_TRUE(RunSteps("F_INSECT_CASE_MACHINE_INSECT_CASE_REMAINING_UNLOCK_TIME INDEX=given.1"));
    return Output<int64_t>(ComputeUnitCode::F_INSECT_CASE_MACHINE_INSECT_CASE_REMAINING_UNLOCK_TIME);
  }

  bool HandIn(Uid insect) {
    // Hands in a copy with the same kind and extra data under another uid, so the insect in the
    // inventory stays and can be handed in again.
    Give({Resource::New(insect + 100, FindInsect(insect)->Tid(), 1, FindInsect(insect)->ExtraMap())});
    return RunSteps("F_INSECT_RECYCLE_MACHINE_START_RECYCLE_INSECT INSECT_RESOURCE=given.1");
  }
  /// The machine settles at four in the morning.
  bool AfterSettling(const std::string& steps) {
    return RunSteps("settled = F_INSECT_RECYCLE_MACHINE_LAST_SETTLE_TIMESTAMP SETTLE_TIME=14400\n" + steps);
  }
  // Pays for the insects that the last settlement covers and puts the results into the inventory.
  bool Collect() {
    return AfterSettling(
        "F_INSECT_RECYCLE_MACHINE_GET_ALL_RECYCLING_RESULTS LAST_SETTLE_TIMESTAMP=settled\nRESOURCE_HANDLE_OUTPUT "
        "CONTAINER=0");
  }
  /// The insect's kind, or 0.
  Tid TakeBack(int64_t index) {
    Give({index});
    if (!AfterSettling(
            "F_INSECT_RECYCLE_MACHINE_GET_BACK_RECYCLING_INSECT INDEX=given.1 LAST_SETTLE_TIMESTAMP=settled"))
      return 0;
    return Output<Ref<Resource>>(ComputeUnitCode::F_INSECT_RECYCLE_MACHINE_GET_BACK_RECYCLING_INSECT)->Tid();
  }
};

TEST_F(InsectMachineTest, ACaseOpensAfterItsTimeAndFreesItsSlot) {
  // One extra slot makes three, 0 to 2. Once slot 2 is taken, -1, 2 and 3 are refused, and so is 1
  // << 32, which would turn into slot 0 if it were cut to 32 bits.
  Set(DynamicPropertyCode::EXTEND_QUEUE_COUNT, 1);
  ASSERT_TRUE(PutCase(2));
  for (const int64_t slot : {int64_t{-1}, int64_t{2}, int64_t{3}, int64_t{1} << 32})
    EXPECT_FALSE(PutCase(slot)) << slot;
  // A start time of 0 marks a free slot, and filling slot 2 pads the list up to it.
  EXPECT_THAT(Get<List<Int64>>(DynamicPropertyCode::INSECT_CASE_MACHINE_INSECT_CASE_START_UNLOCK_TIME_LIST),
              testing::ElementsAre(0, 0, kStartTime));

  // The time that remains is counted from the whole seconds of the unlock time, 60 of 60.5, so 1
  // ms is left here.
  Clock::AdvanceMilliseconds(59'999);
  EXPECT_EQ(LockedFor(2), 1);
  Clock::AdvanceMilliseconds(500);
  // At 60,499 ms nothing remains by that count, but opening waits for the full 60,500 ms, which
  // the next millisecond completes.
  EXPECT_EQ(LockedFor(2), 0);
  EXPECT_FALSE(OpenCase(2));
  Clock::AdvanceMilliseconds(1);
  EXPECT_FALSE(OpenCase(0));
  ASSERT_TRUE(OpenCase(2));
  // Opening sets the slot's start time back to 0. A second opening is therefore refused and yields
  // no further Ant, and the slot can be filled again.
  EXPECT_THAT(Get<List<Int64>>(DynamicPropertyCode::INSECT_CASE_MACHINE_INSECT_CASE_START_UNLOCK_TIME_LIST),
              testing::ElementsAre(0, 0, 0));
  EXPECT_FALSE(OpenCase(2));
  EXPECT_EQ(Owned("Ant"), 2);
  ASSERT_TRUE(PutCase(2));
  EXPECT_EQ(LockedFor(2), 60'000);
}

TEST_F(InsectMachineTest, AnInsectCanBeTakenBackUntilTheSettlementPaysForIt) {
  // The settlement is at four in the morning of the day after the start. The test begins one
  // millisecond before it.
  const int64_t settlement = (Time::GetZeroTime(kStartTime / 1000) + 86'400 + 14'400) * 1000;
  Clock::AdvanceMilliseconds(settlement - 1 - kStartTime);
  ASSERT_TRUE(HandIn(kBee) && HandIn(kAnt));
  // Collecting succeeds while insects are waiting, but the last settlement was before they came,
  // so nothing is paid and the bee can be taken back.
  ASSERT_TRUE(Collect());
  EXPECT_EQ(Owned("Wood"), 0);
  EXPECT_EQ(TakeBack(0), Id("Bee"));

  Clock::AdvanceMilliseconds(1);
  ASSERT_TRUE(HandIn(kAnt));
  Clock::AdvanceMilliseconds(1);
  ASSERT_TRUE(HandIn(kBee));
  // The queue now holds an ant from before the settlement, an ant from its very millisecond and a
  // bee from after it. Both ants are settled and can't be taken back; -1 and 3 are outside the
  // queue.
  for (const int64_t index : {-1, 0, 1, 3}) EXPECT_EQ(TakeBack(index), 0) << index;
  // A refusal that only chooses a branch keeps the hand-in time of the insect that stays.
  Give({int64_t{0}});
  ASSERT_TRUE(AfterSettling(
      "if not F_INSECT_RECYCLE_MACHINE_GET_BACK_RECYCLING_INSECT INDEX=given.1 LAST_SETTLE_TIMESTAMP=settled\n"
      "  NOW_TIME"));
  EXPECT_THAT(Get<List<Int64>>(DynamicPropertyCode::INSECT_RECYCLE_MACHINE_INSECT_RECYCLE_TIME_LIST),
              testing::ElementsAre(settlement - 1, settlement, settlement + 1));
  // The two ants pay 2 * 3 Wood and 2 * 1 Stone. The bee's 20 Wood are not paid, and the bee moves
  // up to index 0, where it can still be taken back.
  ASSERT_TRUE(Collect());
  EXPECT_EQ(Owned("Wood"), 6);
  EXPECT_EQ(Owned("Stone"), 2);
  EXPECT_EQ(TakeBack(0), Id("Bee"));
}

TEST_F(InsectMachineTest, RecyclingRefusesPlacedInsectsUnknownKindsAndABadHour) {
  // An insect with a work entity counts as placed and is refused, and the moth has no row in the
  // recycling table. The machine therefore stays empty, and collecting from an empty machine
  // fails.
  Write(Data(kAnt).WorkEntityUid, 5);
  EXPECT_FALSE(HandIn(kAnt));
  EXPECT_FALSE(HandIn(kMoth));
  EXPECT_FALSE(Collect());
  // The hour is given in seconds of a day, and 86401 is more than a day has.
  EXPECT_FALSE(RunSteps("F_INSECT_RECYCLE_MACHINE_LAST_SETTLE_TIMESTAMP SETTLE_TIME=86401"));
}

}  // namespace
}  // namespace rules::logic
