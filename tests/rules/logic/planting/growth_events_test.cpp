#include "orvanta/time/time.h"
#include "plot_fixture.h"
#include "rules/common.h"

namespace rules::logic {
namespace {

/// Weed is struck while it sprouts: by Pests (weight 3), which kill in ten minutes, or by Frost (1), which pauses it.
class GrowthEventTest : public PlotTest {
 public:
  /// The event starts at growth 250: the local clock is set where the sowing's own generator draws that event, the
  /// one stage and the middle of it.
  void SowInto(int64_t event) {
    SetTicksWhere([event](Random& draw) {
      if (draw.Int64(0, 4) != event || draw.Int64(0, 1) != 0) return false;
      const double middle = draw.Fraction() - 0.5;
      return middle >= 0 && middle < 2e-6;
    });
    ASSERT_TRUE(Sow("Weed"));
  }
  /// Of the weights' sum of 4: Pests' 3, then Frost's 1.
  static constexpr int64_t kPests = 2, kFrost = 3;

  /// Moves the local offset on, a millisecond at a time, to the first ticks whose generator passes `wanted`. The
  /// game's time follows the local clock: the server's offset is moved back as far, so that the game's time stays.
  template <class Wanted>
  static void SetTicksWhere(Wanted wanted) {
    constexpr int64_t kModulus = 2147483647, kTicksPerMillisecond = 10'000;
    const int64_t offset = Clock::LocalOffsetMilliseconds();
    const int64_t base = Clock::LocalTicks() - offset * kTicksPerMillisecond;
    for (int64_t shift = offset;; ++shift) {
      Random draw(static_cast<uint64_t>((base + shift * kTicksPerMillisecond) % kModulus));
      if (!wanted(draw)) continue;
      const int64_t now = Time::NowMillisecond(), start = Time::StartTime();
      Clock::SetLocalOffsetMilliseconds(shift);
      Time::SetServerTime(now, 0);
      Time::SetStartTime(start);
      return;
    }
  }

 protected:
  /// Pests' own columns: by default it kills in ten minutes.
  virtual std::string PestsColumns() const { return "death=600"; }

  void SetUp() override {
    PlotTest::SetUp();
    Install(R"(
      table TaskTypeTable
        TaskTypeCode.PLANTING  allow_multiple force_start
      table TaskTable  type=TaskTypeCode.PLANTING counter=[Pets] counter_value=[1]
        Locked = 50  limit=[Frost]
        Elsewhere = 51
        Pests = 52
        Frost = 53
      table PlantingEventTable  entities=[Subject] seeds=[Weed] lifecycle=[Sprout] lifecycle_weight=[1]
        Locked  weight=100
        Elsewhere  weight=100 entities=[]
        Pests  weight=3 )" +
            PestsColumns() + R"(
        Frost  weight=1 running_buff=[Frozen]
    )");
    LogIn();
  }
};

TEST_F(GrowthEventTest, AnEventOfTheFirstStageHasItsPointInIt) {
  Install(R"(
    table TaskTable  type=TaskTypeCode.PLANTING counter=[Pets] counter_value=[1]
      Blight = 54
    table PlantingEventTable  entities=[Subject] seeds=[Rice] lifecycle=[Seedling] lifecycle_weight=[1]
      Blight  weight=1
  )");
  ASSERT_TRUE(Sow("Rice"));
  EXPECT_EQ(Get<Int64>(Plot::PLANTING_EVENT_TID), Id("Blight"));
  const double point = Get<Double>(Plot::PLANTING_EVENT_GROWTH_VALUE);
  EXPECT_GE(point, 0);
  EXPECT_LT(point, 0.25) << "the seedling grows to 100 of 400";
}

TEST_F(GrowthEventTest, ADeadlyEventStartsAtItsPointAndKillsAtItsDeadline) {
  SowInto(kPests);
  EXPECT_NEAR(Get<Double>(Plot::PLANTING_EVENT_GROWTH_VALUE), 0.625, 1e-5);
  ASSERT_TRUE(GrowFor(2 * kHour));
  EXPECT_FALSE(Tasks().GetTask(Id("Pests")));

  ASSERT_TRUE(GrowFor(kHour / 2 + 60'000));
  const Ref<Task> pests = Tasks().GetTask(Id("Pests"));
  ASSERT_TRUE(pests);
  EXPECT_EQ(pests->DynamicId(), Subject()->Uid());
  EXPECT_EQ(pests->GetStartTime()->Value(), kStartTime / 1000 + 9000);
  EXPECT_GT(Growth(), 251);

  ASSERT_TRUE(GrowFor(540'000 - 1));
  EXPECT_EQ(State(), PlantStateCode::GROWING);
  ASSERT_TRUE(GrowFor(1));
  EXPECT_EQ(State(), PlantStateCode::DEAD);
}

class ShortEventTest : public GrowthEventTest {
 protected:
  std::string PestsColumns() const override { return "death=1"; }
};

// The shortest deadline, of one second, still kills.
TEST_F(ShortEventTest, AnEventOfOneSecondKillsInOne) {
  SowInto(kPests);
  ASSERT_TRUE(GrowFor(2 * kHour + kHour / 2 + 60'000));
  ASSERT_TRUE(Tasks().GetTask(Id("Pests")));
  EXPECT_EQ(State(), PlantStateCode::GROWING);
  ASSERT_TRUE(GrowFor(1000));
  EXPECT_EQ(State(), PlantStateCode::DEAD);
}

class LastStageEventTest : public GrowthEventTest {
 protected:
  std::string PestsColumns() const override { return "death=600 lifecycle=[Fruit]"; }
};

// The seed's last stage has no end, and so no point at which an event could start.
TEST_F(LastStageEventTest, AnEventInTheLastStageNeverStarts) {
  SowInto(kPests);
  ASSERT_TRUE(GrowFor(6 * kHour));
  EXPECT_FALSE(Tasks().GetTask(Id("Pests")));
  EXPECT_NE(State(), PlantStateCode::DEAD);
}

TEST_F(GrowthEventTest, APausingEventHoldsTheCropAtItsPointUntilItIsOver) {
  SowInto(kFrost);
  ASSERT_TRUE(GrowFor(3 * kHour));
  EXPECT_EQ(State(), PlantStateCode::SUSPENDED);
  EXPECT_NEAR(Growth(), 250, 0.001);

  PutBuff("Frozen", 3 * kHour, kEndlessLife);
  ASSERT_TRUE(GrowFor(kHour));
  EXPECT_EQ(State(), PlantStateCode::SUSPENDED);

  OnWorker([&] {
    EXPECT_TRUE(Tasks().GiveUp(Id("Frost"), Tasks().GetTask(Id("Frost"))->Uid()));
    Subject()->BuffList()->Clear();
  });
  ASSERT_TRUE(GrowFor(kHour));
  ASSERT_TRUE(GrowFor(kHour));
  EXPECT_EQ(State(), PlantStateCode::GROWING);
  EXPECT_NEAR(Growth(), 350, 0.001);
  EXPECT_EQ(Tasks().GetTaskList(Id("Frost"))->Count(), 1);
}

TEST_F(GrowthEventTest, AccelerationAndAnotherPlotsEventKeepAnEventAway) {
  SowInto(kPests);
  Set(Plot::PLANTING_ACCELERATE_TIME, 3 * kHour);
  ASSERT_TRUE(GrowFor(0));
  EXPECT_FALSE(Tasks().GetTask(Id("Pests")));

  for (const int64_t event : {kPests, kFrost}) {
    SetSubject(AddEntity("Subject"));
    SowInto(event);
    ASSERT_TRUE(GrowFor(3 * kHour));
  }
  EXPECT_TRUE(Tasks().GetTask(Id("Pests")));
  EXPECT_FALSE(Tasks().GetTask(Id("Frost")));
  EXPECT_EQ(Growth(), 300);
}

TEST_F(GrowthEventTest, UnderTimeAndGrowthBuffsTheEventStartsAtItsPoint) {
  Install(R"(
    table TwBuffTable  style=BuffStyleCode.PER_HUNDRED life=3600
      Hasty = 47  type=BuffTypeCode.TIME_PASS value=100
    extend Subject
      flow GrowFast = 105
        BUFF_EXTRACT_BY_TYPE  ID=BuffTypeCode.STATIC_PROPERTY LEVEL=1
        BUFF_EXTRACT_BY_TYPE  ID=BuffTypeCode.TIME_PASS LEVEL=1
        now = NOW_TIME
        F_PLANTING_GROW_TIME  TIME=now PAUSE_STATE_TID=PlantStateCode.SUSPENDED
          GROWTH_STATE_TID=PlantStateCode.GROWING RIPE_STATE_TID=PlantStateCode.RIPENING
        F_PLANTING_GROWTH_EVENT_CALCULATE  NOW_TIME=now
          STATE_TID=PlantStateCode.SUSPENDED DEATH_STATE_TID=PlantStateCode.DEAD
        F_PLANTING_GROWTH_VALUE_CALCULATE  NOW_TIME=now RIPE_STATE_TID=PlantStateCode.RIPENING
  )");
  SowInto(kPests);
  PutBuff("Swift", 0, kEndlessLife);
  PutBuff("Hasty", 0, kEndlessLife);
  Clock::AdvanceMilliseconds(3 * kHour);
  ASSERT_TRUE(Run(Subject(), "Subject.GrowFast"));
  const Ref<Task> pests = Tasks().GetTask(Id("Pests"));
  ASSERT_TRUE(pests);
  EXPECT_EQ(pests->GetStartTime()->Value(), kStartTime / 1000 + 4500);
}

TEST_F(GrowthEventTest, ANewCropKeepsNothingOfTheLastOnesEvent) {
  SowInto(kPests);
  ASSERT_TRUE(GrowFor(3 * kHour));
  ASSERT_TRUE(Sow("Melon"));
  EXPECT_FALSE(Tasks().GetTask(Id("Pests")));
  EXPECT_EQ(Get<Int64>(Plot::PLANTING_EVENT_TID), 0);
  EXPECT_EQ(Get<Double>(Plot::PLANTING_EVENT_GROWTH_VALUE), 0);
}

}  // namespace
}  // namespace rules::logic
