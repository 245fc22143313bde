/*
 * Checks how a farm is predicted between calculations: when its next stage is due, how fast each
 * value moves and where the value stands now. Stock puts a fresh farm with chosen animals in place
 * and stamps it as calculated now; providers are bound to it afterwards, and Pass moves the clock
 * and steps frames so that timers can fire. The flush tests count pulses through a listening
 * renderer and a shared counter, which must be emptied after binding and before the time under
 * test. The other tests read speeds, values and levels directly and compare them with sums from
 * the small tables in SetUp.
 */
#include "binding/base/data_consumer.h"
#include "orvanta/time/time.h"
#include "orvanta/transaction/transaction_manager.h"
#include "project/common.h"
#include "rules/logic/properties.schema.h"
#include "rules/structure/records/creatures.h"
#include "rules/table/animals.schema.h"
#include "support/binding/binding_test.h"
#include "support/rules/game_logic_test.h"

namespace project {
namespace {

using Farm = logic::DynamicPropertyCode;
using State = CultivateAnimalStateCode;
using AnimalMap = Dictionary<int64_t, DSAnimal>;
constexpr int64_t kHour = 3'600'000;

// Shared by all listeners, so it is emptied in SetUp and by every call of Pulses(). A listener
// left over from an earlier case would add to it.
int s_Pulses = 0;

/// Counts what it hears of its provider.
class FarmPulseCount : public ValueRenderer {
  REFLECTED(FarmPulseCount);

  // Holds the provider under test. The description below relies on this field by name.
  std::vector<Input<>> needs;

  void Execute() override { ++s_Pulses; }
};
DESCRIBE(FarmPulseCount, "Tests").Relied(FIELD(needs));

/// An animal incubates 100 an hour to 100, produces 50 an hour to 100, eats 10 an hour and ages 1 an hour. It is
/// hungry up to 20, and leaves dung for every 1000 eaten. A Duck needs a lamp to incubate. The Heater warms poultry
/// eggs to twice the speed.
class CultivationPrediction : public GameLogicTest {
 protected:
  // The defaults are a producing Hen with nothing gathered, nothing eaten and 1000 hours to live,
  // so a case names just what it needs. Life is far off by default, which keeps it from ending
  // before the stage a case is about. The held pairs are a resource and its count.
  struct Animal {
    Named kind = "Hen";
    int64_t state = State::OUTPUT_STATE;
    double incubate = 0, output = 0, satiety = 0, resume = 0;
    int64_t life = 0, lifeInit = 1000;
    std::vector<std::pair<int64_t, int64_t>> held;
  };

  void SetUp() override {
    GameLogicTest::SetUp();
    // The buffs work in percent: Hunger takes the output speed from 50 to 25, Warmth the
    // incubation speed from 100 to 200, and Calm the satiety speed from 10 to 5. Heater's lists go
    // together by index, so Warmth is for incubating Poultry and Calm for any type that is
    // producing. Satiety levels pair with their upper bounds in the same way.
    Install(R"(
      const Lamp=1 Poultry=2
      table CultivatePrimaryAnimalTimeFactorTable
        INCUBATE_SPEED  speed=100
        CultivatePrimaryAnimalTimeFactorCode.OUTPUT_SPEED  speed=50
        SATIETY_CONSUME_SPEED  speed=10
        LIFE_CONSUME_SPEED  speed=1
      table CultivatePrimaryAnimalInfoTable  incubate_value=100 output_value=100 dirty_output_cost_satiety=1000 satiety_level=[CultivateSatietyLevelCode.EMPTY, HUNGRY, CultivateSatietyLevelCode.NORMAL, FULL] satiety_level_value=[0, 20, 60, 100] satiety_hungry_buff=Hunger
        Hen = 11
        Duck = 12  animal_type=[Poultry] incubate_need_gear_type=Lamp
        Goose = 13  animal_type=[Poultry]
        Plain = 14  satiety_level=[] satiety_level_value=[]
      table TwBuffTable  style=BuffStyleCode.PER_HUNDRED type=BuffTypeCode.STATIC_PROPERTY life=86400
        Hunger = 31  condition=CULTIVATE_OUTPUT_SPEED value=-50
        Warmth = 32  condition=CULTIVATE_INCUBATE_SPEED value=100
        Calm = 33  condition=CULTIVATE_SATIETY_RESUME_SPEED value=-50
      table CultivateGearInfoTable
        Heater = 41  type=[Lamp] buff=[Warmth, Calm] influence_all_type=[false, true]
          influence_animal_type=[Poultry, 0] influence_animal_state=[INCUBATE_STATE, OUTPUT_STATE]
      properties OnFarm = 1
        CULTIVATE_SLOT_ANIMAL_MAP
        CULTIVATE_LAST_CALCULATE_TIME
        CULTIVATE_GEAR_TID
      extend Subject
        static MaxHeld = 10
    )");
    Step(3);
    s_Pulses = 0;
  }

  // The tid given here decides the kind; the one in the description is not read. That lets a
  // caller use a number without a table row, such as 99.
  static Ref<DSAnimal> Make(const Animal& a, int64_t tid) {
    Ref<DSAnimal> animal = DSAnimal::New();
    const DSAnimalData& m = animal->Members();
    m.Tid->SetValue(tid);
    m.State->SetValue(a.state);
    m.IncubateValue->SetValue(a.incubate);
    m.OutputValue->SetValue(a.output);
    m.SatietyValue->SetValue(a.satiety);
    m.SatietyValueResume->SetValue(a.resume);
    m.Life->SetValue(a.life);
    m.LifeInit->SetValue(a.lifeInit);
    for (const auto& [resource, count] : a.held) m.OutputTidCountMap->SetItem(resource, Int64::New(count));
    return animal;
  }
  /// A new farm, the subject, with these animals by slot and calculated now.
  void Stock(const std::vector<Animal>& animals, Named gear = 0) {
    // A new entity for each call keeps the properties of the last case out of this one.
    // FarmProvider binds to the subject of the moment, so it has to be called after this.
    SetSubject(AddEntity("Subject"));
    Ref<AnimalMap> map = AnimalMap::New();
    for (size_t slot = 0; slot < animals.size(); ++slot)
      map->SetItem(slot, Make(animals[slot], Id(animals[slot].kind)));
    Set(Farm::CULTIVATE_SLOT_ANIMAL_MAP, Ref<Object>(map));
    Set(Farm::CULTIVATE_LAST_CALCULATE_TIME, Time::NowMillisecond());
    // Without a gear the property is left unset, not set to 0.
    if (Id(gear) != 0) Set(Farm::CULTIVATE_GEAR_TID, Id(gear));
  }
  Ref<DSAnimal> AnimalAt(int64_t slot) {
    return Cast<AnimalMap>(Property(Farm::CULTIVATE_SLOT_ANIMAL_MAP))->GetItem(slot);
  }
  Ptr<DataProvider> FarmProvider() {
    return AddBound("DPEntityByUid", {{"dataProvider", Given(Int64::New(Subject()->Uid()))}});
  }
  // The renderer and its listener go on the provider's own object, so destroying that object
  // removes all three. The first read and the two frames set the prediction going. Pulses from
  // this start may already be counted, which is why callers empty the counter before they let time
  // pass.
  Ptr<DataProvider> Flush() {
    auto flush = AddBound("DPCultivatePrimaryFlushState", {{"dataProvider", FarmProvider()}});
    const auto note =
        AddBound<Component>("FarmPulseCount", {{"needs", std::vector<Any>{Ptr<DataProvider>(flush)}}}, flush->Owner());
    AddBound<Component>("RTEventListener", {{"dataRenderer", note}}, flush->Owner());
    flush->Value();
    Step(2);
    return flush;
  }
  // The clock jumps in one go, however long the time, and the frames after it let whatever fell
  // due be handled.
  void Pass(int64_t milliseconds) {
    Clock::AdvanceMilliseconds(milliseconds);
    Step(3);
  }
  // Reads and empties the counter, so each call tells the pulses since the last one.
  static int Pulses() { return std::exchange(s_Pulses, 0); }
};

TEST_F(CultivationPrediction, TheFlushStatePulsesAtTheFirstAnimalsNextStage) {
  struct Case {
    const char* what;
    std::vector<Animal> animals;
    int64_t delay;  // -1: none; 0: at once
    Named gear = 0;
  };
  // A delay is what is left divided by the speed, and the earliest stage wins. An egg at 50 of 100
  // needs half an hour at 100 an hour. Satiety 30 reaches 20 in one hour, before the empty output
  // fills in two. At 20 the animal is already hungry, so the next aim is 0, two hours off. The
  // Duck without its lamp shows that such an egg is skipped whole: even its life, one hour from
  // the end, brings no pulse.
  const Case cases[] = {
      {"an egg hatches", {{.state = State::INCUBATE_STATE, .incubate = 50}}, kHour / 2},
      {"an output falls due", {{.output = 50}}, kHour},
      {"satiety falls to hungry first", {{.output = 0, .satiety = 30}}, kHour},
      {"at hungry it aims at empty", {{.state = State::OUTPUT_PAUSE_STATE, .satiety = 20}}, 2 * kHour},
      {"dung comes before hunger", {{.state = State::OUTPUT_PAUSE_STATE, .satiety = 30, .resume = 995}}, 5 * kHour / 2},
      {"the life ends", {{.state = State::OUTPUT_PAUSE_STATE, .life = 999}}, kHour},
      {"the first of two animals", {{.output = 0}, {.output = 75}}, kHour / 2},
      {"the dead and the paused never end a stage",
       {{.state = State::DEAD_STATE, .output = 99}, {.state = State::INCUBATE_PAUSE_STATE, .incubate = 99}},
       -1},
      {"an egg without its lamp is left out", {{.kind = "Duck", .state = State::INCUBATE_STATE, .life = 999}}, -1},
      {"the heater warms poultry eggs", {{.kind = "Duck", .state = State::INCUBATE_STATE}}, kHour / 2, "Heater"},
      {"and no other", {{.kind = "Hen", .state = State::INCUBATE_STATE}}, kHour, "Heater"},
      {"work already done is due at once", {{.state = State::INCUBATE_STATE, .incubate = 100}}, 0},
  };
  for (const Case& c : cases) {
    Stock(c.animals, c.gear);
    const auto flush = Flush();
    const bool atOnce = Shown<Boolean>(flush);
    if (c.delay != 0) EXPECT_FALSE(atOnce) << c.what;
    Pulses();
    if (c.delay == 0) {
      // The settlement may count the last millisecond: then it pulses at the wheel's next tick.
      Pass(100);
      EXPECT_TRUE(atOnce || Pulses() == 1) << c.what;
      // No new calculation comes in, so the one pulse must not repeat, however long the farm
      // waits.
      Pass(3 * kHour);
      EXPECT_EQ(Pulses(), 0) << c.what;
    } else if (c.delay < 0) {
      Pass(3 * kHour);
      EXPECT_EQ(Pulses(), 0) << c.what;
    } else {
      // The pulse has to fall within 200 milliseconds of the due time: none may come before this
      // window, and exactly one inside it.
      Pass(c.delay - 200);
      EXPECT_EQ(Pulses(), 0) << c.what;
      Pass(400);
      EXPECT_EQ(Pulses(), 1) << c.what;
    }
    // Takes the provider and its listener away before the next case, so that they cannot count
    // towards it.
    DestroyNow(flush->Owner());
    Step();
  }
}

TEST_F(CultivationPrediction, AStageBeyondTheWheelsReachDoesNotWakeEarlyWithAPulse) {
  // 1200 hours of life are 2^32 ms and 7 hours: the wheel, handed the low 32 bits, wakes after 7 hours and only
  // reckons again.
  Stock({{.state = State::OUTPUT_PAUSE_STATE, .lifeInit = 1200}});
  Flush();
  Pulses();
  // The low 32 bits of 4,320,000,000 milliseconds are 25,032,704, a little under 7 hours. Eight
  // hours is past that first wake, which must not show as a pulse.
  Pass(8 * kHour);
  EXPECT_EQ(Pulses(), 0);
  // Together with the 8 hours already passed this is 200 milliseconds short of 1200 hours.
  Pass(1192 * kHour - 200);
  EXPECT_EQ(Pulses(), 0);
  Pass(400);
  EXPECT_EQ(Pulses(), 1) << "at the end of its life";
}

TEST_F(CultivationPrediction, ANewCalculationDrivesTheNextPrediction) {
  Stock({{.output = 50}});
  Flush();
  Pulses();
  Pass(kHour / 2);
  Set(Farm::CULTIVATE_LAST_CALCULATE_TIME, Time::NowMillisecond());  // the animal as it was: due in an hour again
  Step(2);
  // Runs 200 milliseconds past the hour at which the first calculation had the output due. Silence
  // here shows that the old timer no longer counts; the pulse comes half an hour later, with the
  // new one.
  Pass(kHour - kHour / 2 + 200);
  EXPECT_EQ(Pulses(), 0);
  Pass(kHour / 2);
  EXPECT_EQ(Pulses(), 1);
}

TEST_F(CultivationPrediction, SpeedsCountTheFarmsTheGearsAndTheHungerBuffs) {
  struct Case {
    const char* type;
    Animal animal;
    bool hungry;
    std::vector<int64_t> gearBuffs;
    double speed;
  };
  // Buff 33 acts on satiety, so beside 32 it leaves the incubation speed at 200. An animal that is
  // not incubating has an incubation speed of 0, but a paused one still has an output speed, here
  // halved to 25 by hunger. The satiety speed drops from 10 to 5 by buff 33, and a kind without a
  // row has speed 0.
  const Case cases[] = {
      {"DPCultivatePrimaryAnimalIncubateSpeed", {.state = State::INCUBATE_STATE}, false, {}, 100},
      {"DPCultivatePrimaryAnimalIncubateSpeed", {.state = State::INCUBATE_STATE}, false, {32, 33}, 200},
      {"DPCultivatePrimaryAnimalIncubateSpeed", {}, false, {}, 0},
      {"DPCultivatePrimaryAnimalOutputSpeed", {}, false, {}, 50},
      {"DPCultivatePrimaryAnimalOutputSpeed", {.state = State::OUTPUT_PAUSE_STATE}, true, {}, 25},
      {"DPCultivatePrimaryAnimalSatietySpeed", {}, true, {33}, 5},
      {"DPCultivatePrimaryAnimalSatietySpeed", {.kind = 99}, false, {}, 0},
  };
  for (const Case& c : cases) {
    Stock({c.animal});
    const auto speed = AddBound(c.type, {{"entityDataProvider", FarmProvider()},
                                         {"animalProvider", Given(AnimalAt(0))},
                                         {"gearBuffListProvider", Given(List<Int64>::New(c.gearBuffs))}});
    // The hunger input is set for the output speed alone, and after binding, so the references are
    // reset before the read.
    if (std::string_view(c.type) == "DPCultivatePrimaryAnimalOutputSpeed") {
      SetField(*speed, "isHungryProvider", Ptr<DataProvider>(Given(Boolean::New(c.hungry))));
      speed->ResetReferencedDataProviders();
    }
    EXPECT_DOUBLE_EQ(Shown<Double>(speed), c.speed) << c.type << " " << c.animal.state;
  }
  Stock({{.state = State::INCUBATE_STATE}});
  // A last calculation at time 0 means that the farm has not been calculated, and the speed is
  // then 0 although the egg is incubating.
  Set(Farm::CULTIVATE_LAST_CALCULATE_TIME, int64_t{0});
  const auto uncalculated =
      AddBound("DPCultivatePrimaryAnimalIncubateSpeed", {{"entityDataProvider", FarmProvider()},
                                                         {"animalProvider", Given(AnimalAt(0))},
                                                         {"gearBuffListProvider", Given(List<Int64>::New())}});
  EXPECT_EQ(Shown<Double>(uncalculated), 0) << "no calculation yet";

  // A speed is the one of the farm's calculation: a change of the gear's buffs shows with the next calculation.
  Stock({{.state = State::INCUBATE_STATE}});
  const Ref<List<Int64>> gearBuffs = List<Int64>::New();
  const auto speed = AddBound("DPCultivatePrimaryAnimalIncubateSpeed", {{"entityDataProvider", FarmProvider()},
                                                                        {"animalProvider", Given(AnimalAt(0))},
                                                                        {"gearBuffListProvider", Given(gearBuffs)}});
  EXPECT_EQ(Shown<Double>(speed), 100);
  gearBuffs->AddItem(Int64::New(32));
  Step(3);
  EXPECT_EQ(Cast<Double>(speed->Value())->Value(), 100) << "the gear's buffs changed";
  // One millisecond is added so that the time differs from the one Stock stored even if the clock
  // has not moved. The same time again would be no change.
  Set(Farm::CULTIVATE_LAST_CALCULATE_TIME, Time::NowMillisecond() + 1);
  Step(3);
  EXPECT_EQ(Cast<Double>(speed->Value())->Value(), 200) << "the farm was calculated";

  int assigned = 0;
  const Subscription sets = Double::OnSetEvent.Subscribe(
      [&](Ptr<ObjectOf<double>> target, double, double) { assigned += Same(target, speed->Value()); });
  Set(Farm::CULTIVATE_LAST_CALCULATE_TIME, Time::NowMillisecond() + 2);
  // Replaces the contents of the record and not the record itself, so the provider still holds the
  // object it was given. The speed stays the same; what counts is that this change and the one
  // above are written separately.
  AnimalAt(0)->SetValue(Make({.state = State::INCUBATE_STATE, .incubate = 7}, Id(Animal{}.kind))->Value());
  Step(3);
  EXPECT_EQ(assigned, 2) << "each change is written, also two in one frame";
}

TEST_F(CultivationPrediction, ValuesMoveOnAtTheirSpeedToTheirBounds) {
  Stock({{.state = State::INCUBATE_STATE, .incubate = 50, .output = 80, .satiety = 5}});
  const Ref<Int64> last = Int64::New(Time::NowMillisecond());
  // The speeds are handed in, so no buffs or tables of speeds matter here, just the time since the
  // last calculation.
  auto value = [&](const char* type, const char* speedField, double speed) {
    return AddBound(type, {{"animalProvider", Given(AnimalAt(0))},
                           {"lastCalculateTimeProvider", Given(last)},
                           {speedField, Given(Double::New(speed))}});
  };
  const auto incubate = value("DPCultivatePrimaryAnimalIncubateValue", "incubateSpeedProvider", 100);
  const auto output = value("DPCultivatePrimaryAnimalOutputValue", "outputSpeedProvider", 50);
  const auto satiety = value("DPCultivatePrimaryAnimalSatietyValue", "satietyConsumeSpeedProvider", 10);
  EXPECT_DOUBLE_EQ(Shown<Double>(incubate), 50);
  Pass(kHour / 4);
  // A quarter of an hour adds 25 to the 50 and takes 2.5 from the satiety of 5. The margins allow
  // for the little time that the frames themselves take.
  EXPECT_NEAR(Shown<Double>(incubate), 75, 0.1);
  EXPECT_DOUBLE_EQ(Shown<Double>(output), 80) << "not producing";
  EXPECT_NEAR(Shown<Double>(satiety), 2.5, 0.01);
  Pass(kHour);
  // After an hour and a quarter the plain sums would be 175 and -7.5, so both values have been
  // held at their bounds.
  EXPECT_DOUBLE_EQ(Shown<Double>(incubate), 100) << "exactly at the bound";
  EXPECT_DOUBLE_EQ(Shown<Double>(satiety), 0);

  OnWorker([&] { AnimalAt(0)->Members().State->SetValue(State::OUTPUT_STATE); });
  Pass(kHour / 10);
  // The state changed just now, yet the time runs from the last calculation: 1.35 hours at 50 an
  // hour on top of 80 would be 147.5, cut to 100. Counting from the change would give about 85.
  EXPECT_DOUBLE_EQ(Shown<Double>(output), 100) << "moving again with its timer, the whole time counted, to its bound";
}

// The server's reckoning may be ahead of this device's clock: a value that has run out still shows empty.
TEST_F(CultivationPrediction, AnEmptyValueStaysEmptyWhenItsCalculationIsAheadOfTheClock) {
  Stock({{.satiety = 0}});
  const auto satiety = AddBound("DPCultivatePrimaryAnimalSatietyValue",
                                {{"animalProvider", Given(AnimalAt(0))},
                                 {"lastCalculateTimeProvider", Given(Int64::New(Time::NowMillisecond() + kHour))},
                                 {"satietyConsumeSpeedProvider", Given(Double::New(10))}});
  // The time since the calculation is negative here, minus one hour. Taken as it is, a use of 10
  // an hour would raise the satiety from 0 to 10.
  EXPECT_DOUBLE_EQ(Shown<Double>(satiety), 0);
  Pass(kHour / 4);
  EXPECT_DOUBLE_EQ(Shown<Double>(satiety), 0);
}

TEST_F(CultivationPrediction, TheSatietyLevelIsTheFirstLevelThatHoldsTheSatiety) {
  struct Case {
    Named kind;
    double satiety;
    int64_t level;
  };
  // The bounds 0, 20, 60 and 100 belong to their own level: 20 is still HUNGRY and 20.5 is NORMAL.
  // A satiety above the last bound stays FULL. A kind with empty level lists gives 0, and a kind
  // without a row gives -1.
  const Case cases[] = {
      {"Hen", 0, CultivateSatietyLevelCode::EMPTY},
      {"Hen", 20, CultivateSatietyLevelCode::HUNGRY},
      {"Hen", 20.5, CultivateSatietyLevelCode::NORMAL},
      {"Hen", 500, CultivateSatietyLevelCode::FULL},
      {"Plain", 50, 0},
      {99, 50, -1},
  };
  for (const Case& c : cases) {
    const Ref<DSAnimal> animal = Make({.satiety = c.satiety}, Id(c.kind));
    EXPECT_EQ(Shown<Int64>(
                  AddBound("DPCultivatePrimaryAnimalSatietyLevel",
                           {{"animalProvider", Given(animal)}, {"lastCalculateTimeProvider", Given(Int64::New(0))}})),
              c.level)
        << Id(c.kind) << " " << c.satiety;
  }

  const Ref<DSAnimal> animal = Make({.satiety = 50}, Id("Hen"));
  const Ref<Int64> calculated = Int64::New(0);
  const auto level = AddBound("DPCultivatePrimaryAnimalSatietyLevel",
                              {{"animalProvider", Given(animal)}, {"lastCalculateTimeProvider", Given(calculated)}});
  EXPECT_EQ(Shown<Int64>(level), CultivateSatietyLevelCode::NORMAL);
  int assigned = 0;
  const Subscription sets = Int64::OnSetEvent.Subscribe(
      [&](Ptr<ObjectOf<int64_t>> target, int64_t, int64_t) { assigned += Same(target, level->Value()); });
  // This change already brings the level to HUNGRY, and the new time below leaves it there. Both
  // are still written, since an equal value is not held back.
  animal->SetValue(Make({.satiety = 10}, Id("Hen"))->Value());
  calculated->SetValue(5);
  Step();
  EXPECT_EQ(Shown<Int64>(level), CultivateSatietyLevelCode::HUNGRY);
  EXPECT_EQ(assigned, 2) << "each change is written, also two in one frame";
}

TEST_F(CultivationPrediction, TheAccelerateTimeIsTheSatietyTimeCappedByTheOutputTime) {
  struct Case {
    const char* what;
    Animal animal;
    int64_t outputTime, shown;
    Named gear = 0;
  };
  // Satiety 5 lasts half an hour at 10 an hour, and a full hour once Heater's Calm halves the use.
  // Satiety 50 would last five hours and is cut to the output time. The store counts all resources
  // together: 6 and 4 reach the 10 of MaxHeld, which leaves nothing to accelerate.
  const Case cases[] = {
      {"until the satiety is used up", {.satiety = 5}, kHour, kHour / 2},
      {"at most the output time", {.satiety = 50}, kHour, kHour},
      {"the gear calms it", {.satiety = 5}, kHour, kHour, "Heater"},
      {"no output time", {.satiety = 5}, 0, 0},
      {"not producing", {.state = State::OUTPUT_PAUSE_STATE, .satiety = 5}, kHour, 0},
      {"its store is full", {.satiety = 5, .held = {{1, 6}, {2, 4}}}, kHour, 0},
  };
  for (const Case& c : cases) {
    Stock({c.animal}, c.gear);
    const auto time = AddBound("DPCultivatePrimaryAnimalMaxAccelerateTime",
                               {{"animalDataProvider", Given(AnimalAt(0))},
                                {"lastCalTimeProvider", Given(Int64::New(Time::NowMillisecond()))},
                                {"outputTimeProvider", Given(Int64::New(c.outputTime))},
                                {"entityDataProvider", FarmProvider()},
                                {"maxOutputCountPropertyTid", Id("Subject.MaxHeld")}});
    // One millisecond of slack covers rounding and a clock that moves on between stocking and
    // reading.
    EXPECT_NEAR(Shown<Int64>(time), c.shown, 1) << c.what;
  }
}

}  // namespace
}  // namespace project
