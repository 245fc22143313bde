#include "binding/base/data_consumer.h"
#include "orvanta/time/time.h"
#include "project/common.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/animals.schema.h"
#include "support/binding/binding_test.h"
#include "support/binding/screen_test.h"
#include "support/engine/temp_content.h"
#include "support/rules/game_logic_test.h"

namespace project {
namespace {

int s_Due = 0;

/// Counts the pulses of the screen's flush state, which asks for a calculation.
class PenDueCount : public ValueRenderer {
  REFLECTED(PenDueCount);

  std::vector<binding::Input<>> needs;

  void Execute() override { ++s_Due; }
};
DESCRIBE(PenDueCount, "Tests").Relied(FIELD(needs));

/// A pen's screen wired as a template wires it, over a pen that only its committed flows change, on a steered clock.
/// Every speed is a point a second: a Hen hatches in 10, lays every 8 and holds 3. She hatches with satiety 30, is fed
/// above 10 and full above 25, and lays at half the speed while hungry. Corn gives 20.
class PenScreen : public GameLogicTest {
 protected:
  static constexpr int64_t kSecond = 1000;

  void SetUp() override {
    binding::PrepareForms(content);
    StartGame<AssetManager, FormManager>();
    Install(R"(
      const Poultry=1 Grain=1
      table ResourceTable  db_type=2 type=[ResourceTypeCode.MATERIAL]
        Egg = 1
        Corn = 2
      table ResourcePackageTable
        Egg  resource=[Egg] count=[1]
        Corn  resource=[Corn] count=[1]
      table CultivatePrimaryAnimalTimeFactorTable  speed=3600
        INCUBATE_SPEED
        CultivatePrimaryAnimalTimeFactorCode.OUTPUT_SPEED
        SATIETY_CONSUME_SPEED
        LIFE_CONSUME_SPEED
      table CultivatePrimaryAnimalInfoTable  life_min=3600 life_max=3600 incubate_value=10 output_value=8 normal_output=Egg dirty_output_cost_satiety=1000000 satiety_value_init=30 satiety_value_max=40 satiety_level=[CultivateSatietyLevelCode.EMPTY, CultivateSatietyLevelCode.HUNGRY, CultivateSatietyLevelCode.NORMAL, CultivateSatietyLevelCode.FULL] satiety_level_value=[0, 10, 25, 40] satiety_hungry_buff=Hunger eat_feed_type=[Grain]
        Hen = 11  animal_type=[Poultry]
      table FeedInfoTable
        Corn  add_satiety=20 type=Grain
      table TwBuffTable  style=BuffStyleCode.PER_HUNDRED type=BuffTypeCode.STATIC_PROPERTY life=86400
        Hunger = 31  condition=CULTIVATE_OUTPUT_SPEED value=-50
      table CounterTypeTable
        CULTIVATION_ANIMAL_ADD_COUNT
        CULTIVATION_ANIMAL_INCUBATE_COUNT
        CULTIVATION_ANIMAL_FEED_TIMES
        CULTIVATION_ANIMAL_CLAIM_TIMES
      table CounterTable
        Added = 1  type=CULTIVATION_ANIMAL_ADD_COUNT
      properties OnPen = 1
        CULTIVATE_SLOT_ANIMAL_MAP
        CULTIVATE_LAST_CALCULATE_TIME
        CULTIVATE_GEAR_TID
        CULTIVATE_SHIP_MAIN_EXP
      extend Subject
        static Store = 3
        flow Hatch = 901
          zero = STATIC_PROPERTY_FOR_INT64  INT64=0
          slot = MEMORY_PARAM_INT64  VALUE=zero
          one = STATIC_PROPERTY_FOR_INT64  INT64=1
          F_COUNTER_ADD  COUNTER_TYPE=CounterTypeCode.CULTIVATION_ANIMAL_ADD_COUNT ADD_VALUE=one
          egg = STATIC_PROPERTY_FOR_INT64  INT64=Hen
          F_CULTIVATE_PRIMARY_ADD_ANIMAL  SLOT_COUNT_MAX=1 SLOT_ID=slot EGG_TID=egg
          self = ENTITY_UID_LIST_FOR_SELF
          EXECUTE_FLOW  ID=Calculate UID_LIST=self
        flow Calculate = 902
          now = NOW_TIME
          F_CULTIVATE_PRIMARY_CALC_STAGE_TIME  FLOW_EXECUTE_TIME=now OUTPUT_COUNT_MAX=Store
          F_CULTIVATE_PRIMARY_CALC_ANIM_DATA  FLOW_EXECUTE_TIME=now OUTPUT_COUNT_MAX=Store
        flow Feed = 903
          self = ENTITY_UID_LIST_FOR_SELF
          EXECUTE_FLOW  ID=Calculate UID_LIST=self
          RESOURCE_PACKAGE_PARSE  PACKAGE_ID=Corn
          RESOURCE_HANDLE_INPUT_WITHOUT_TIME  CONTAINER=0
          zero = STATIC_PROPERTY_FOR_INT64  INT64=0
          slot = MEMORY_PARAM_INT64  VALUE=zero
          corn = STATIC_PROPERTY_FOR_INT64  INT64=Corn
          F_CULTIVATE_PRIMARY_FEED_ANIMAL  SLOT_ID=slot FOOD_TID=corn
          EXECUTE_FLOW  ID=Calculate UID_LIST=self
        flow Collect = 904
          self = ENTITY_UID_LIST_FOR_SELF
          EXECUTE_FLOW  ID=Calculate UID_LIST=self
          slot = STATIC_PROPERTY_FOR_INT64  INT64=0
          F_CULTIVATE_PRIMARY_CLAIM_TARGET_SLOT_OUTPUT  SLOT_ID=slot
          RESOURCE_HANDLE_OUTPUT  CONTAINER=0
          EXECUTE_FLOW  ID=Calculate UID_LIST=self
    )");
    LogIn({{"Corn", 5}}, {}, {{"Added", 0}});
    s_Due = 0;
    Show();
  }

  /// The screen: the pen's animal in slot 0, its predictions, status, satiety level and the calculation it asks for.
  void Show() {
    const std::string uid =
        Format(R"("Uid": {{"components": {{"DPDefaultForInt64": {{"value": {0}}}}}}},)", Subject()->Uid());
    Show(uid + R"(
      "Pen": {"components": {"DPEntityByUid": {"dataProvider": "/Uid"}}},
      "Last": {"components": {"DPDynamicPropertyForInt64": {"entity": "/Pen",
        "propertyTid": "DynamicPropertyCode.CULTIVATE_LAST_CALCULATE_TIME"}}},
      "Animals": {"components": {"DPDynamicProperty": {"entity": "/Pen",
        "propertyTid": "DynamicPropertyCode.CULTIVATE_SLOT_ANIMAL_MAP"}}},
      "Slot": {"components": {"DPDefaultForInt64": {"value": 0}}},
      "Hen": {"components": {"DDMapValue": {"dataProvider": "/Animals", "keyDataProvider": "/Slot"}}},
      "Empty": {"components": {"DDAssertNull": {"dataProvider": "/Hen"}}},
      "NoGear": {"components": {"DPDefaultForInt64": {"value": 0}}},
      "GearBuffs": {"components": {"DPCultivatePrimaryAnimalBuffListForGear": {"animalDataProvider": "/Hen",
        "gearTidDataProvider": "/NoGear"}}},
      "Level": {"components": {"DPCultivatePrimaryAnimalSatietyLevel": {"animalProvider": "/Hen",
        "lastCalculateTimeProvider": "/Last"}}},
      "Hungry": {"components": {"DDAssertNumberByCustomInt64": {"dataProvider": "/Level", "compareType": "Equal",
        "targetRightValue": "CultivateSatietyLevelCode.HUNGRY"}}},
      "IncubateSpeed": {"components": {"DPCultivatePrimaryAnimalIncubateSpeed": {"entityDataProvider": "/Pen",
        "animalProvider": "/Hen", "gearBuffListProvider": "/GearBuffs"}}},
      "OutputSpeed": {"components": {"DPCultivatePrimaryAnimalOutputSpeed": {"entityDataProvider": "/Pen",
        "animalProvider": "/Hen", "gearBuffListProvider": "/GearBuffs", "isHungryProvider": "/Hungry"}}},
      "SatietySpeed": {"components": {"DPCultivatePrimaryAnimalSatietySpeed": {"entityDataProvider": "/Pen",
        "animalProvider": "/Hen", "gearBuffListProvider": "/GearBuffs"}}},
      "Incubation": {"components": {"DPCultivatePrimaryAnimalIncubateValue": {"animalProvider": "/Hen",
        "lastCalculateTimeProvider": "/Last", "incubateSpeedProvider": "/IncubateSpeed"}}},
      "Output": {"components": {"DPCultivatePrimaryAnimalOutputValue": {"animalProvider": "/Hen",
        "lastCalculateTimeProvider": "/Last", "outputSpeedProvider": "/OutputSpeed"}}},
      "Satiety": {"components": {"DPCultivatePrimaryAnimalSatietyValue": {"animalProvider": "/Hen",
        "lastCalculateTimeProvider": "/Last", "satietyConsumeSpeedProvider": "/SatietySpeed"}}},
      "Held": {"components": {"DDExtractComplexFieldForInt64Int64Map": {"dataProvider": "/Hen",
        "valuePath": "OutputTidCountMap"}}},
      "Eggs": {"components": {"DDMapValueSumForInt64": {"dataProvider": "/Held"}}},
      "Texts": {"components": {
        "DPDefaultForString#hatching": {"value": "hatching"}, "DPDefaultForString#fast": {"value": "fast"},
        "DPDefaultForString#laying": {"value": "laying"}, "DPDefaultForString#slow": {"value": "slow"},
        "DPDefaultForString#starved": {"value": "starved"}, "DPDefaultForString#full": {"value": "full"},
        "DPDefaultForString#noGear": {"value": "no gear"}, "DPDefaultForInt64#store": {"value": 3}}},
      "Status": {"components": {"DPCultivatePrimaryStringForState": {"animalProvider": "/Hen",
        "currentOutputSpeedProvider": "/OutputSpeed", "maxOutputCountProvider": "/Texts:store",
        "incubateStringProvider": "/Texts:hatching", "outputSpeedUpProvider": "/Texts:fast",
        "outputNormalProvider": "/Texts:laying", "outputSpeedDownProvider": "/Texts:slow",
        "outputPauseForSatietyProvider": "/Texts:starved", "outputPauseForContentProvider": "/Texts:full",
        "outputPauseForGearProvider": "/Texts:noGear"}}},
      "Due": {"components": {"DPCultivatePrimaryFlushState": {"dataProvider": "/Pen"},
        "PenDueCount": {"needs": [":DPCultivatePrimaryFlushState"]}, "RTEventListener": {"dataRenderer": ":PenDueCount"}}})");
  }
  void Show(std::string_view children) {
    screen = binding::OpenForm(content, "pen", children);
    Step(3);
  }
  template <class T>
  auto Seen(std::string_view path) const {
    const Ptr<SceneObject> node = screen->FindChild(path);
    return Shown<T>(node ? node->FindComponent<DataProvider>() : nullptr);
  }

  /// Lets time pass frame by frame; whenever the screen asks for a calculation, the pen runs one.
  void Pass(int64_t milliseconds) {
    const int64_t end = Time::NowMillisecond() + milliseconds;
    while (Time::NowMillisecond() < end) {
      Step();
      for (int calculations = 0; std::exchange(s_Due, 0) > 0; ++calculations) {
        ASSERT_LT(calculations, 5) << "the screen asks again and again";
        ASSERT_TRUE(Run(Subject(), "Subject.Calculate"));
        Step();
      }
    }
  }
  void Do(Named flow) {
    ASSERT_TRUE(Run(Subject(), flow)) << flow.name;
    Step();
  }

  TempContent content;
  Weak<SceneObject> screen;
};

TEST_F(PenScreen, TheHenHatchesLaysHungersAndIsFedAsTheScreenForesees) {
  struct Expected {
    const char* status;
    int64_t level;
    int64_t eggs;
  };
  struct Case {
    const char* what;
    std::vector<Named> flows;  // after the time has passed
    int64_t seconds;
    Expected shown;
  };
  using Level = CultivateSatietyLevelCode;
  // One hen throughout: each case goes on from the one before. Satiety and life go in whole points, so a calculation
  // asked for just short of the moment would never get her there: hungry and starved show that none is. Each
  // calculation takes whole points of its own stretch: asked a frame after each egg, it leaves her hungry at 32.
  const Case cases[] = {
      {"half hatched", {"Subject.Hatch"}, 5, {"hatching", 0, 0}},
      {"hatched when foreseen, and full", {}, 8, {"laying", Level::FULL, 0}},
      {"an egg laid, and fed", {}, 9, {"laying", Level::NORMAL, 1}},
      {"hungry, she lays slowly", {}, 11, {"slow", Level::HUNGRY, 2}},
      {"her store full, she stops", {}, 4, {"full", Level::HUNGRY, 3}},
      {"collected, she lays again", {"Subject.Collect"}, 0, {"slow", Level::HUNGRY, 0}},
      {"starved, she stops", {}, 9, {"starved", Level::EMPTY, 0}},
      {"fed, she lays at once", {"Subject.Feed"}, 0, {"laying", Level::NORMAL, 0}},
  };
  EXPECT_TRUE(Seen<Boolean>("Empty"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(Pass(c.seconds * kSecond));
    for (const Named& flow : c.flows) ASSERT_NO_FATAL_FAILURE(Do(flow));
    EXPECT_FALSE(Seen<Boolean>("Empty"));
    EXPECT_EQ(Seen<String>("Status"), c.shown.status);
    if (c.shown.level != 0) EXPECT_EQ(Seen<Int64>("Level"), c.shown.level);
    EXPECT_EQ(Seen<Int64>("Eggs"), c.shown.eggs);
  }
  EXPECT_EQ(Owned("Egg"), 3);
  EXPECT_EQ(Owned("Corn"), 4);
}

TEST_F(PenScreen, BetweenTwoCalculationsTheValuesRunOnByThemselves) {
  Do("Subject.Hatch");
  Pass(4 * kSecond);
  EXPECT_NEAR(Seen<Double>("Incubation"), 4, 0.15);
  Pass(7 * kSecond);  // hatched at 10, one second ago
  EXPECT_NEAR(Seen<Double>("Output"), 1, 0.15);
  EXPECT_NEAR(Seen<Double>("Satiety"), 29, 0.5);  // refreshed every half second
  EXPECT_DOUBLE_EQ(Seen<Double>("OutputSpeed"), 3600);
  // Hungry, she lays at half the speed, and the output value follows. Calculated a frame after each egg, the stretch
  // from there to the next egg falls short of whole points: she is hungry at 32, not at 30, until the next calculation
  // at 34.
  Pass(21 * kSecond + kSecond / 2);
  EXPECT_DOUBLE_EQ(Seen<Double>("OutputSpeed"), 1800);
  const double before = Seen<Double>("Output");
  Pass(kSecond);
  EXPECT_NEAR(Seen<Double>("Output") - before, 0.5, 0.1);
}

}  // namespace
}  // namespace project
