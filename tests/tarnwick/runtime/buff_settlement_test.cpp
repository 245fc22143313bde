#include "support/tarnwick/logic_test.h"
#include "tarnwick/runtime/tarnwick_buff_settlement.h"

namespace tarnwick {
namespace {

using testing::ElementsAre;
using BuffMath = TarnwickBuffSettlement;
using Style = IBuff::BuffStyle;
using Decimal = IBuff::BuffDecimal;
constexpr int64_t kTime = BuffTypeCode::TIME_PASS, kOutput = BuffTypeCode::RESOURCE_OUTPUT;
constexpr int64_t kHour = 3'600'000, kEndless = std::numeric_limits<int64_t>::max();

class PlainSettlement : public TarnwickBuffSettlement {
  REFLECTED(PlainSettlement);
  int64_t Group() const override { return 7; }
};
DESCRIBE(PlainSettlement, "Test");

/// Settles a buff of tid 11 as its successor, 12; corrects one of 13 to a 12 without life, and one of 14 to none.
class SucceedingSettlement : public TarnwickBuffSettlement {
  REFLECTED(SucceedingSettlement);
  int64_t Group() const override { return 8; }
  void LifeCorrected(ComputeUnitParam&, Ref<Buff>& buff) override {
    const Tid tid = buff->Tid()->Value();
    if (tid == 11 || tid == 13) buff = Buff::New(12, buff->StartTime()->Value(), tid == 11 ? buff->Life()->Value() : 0);
    if (tid == 14) buff = nullptr;
  }
};
DESCRIBE(SucceedingSettlement, "Test");

using BuffArithmetic = LogicTest;

/// A wait of 2000 from 1000, flow 5 of the entity's, that holds the entity's buffs of these tids.
Ref<FlowRunning> WaitHolding(const Ref<Entity>& entity, std::initializer_list<Tid> held) {
  const Ref<FlowRunning> record = FlowRunning::New();
  record->StartTime()->SetValue(1000);
  record->Duration()->SetValue(2000);
  for (const Tid tid : held) record->AddBuff(entity->Uid(), tid);
  entity->FlowRunningMap()->SetItem(5, record);
  return record;
}

TEST_F(BuffArithmetic, ValuesByStyleAndRounding) {
  const std::pair<TestBuffs::Kind, int64_t> cases[] = {
      {{kOutput, 15}, 1'150'000},
      {{kOutput, 12.6, Style::PerTenThousand, Decimal::Round}, 1'001'300},
      {{kOutput, 12.6, Style::PerTenThousand, Decimal::Floor}, 1'001'200},
      {{kOutput, 2.5, Style::PerMillion}, 1'000'002},
      {{kOutput, -2.2, Style::FixedInt, Decimal::Ceil}, 999'997},
      {{kOutput, 1.5, Style::FixedFloat}, 1'000'002},
      {{kTime, 15}, 1'000'000},
  };
  const BuffsByEntity endsNow{{1, {Buff::New(1, 0, 500)}}};
  for (const auto& [kind, expected] : cases) {
    buffs->kinds[1] = kind;
    EXPECT_EQ(BuffMath::CalcBuffEffectValue<int64_t>(500, nullptr, endsNow, 0, 0, kOutput, 1'000'000), expected);
  }
}

TEST_F(BuffArithmetic, ValuesAddUpAndAreJudgedWhenTheWaitEnded) {
  buffs->kinds = {{1, {kOutput, 15}}, {2, {kOutput, 7.5, Style::FixedInt}}, {3, {kOutput, 0, {}, Decimal::Ceil}}};
  BuffsByEntity map{{1, {Buff::New(1, 0, 500), Buff::New(2, 0, kEndless)}}};
  EXPECT_EQ(BuffMath::CalcBuffEffectValue(900, nullptr, map, 100, 400, kOutput, 1000.0), 1158);
  EXPECT_EQ(BuffMath::CalcBuffEffectValue(900, nullptr, map, 100, 401, kOutput, 1000.0), 1008);
  EXPECT_EQ(BuffMath::CalcBuffEffectValue(900, nullptr, map, 0, 400, kOutput, 1000.0), 1008) << "a wait not begun: now";
  EXPECT_EQ(BuffMath::CalcBuffEffectValue(900, nullptr, map, 100, 0, kOutput, 1000.0), 1008) << "a wait of no length";

  map[1].push_back(Buff::New(3, 0, kEndless));
  BuffMath::CalcBuffEffectValue(900, nullptr, map, 0, 0, kOutput, 1000.0);
  EXPECT_THAT(TakeErrors(), ElementsAre("同时生效的Buff[2][1, 2, 3]的小数处理方式不一样！"));
}

TEST_F(BuffArithmetic, Times) {
  buffs->kinds = {{1, {kTime, 100}}, {2, {kTime, 20'000, Style::FixedInt}}};
  const Buffs doubled{Buff::New(1, 10, kEndless)}, both{doubled[0], Buff::New(2, 10, 1)};
  EXPECT_EQ(BuffMath::CalcBuffEffectTime(nullptr, doubled, 10, 100'000), 50'000);
  EXPECT_EQ(BuffMath::CalcBuffEffectTime(nullptr, both, 10, 100'000), 40'000);
  EXPECT_EQ(BuffMath::CalcBuffEffectTime(nullptr, both, 11, 100'000), 50'000);
  EXPECT_EQ(BuffMath::CalcBuffEffectTime(nullptr, both, 10, 5), 0);
  EXPECT_EQ(BuffMath::CalcBuffEffectTime(nullptr, doubled, 10, 0), 0);
  EXPECT_EQ(BuffMath::CalcRealPassTime(nullptr, doubled, 10, 300), 600);
}

TEST_F(BuffArithmetic, WorkAtTenAnHour) {
  buffs->kinds = {{1, {kOutput, 100}}, {2, {kOutput, 5, Style::FixedInt}}, {3, {kOutput, -100}}};
  const auto hours = [](Tid tid, int start, int life) { return Buff::New(tid, start * kHour, life * kHour); };
  const struct {
    const char* what;
    Buffs buffs;
    double cap, work, hoursTaken;
  } cases[] = {
      {"no buff", {}, 100, 40, 4},
      {"capped", {}, 5, 5, 0.5},
      {"for the first hour", {hours(1, 0, 11)}, 100, 50, 4},
      {"capped under a buff", {Buff::New(1, 0, kEndless)}, 30, 30, 1.5},
      {"capped after it", {hours(1, 10, 1)}, 30, 30, 2},
      {"capped before a standstill", {hours(1, 10, 1), hours(3, 12, 1)}, 15, 15, 0.75},
      {"together", {hours(1, 10, 1), hours(2, 10, 2)}, 100, 25 + 15 + 20, 4},
      {"one joins the other", {hours(1, 10, 2), hours(2, 11, 2)}, 100, 20 + 25 + 15 + 10, 4},
      {"a short one inside a long one", {hours(1, 8, 10), hours(2, 9, 2)}, 100, 25 + 60, 4},
  };
  for (const auto& [what, list, cap, work, hoursTaken] : cases) {
    const auto done =
        BuffMath::CalcBuffEffectWorkValue(nullptr, {{1, list}}, 10 * kHour, 4 * kHour, kOutput, 10.0, cap);
    EXPECT_EQ(done.value, work) << what;
    EXPECT_EQ(done.duration, hoursTaken * kHour) << what;
  }

  // Worked for a running flow, the time that the work took becomes its wait.
  ComputeUnitParam param(Subject());
  param.flowRunning = FlowRunning::New();
  param.flowRunning->StartTime()->SetValue(10 * kHour);
  param.flowRunning->Duration()->SetValue(4 * kHour);
  param.buffMap = {{1, {Buff::New(1, 0, kEndless)}}};
  EXPECT_EQ(BuffMath::CalcBuffEffectWorkValue(param, kOutput, 10.0, 30.0), 30);
  EXPECT_EQ(param.flowRunning->Duration()->Value(), 1.5 * kHour);

  // Of two buffs begun together, the longer works on alone for what it outlasts the other by, a millisecond too: at a
  // unit a millisecond, doubled by each buff.
  const Buffs together{Buff::New(1, 10 * kHour, kHour), Buff::New(5, 10 * kHour, kHour + 1)};
  buffs->kinds[5] = {kOutput, 100};
  EXPECT_EQ(
      BuffMath::CalcBuffEffectWorkValue(nullptr, {{1, together}}, 10 * kHour, 4 * kHour, kOutput, 3.6e6, 1e12).value,
      3 * 3.6e6 + 2 + (3 * 3.6e6 - 1));

  // A time buff shortens the window of a wait that has begun, and of no other.
  buffs->kinds[4] = {kTime, 360'000, Style::FixedInt};
  const BuffsByEntity quicker{{1, {Buff::New(4, 0, kEndless)}}};
  const auto begun = BuffMath::CalcBuffEffectWorkValue(nullptr, quicker, 10 * kHour, 4 * kHour, kOutput, 10.0, 100.0);
  EXPECT_EQ(begun.value, 39);
  EXPECT_EQ(begun.duration, 4 * kHour) << "with no other buff and no cap, the wait as it was before the time buff";
  const auto unbegun = BuffMath::CalcBuffEffectWorkValue(nullptr, quicker, 0, 4 * kHour, kOutput, 10.0, 100.0);
  EXPECT_EQ(unbegun.value, 40);
  EXPECT_EQ(unbegun.duration, 4 * kHour);
}

// Buffs that disagree on the rounding of a work are named as they stand among the stretches still to be worked: the
// earliest is worked, and gone, by the time that the later one disagrees with it.
TEST_F(BuffArithmetic, AWorkNamesTheBuffsLeftWhenTheirRoundingDisagrees) {
  buffs->kinds = {{1, {kOutput, 100}}, {6, {kOutput, 5, Style::FixedInt, Decimal::Floor}}};
  const Buffs cases[] = {
      {Buff::New(1, 10 * kHour, kHour), Buff::New(6, 12 * kHour, kHour)},
      {Buff::New(1, 10 * kHour, kHour), Buff::New(6, 10 * kHour, 2 * kHour)},
  };
  for (const Buffs& list : cases) {
    BuffMath::CalcBuffEffectWorkValue(nullptr, {{1, list}}, 10 * kHour, 4 * kHour, kOutput, 10.0, 100.0);
    EXPECT_THAT(TakeErrors(), ElementsAre("同时生效的Buff[2][6]的小数处理方式不一样！"));
  }
}

TEST_F(BuffArithmetic, SettlingShortensTheWaitAndRestartsTheBuff) {
  buffs->kinds = {{1, {.type = kTime, .value = 100, .group = 7}}, {2, {kOutput}}, {3, {kOutput}}};
  const Ref<Entity> entity = Subject();
  entity->BuffList()->AddItems({Buff::New(1, 1000, 5000), Buff::New(2, 0, 1), Buff::New(3, 0, 1)});
  const Ref<FlowRunning> record = WaitHolding(entity, {1, 2});

  ComputeUnitParam param(entity);
  param.nowMillisecond = 1400;
  BuffMath::Settlement(param);
  BuffMath::RemoveAllExpireBuff(param);
  EXPECT_EQ(record->Duration()->Value(), 1000);
  EXPECT_EQ(Dump(entity->BuffList()), "[(1, 1400, 4600), (2, 0, 1)]");

  param.nowMillisecond = 2000;
  BuffMath::Settlement(param);
  BuffMath::RemoveAllExpireBuff(param);
  EXPECT_EQ(Dump(entity->BuffList()), "[(1, 1400, 4600)]");
}

// A buff whose life is over stays while a wait that names it lasts: from the millisecond it began to the one before it
// ends. A wait that has not begun, or has ended, keeps nothing.
TEST_F(BuffArithmetic, AnEndedBuffStaysOnlyWhileAWaitThatNamesItLasts) {
  buffs->kinds = {{1, {kTime, 100}}};
  const struct {
    int64_t start, duration, now;
    bool kept;
  } cases[] = {{1, 1, 1, true}, {1, 1, 2, false}, {0, 5, 1, false}};
  for (const auto& [start, duration, now, kept] : cases) {
    const Ref<Entity> entity = AddEntity("Subject");
    entity->BuffList()->AddItem(Buff::New(1, 0, 1));
    const Ref<FlowRunning> record = FlowRunning::New();
    record->StartTime()->SetValue(start);
    record->Duration()->SetValue(duration);
    record->AddBuff(entity->Uid(), 1);
    entity->FlowRunningMap()->SetItem(5, record);

    ComputeUnitParam param(entity);
    param.nowMillisecond = now;
    BuffMath::RemoveAllExpireBuff(param);
    EXPECT_EQ(entity->BuffList()->Count(), kept ? 1 : 0) << start << "+" << duration << " at " << now;
  }
}

// What a settlement makes of a buff goes to the entity's buff of the tid it ends with, and to no other.
TEST_F(BuffArithmetic, ASettledBuffGoesToTheEntitysBuffOfItsTid) {
  buffs->kinds = {{11, {.type = kTime, .group = 8}}, {12, {.type = kTime, .group = 8}}};
  const Ref<Entity> entity = Subject();
  entity->BuffList()->AddItems({Buff::New(11, 1000, 5000), Buff::New(12, 1000, 3000)});
  WaitHolding(entity, {11});

  ComputeUnitParam param(entity);
  param.nowMillisecond = 1400;
  BuffMath::Settlement(param);
  EXPECT_EQ(Dump(entity->BuffList()), "[(11, 1000, 5000), (12, 1400, 4600)]");
}

// A correction to no buff, or to one without life, is none: the buff is settled as it is.
TEST_F(BuffArithmetic, ACorrectionToNothingLeavesTheBuffAsItIs) {
  buffs->kinds = {
      {12, {.type = kTime, .group = 8}}, {13, {.type = kTime, .group = 8}}, {14, {.type = kTime, .group = 8}}};
  const Ref<Entity> entity = Subject();
  entity->BuffList()->AddItems({Buff::New(12, 1000, 3000), Buff::New(13, 1000, 5000), Buff::New(14, 1000, 5000)});
  WaitHolding(entity, {13, 14});

  ComputeUnitParam param(entity);
  param.nowMillisecond = 1400;
  BuffMath::Settlement(param);
  EXPECT_EQ(Dump(entity->BuffList()), "[(12, 1000, 3000), (13, 1400, 4600), (14, 1400, 4600)]");
}

}  // namespace
}  // namespace tarnwick
