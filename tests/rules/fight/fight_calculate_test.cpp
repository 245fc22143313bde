/*
 * Runs hits and resets on attribute maps filled by hand and reads the results back from the maps.
 * A reset derives the maximum and current maps from the base map. A hit takes the attack and the
 * critical chance from the attacker's maximum map, flags and additions from the base maps, and
 * writes HP, harm and critical state into the target's current map. Both look up units in the
 * installed type table, and draws depend on the clock, so a test that wants different rolls has to
 * advance it.
 */
#include "rules/fight/fight_calculate.h"
#include "rules/common.h"

#include <set>

#include "base/system/clock.h"
#include "rules/table/fight.schema.h"
#include "support/engine/engine_test.h"
#include "support/tarnwick/tables.h"

namespace rules {
namespace {

using Code = FightAttributeTypeCode;

// Sets up the clock and the type table anew for each test, so a test may advance the one or
// replace the other without touching its neighbours.
class FightCalculateTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Clock::SetWallMilliseconds(1'767'225'600'000);  // the clock is frozen: each run draws the same
    // Units of 100, HP spent as a pool, HEALTH a plain value raised by its addition.
    InstallTable<FightAttributeTypeTable>(R"({
      "1001001": {"tid": 1001001, "base_value": 100, "calc": 2},
      "1003001": {"tid": 1003001, "base_value": 100, "calc": 1},
      "1003002": {"tid": 1003002, "base_value": 10000, "calc": 1},
      "1003003": {"tid": 1003003, "base_value": 100, "calc": 1},
      "1005001": {"tid": 1005001, "base_value": 1, "calc": 4},
      "1005005": {"tid": 1005005, "base_value": 1, "calc": 4},
      "1002001": {"tid": 1002001, "base_value": 100, "addition": 2002001, "calc": 1},
      "2002001": {"tid": 2002001, "base_value": 100, "calc": 3},
      "2003003": {"tid": 2003003, "base_value": 100, "calc": 3},
      "2003001": {"tid": 2003001, "base_value": 0, "calc": 3},
      "1003009": {"tid": 1003009, "base_value": 100, "addition": 2003001, "calc": 1}
    })");
  }

  /// One tick of the clock that seeds the draws, in seconds.
  static constexpr double kTick = 100e-9;
  /// Against a unit of 10000: met by every roll, and by none.
  static constexpr int64_t kAlwaysCritical = 9999, kNeverCritical = -1;

  // Gives -1 for an absent id, so a result that was never written differs from a harm or state of
  // 0.
  static int64_t Current(fight::Attribute& attr, int64_t id) {
    auto value = attr.AttributeMap->GetItem(id);
    return value ? value->Value() : -1;
  }
  static int64_t Max(fight::Attribute& attr, int64_t id) {
    auto value = attr.MaxAttributeMap->GetItem(id);
    return value ? value->Value() : -1;
  }
};

// Harm is attack over its unit of 100, raised by the addition: 200 with 50 gives 2 x 150 / 100 =
// 3. Rounding comes last: 250 on a critical hit is 2.5 x 2 = 5, whereas rounding first would give
// 3 x 2 = 6.
TEST_F(FightCalculateTest, HarmIsExactAndRoundsHalvesAwayFromZero) {
  struct Case {
    int64_t attack, harmAddition;
    bool critical;
    int64_t harm;
  };
  const Case cases[] = {
      {250, 0, false, 3},                       // 2.5
      {249, 0, false, 2},                       // 2.49
      {250, 0, true, 5},                        // 2.5, doubled
      {0, 0, false, 1},                         // at least one
      {200, 50, false, 3},                      // 2 x 1.5
      {150, 0, false, 2},                       // 1.5
      {INT64_MAX, INT64_MAX, true, INT64_MAX},  // past 128 bits, and still the greatest
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.attack);
    fight::Attribute attacker, target;
    // ATTACK_MAX stays unset, so the attack roll can only give ATTACK itself and the harm can be
    // compared exactly.
    attacker.MaxAttributeMap->SetItem(Code::ATTACK, each.attack);
    attacker.MaxAttributeMap->SetItem(Code::CRITICAL, each.critical ? kAlwaysCritical : kNeverCritical);
    attacker.BaseAttributeMap->SetItem(Code::HARM_ADDITION, each.harmAddition);
    target.AttributeMap->SetItem(Code::HP, int64_t{100000});
    EXPECT_TRUE(FightCalculate::CalcHarm(attacker, target));
    // HARM is not capped by the HP that is left: the last case reports INT64_MAX against a target
    // with 100000.
    EXPECT_EQ(Current(target, Code::HARM), each.harm);
    EXPECT_EQ(Current(target, Code::CRITICAL_STATE), each.critical ? 1 : 0);
  }
}

TEST_F(FightCalculateTest, AHitIsCriticalWhenTheChanceReachesTheRoll) {
  while (FightCalculate::Draw(0, 10000) == 0) Clock::Advance(kTick);
  // The loop above has moved past ticks that roll 0, so roll - 1 stays a chance of at least 0. The
  // clock must not move between this draw and the hits, or CalcHarm would roll another number.
  const int32_t roll = FightCalculate::Draw(0, 10000);  // what this tick's critical roll is
  for (const auto& [chance, critical] : {std::pair{roll, true}, std::pair{roll - 1, false}}) {
    fight::Attribute attacker, target;
    attacker.MaxAttributeMap->SetItem(Code::ATTACK, int64_t{100});
    attacker.MaxAttributeMap->SetItem(Code::CRITICAL, int64_t{chance});
    target.AttributeMap->SetItem(Code::HP, int64_t{100000});
    FightCalculate::CalcHarm(attacker, target);
    EXPECT_EQ(Current(target, Code::CRITICAL_STATE), critical ? 1 : 0) << chance;
    // An attack of 100 is one point of harm, and a critical hit doubles it to 2.
    EXPECT_EQ(Current(target, Code::HARM), critical ? 2 : 1);
  }
}

// An attack of 300 makes 3 points of harm, which take 3 x 100 HP: 500 falls to 200. With 250 HP
// the target stops at 0, and REAL_HARM holds the 250 in fact lost, not 300.
TEST_F(FightCalculateTest, OneHarmPointTakesAUnitOfHp) {
  for (const auto& [hp, left, lost] : {std::tuple{500, 200, 300}, std::tuple{250, 0, 250}}) {
    fight::Attribute attacker, target;
    attacker.MaxAttributeMap->SetItem(Code::ATTACK, int64_t{300});
    attacker.MaxAttributeMap->SetItem(Code::CRITICAL, kNeverCritical);
    target.AttributeMap->SetItem(Code::HP, int64_t{hp});
    FightCalculate::CalcHarm(attacker, target);
    EXPECT_EQ(Current(target, Code::HP), left);
    EXPECT_EQ(Current(target, Code::REAL_HARM), lost);
  }
}

TEST_F(FightCalculateTest, TheAttackRollSpansUpToTheMaximumInclusive) {
  // 149 ... 150: a harm of 1 (1.49) or of 2 (1.5), the latter only when the top is drawn.
  std::set<int64_t> harms;
  for (int tick = 0; tick < 64; ++tick) {
    // Without this step each hit would repeat the first roll, and the set could never hold more
    // than one harm.
    Clock::Advance(kTick);
    fight::Attribute attacker, target;
    attacker.MaxAttributeMap->SetItem(Code::ATTACK, int64_t{149});
    attacker.MaxAttributeMap->SetItem(Code::ATTACK_MAX, int64_t{150});
    attacker.MaxAttributeMap->SetItem(Code::CRITICAL, kNeverCritical);
    target.AttributeMap->SetItem(Code::HP, int64_t{100000});
    FightCalculate::CalcHarm(attacker, target);
    harms.insert(Current(target, Code::HARM));
  }
  EXPECT_EQ(harms, (std::set<int64_t>{1, 2}));
}

/// Every draw seeds a generator of its own from the clock's ticks: the hits of one tick all come out alike, those of
/// different ticks do not.
TEST_F(FightCalculateTest, DrawsOfOneTickAreEqualAndOfDifferentTicksAreNot) {
  const int32_t first = FightCalculate::Draw(0, INT32_MAX);
  EXPECT_EQ(FightCalculate::Draw(0, INT32_MAX), first);
  Clock::Advance(kTick);
  EXPECT_NE(FightCalculate::Draw(0, INT32_MAX), first);
  const int64_t ticks = Clock::LocalTicks();
  const int32_t second = FightCalculate::Draw(0, INT32_MAX);
  Clock::Advance(2147483647 * kTick);  // the seed's modulus
  // kTick is a floating-point number, so the product might miss the wanted tick. The comparison
  // below only means something if the clock moved by exactly 2147483647 ticks.
  ASSERT_EQ(Clock::LocalTicks() - ticks, 2147483647);
  EXPECT_EQ(FightCalculate::Draw(0, INT32_MAX), second);

  // Half the hits critical, the attack between 100 and 1000.
  const auto hit = [] {
    fight::Attribute attacker, target;
    attacker.MaxAttributeMap->SetItem(Code::ATTACK, int64_t{100});
    attacker.MaxAttributeMap->SetItem(Code::ATTACK_MAX, int64_t{1000});
    // The chance is met by rolls 0 to 4999, which is 5000 of the 10000 possible ones.
    attacker.MaxAttributeMap->SetItem(Code::CRITICAL, int64_t{4999});
    target.AttributeMap->SetItem(Code::HP, int64_t{100000});
    FightCalculate::CalcHarm(attacker, target);
    return std::pair{Current(target, Code::HARM), Current(target, Code::CRITICAL_STATE)};
  };
  // Harm and critical state are kept as a pair, so a difference in either would make a second
  // element.
  std::set<std::pair<int64_t, int64_t>> inOneTick;
  for (int each = 0; each < 16; ++each) inOneTick.insert(hit());
  EXPECT_EQ(inOneTick.size(), 1u);
  std::set<int64_t> harms, criticalStates;
  for (int each = 0; each < 64; ++each) {
    Clock::Advance(kTick);
    const auto [harm, critical] = hit();
    harms.insert(harm);
    criticalStates.insert(critical);
  }
  EXPECT_GT(harms.size(), 1u);
  EXPECT_EQ(criticalStates, (std::set<int64_t>{0, 1}));
}

// NO_HARM_ATTACK is read from the attacker's base map and INVINCIBLE from the target's. Either one
// overrides the minimum harm of one point.
TEST_F(FightCalculateTest, NoHarmAttacksAndInvincibleTargetsLeaveHp) {
  for (int64_t side : {Code::NO_HARM_ATTACK, Code::INVINCIBLE}) {
    fight::Attribute attacker, target;
    attacker.MaxAttributeMap->SetItem(Code::ATTACK, int64_t{500});
    (side == Code::INVINCIBLE ? target : attacker).BaseAttributeMap->SetItem(side, int64_t{1});
    target.AttributeMap->SetItem(Code::HP, int64_t{500});
    // Such a hit still returns true and writes HARM and REAL_HARM as 0; absent entries would read
    // as -1.
    EXPECT_TRUE(FightCalculate::CalcHarm(attacker, target));
    EXPECT_EQ(Current(target, Code::HP), 500);
    EXPECT_EQ(Current(target, Code::HARM), 0);
    EXPECT_EQ(Current(target, Code::REAL_HARM), 0);
  }
}

// A plain value is its base raised by its addition over the unit: 1000 x (100 + 50) / 100 = 1500.
// A flag type comes out as 0 or 1, whatever number the base holds.
TEST_F(FightCalculateTest, ResetDerivesMaximumAndCurrentByCalcType) {
  fight::Attribute attr;
  attr.BaseAttributeMap->SetItem(Code::VELOCITY, int64_t{1000});
  attr.BaseAttributeMap->SetItem(Code::VELOCITY_ADDITION, int64_t{50});
  attr.BaseAttributeMap->SetItem(Code::INVINCIBLE, int64_t{7});
  attr.BaseAttributeMap->SetItem(int64_t{1003009}, int64_t{400});  // its addition type has a unit of 0: ignored
  attr.BaseAttributeMap->SetItem(Code::ATTACK_ADDITION, int64_t{10});
  FightCalculate::Reset(attr);
  EXPECT_EQ(Current(attr, Code::VELOCITY), 1500);
  EXPECT_EQ(Max(attr, Code::VELOCITY), 1500);
  EXPECT_EQ(Current(attr, Code::INVINCIBLE), 1);
  EXPECT_EQ(Current(attr, int64_t{1003009}), 400);
  EXPECT_EQ(Current(attr, Code::VELOCITY_ADDITION), -1) << "additions stay in the base map";

  attr.BaseAttributeMap->SetItem(Code::VELOCITY_ADDITION, int64_t{-300});
  attr.BaseAttributeMap->SetItem(Code::INVINCIBLE, int64_t{-2});
  FightCalculate::Reset(attr);
  // An addition of -300 gives 1000 x (100 - 300) / 100 = -2000, which is held at 0. The negative
  // flag likewise counts as off.
  EXPECT_EQ(Current(attr, Code::VELOCITY), 0);
  EXPECT_EQ(Current(attr, Code::INVINCIBLE), 0);
}

// A raised maximum adds its rise to the current value: 400 + 200 = 600 and 1 + 200 = 201. A
// lowered one only caps it, so 400 becomes 300 and does not lose the full 700.
TEST_F(FightCalculateTest, ResetKeepsWhatAPoolHasSpent) {
  struct Case {
    int64_t oldMax, current, newMax, expected;
  };
  // A pool down to its last point still gains what the maximum gains; only an empty one stays empty.
  for (const Case& each :
       {Case{1000, 400, 1200, 600}, Case{1000, 400, 300, 300}, Case{1000, 1, 1200, 201}, Case{1000, 0, 1200, 0}}) {
    fight::Attribute attr;
    attr.BaseAttributeMap->SetItem(Code::HP, each.oldMax);
    // This reset stores the old maximum, which the second one needs to tell how far the maximum
    // has moved. The current value is set in between because a reset writes it too.
    FightCalculate::Reset(attr);
    attr.AttributeMap->SetItem(Code::HP, each.current);
    attr.BaseAttributeMap->SetItem(Code::HP, each.newMax);
    FightCalculate::Reset(attr);
    EXPECT_EQ(Current(attr, Code::HP), each.expected);
    EXPECT_EQ(Max(attr, Code::HP), each.newMax);
  }
}

TEST_F(FightCalculateTest, NumbersConvertAsTheServerDoesWithoutUndefinedBehaviour) {
  EXPECT_EQ(FightCalculate::ToServerInt64(2.9), 2);
  EXPECT_EQ(FightCalculate::ToServerInt64(-2.9), -2);
  // Casting a double outside the int64_t range is undefined in C++, so these inputs need a fixed
  // result. It is INT64_MIN even for positive ones.
  EXPECT_EQ(FightCalculate::ToServerInt64(std::numeric_limits<double>::infinity()), INT64_MIN);
  EXPECT_EQ(FightCalculate::ToServerInt64(std::nan("")), INT64_MIN);
  EXPECT_EQ(FightCalculate::ToServerInt64(1e300), INT64_MIN);
  // -5 / 2 is -2.5 and goes away from zero to -3, while 7 / 3 is about 2.33 and goes to the nearer
  // 2.
  EXPECT_EQ(static_cast<int64_t>(FightCalculate::RoundHalfAway(-5, 2)), -3);
  EXPECT_EQ(static_cast<int64_t>(FightCalculate::RoundHalfAway(5, 2)), 3);
  EXPECT_EQ(static_cast<int64_t>(FightCalculate::RoundHalfAway(7, 3)), 2);
}

// Entries are handled in the order they were set, not by id, or 9999 would come before ATTACK. A
// reset that throws is not rolled back: ATTACK keeps its new value and ATTACK_MAX never gets one.
TEST_F(FightCalculateTest, AResetStopsAtAnAttributeWithoutARowLeavingWhatCameBefore) {
  fight::Attribute attr;
  attr.BaseAttributeMap->SetItem(Code::ATTACK, int64_t{5});
  attr.BaseAttributeMap->SetItem(int64_t{9999}, int64_t{5});
  attr.BaseAttributeMap->SetItem(Code::ATTACK_MAX, int64_t{7});
  EXPECT_THAT([&] { FightCalculate::Reset(attr); },
              testing::ThrowsMessage<AbsentError>(testing::HasSubstr("FightAttributeTypeTable has no row 9999")));
  EXPECT_EQ(Current(attr, Code::ATTACK), 5);
  EXPECT_EQ(Current(attr, int64_t{9999}), -1);
  EXPECT_EQ(Current(attr, Code::ATTACK_MAX), -1);
}

// Each type row a hit reads is required: without a unit it cannot say how much a hit takes.
TEST_F(FightCalculateTest, AHitStopsAtTheFirstTypeRowItLacks) {
  // ATTACK_MAX and HARM_ADDITION belong here although the attacker below has no value for them:
  // their rows are looked up all the same.
  const std::vector<int64_t> read = {Code::HP, Code::ATTACK, Code::ATTACK_MAX, Code::CRITICAL, Code::HARM_ADDITION};
  for (const int64_t missing : read) {
    std::string rows;
    for (const int64_t id : read) {
      if (id != missing)
        rows += Format(R"({0}"{1}": {{"tid": {1}, "base_value": 100, "calc": 1}})", rows.empty() ? "" : ",", id);
    }
    // Replaces the fixture's table with one that has every row a hit reads except the missing one,
    // so the error can only name that id.
    InstallTable<FightAttributeTypeTable>('{' + rows + '}');
    fight::Attribute attacker, target;
    attacker.MaxAttributeMap->SetItem(Code::ATTACK, int64_t{300});
    // The unit of CRITICAL is 100 here instead of 10000, but -1 is still below any roll.
    attacker.MaxAttributeMap->SetItem(Code::CRITICAL, kNeverCritical);
    target.AttributeMap->SetItem(Code::HP, int64_t{500});
    EXPECT_THAT([&] { FightCalculate::CalcHarm(attacker, target); },
                testing::ThrowsMessage<AbsentError>(testing::HasSubstr(Format("has no row {0}", missing))));
    // The error leaves HP untouched and HARM unwritten, so a failed hit never takes part of its
    // harm.
    EXPECT_EQ(Current(target, Code::HP), 500) << missing;
    EXPECT_EQ(Current(target, Code::HARM), -1) << missing;
    // The units come first; HP's row is looked up after the roll.
    EXPECT_EQ(Current(target, Code::CRITICAL_STATE), missing == Code::HP ? 0 : -1) << missing;
  }
}

}  // namespace
}  // namespace rules
