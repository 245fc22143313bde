/*
 * Checks the providers that turn an insect's data and its table rows into energy, recovery times,
 * talent values and a rarity bit. The energy tests write into the data of the insect kAnt and bind
 * the providers to it; the others bind a table id and change it in place. The energy shown for a
 * sleeping insect depends on the clock, while the stored proportion stays as it was.
 */
#include "orvanta/time/time.h"
#include "support/binding/binding_test.h"
#include "support/rules/insect_test.h"

namespace rules::logic {
using namespace ::project;
namespace {

/// Box 1 holds 10 energy and gives back 1 a second; box 2 gives back nothing.
class InsectEnergyProviders : public InsectTest {
 protected:
  void SetUp() override {
    InsectTest::SetUp();
    Install(R"(
      table InsectBoxInfoTable
        2  base_insect_max_energy=10 insect_energy_recovery_velocity_per_second=0
      table InsectLevelTable
        Plain = 31
        Rare = 32
        Epic = 33
      table TwBuffTable
        Sharp = 41  style=BuffStyleCode.PER_HUNDRED value=-25
        Keen = 42  style=BuffStyleCode.PER_TEN_THOUSAND value=1234
      table InsectTalentTable
        Attached = 51  probability=0.3 attach_buff_list=[Sharp] associated_buff_list=[Keen]
        Rolled = 52  probability=0.3 associated_buff_list=[Keen]
        Bare = 53  probability=0.7
    )");
    Step(3);
  }
  Ptr<DataProvider> Bound(std::string_view type) { return AddBound(type, {{"dpInsectRes", Given(FindInsect(kAnt))}}); }
};

TEST_F(InsectEnergyProviders, ASleepingInsectRecoversItsEnergy) {
  const DSInsectDataData& ant = Data(kAnt);
  // A proportion of 0.4 of 10 is 4 energy. The missing 6 take 6'000 ms at 1 a second, counted from
  // SleepTime, while a full recovery from nothing takes 10'000.
  Write(ant.ProportionOfResidualEnergy, 0.4);
  Write(ant.IsSleeping, true);
  Write(ant.SleepTime, Time::NowMillisecond());
  const auto full = Bound("DPInsectEnergyFullRecoveryTime");
  const auto most = Bound("DPInsectMaxEnergy");
  const auto residual = Bound("DPInsectResidualPowerRecoveryTime");
  const auto energy = Bound("DPInsectVirtualCurrentEnergy");
  EXPECT_EQ(Shown<Int64>(full), 10'000);
  EXPECT_DOUBLE_EQ(Shown<Double>(most), 10);
  EXPECT_EQ(Shown<Int64>(residual), 6'000);
  EXPECT_DOUBLE_EQ(Shown<Double>(energy), 4);
  StepSeconds(3);
  // At 1 a second, 600 ms and 0.6 energy are the same slack, so both checks are equally strict.
  EXPECT_NEAR(Shown<Int64>(residual), 3'000, 600);
  EXPECT_NEAR(Shown<Double>(energy), 7, 0.6);
  // Seven seconds in all are more than the six needed, so the energy has to stop at its maximum
  // and the time at 0.
  StepSeconds(4);
  EXPECT_EQ(Shown<Int64>(residual), 0);
  EXPECT_DOUBLE_EQ(Shown<Double>(energy), 10);

  // Once awake, the insect shows its stored 4 again: the recovery seen during sleep was never
  // written back.
  Write(ant.IsSleeping, false);
  StepSeconds(1);
  EXPECT_EQ(Shown<Int64>(residual), 0) << "awake";
  EXPECT_DOUBLE_EQ(Shown<Double>(energy), 4);
}

TEST_F(InsectEnergyProviders, ABoxThatGivesNothingBackTakesForEver) {
  Write(Data(kAnt).InsectBoxCapsuleTid, int64_t{2});
  // A velocity of 0 never fills the energy, which is shown as the largest int64. Box 9 has no row
  // and gives no value at all.
  EXPECT_EQ(Shown<Int64>(Bound("DPInsectEnergyFullRecoveryTime")), std::numeric_limits<int64_t>::max());
  Write(Data(kAnt).InsectBoxCapsuleTid, int64_t{9});
  EXPECT_FALSE(Bound("DPInsectEnergyFullRecoveryTime")->Value()) << "no box row";
}

TEST_F(InsectEnergyProviders, TalentsShowTheirChanceAndTheirBuffAsAFraction) {
  // An attached buff takes the place of the chance and of the associated buff: 51 gives only
  // Sharp, -25 per hundred, as 0.25 without its sign. 52 gives its chance and then Keen, 1234 /
  // 10000 = 0.1234. 53 has no buff and gives the chance alone.
  const struct {
    int64_t talent;
    std::vector<double> values;
  } cases[] = {{51, {0.25}}, {52, {0.3, 0.1234}}, {53, {0.7}}};
  for (const auto& c : cases) {
    std::vector<double> values;
    const auto list = AddBound("DPInsectTalentValueList", {{"dpTalentTid", Given(Int64::New(c.talent))}});
    for (const Ref<Object>& each : *Cast<ICollectionList>(list->Value())) values.push_back(Cast<Double>(each)->Value());
    EXPECT_EQ(values, c.values) << c.talent;
  }
  EXPECT_FALSE(AddBound("DPInsectTalentValueList", {{"dpTalentTid", Given(Int64::New(99))}})->Value());

  // Its values are its own, and go back with it.
  const Ref<Int64> talent = Int64::New(51);
  const auto list = AddBound("DPInsectTalentValueList", {{"dpTalentTid", Given(talent)}});
  const Ref<Object> value = Cast<ICollectionList>(list->Value())->GetItem(0);
  // Life is noted while the value is in use; a different life later shows that the object was
  // given back when the list was rebuilt.
  const int32_t life = value->Life();
  talent->SetValue(53);
  Step(2);
  EXPECT_NE(value->Life(), life);
}

TEST_F(InsectEnergyProviders, EachRarityLevelHasItsBitInTableOrder) {
  // The bit is 1 shifted by the row's place in InsectLevelTable, not by its id: 33 is third and
  // gives 1 << 2 = 4, 31 is first and gives 1. An id without a row, such as 7, gives 0.
  const Ref<Int64> rarity = Int64::New(33);
  const auto filter = AddBound("DPInsectResourceSortRarityFilter", {{"dpRarityTid", Given(rarity)}});
  EXPECT_EQ(Shown<Int64>(filter), 4);
  rarity->SetValue(31);
  Step();
  EXPECT_EQ(Shown<Int64>(filter), 1);
  rarity->SetValue(7);
  Step();
  EXPECT_EQ(Shown<Int64>(filter), 0);
}

}  // namespace
}  // namespace rules::logic
