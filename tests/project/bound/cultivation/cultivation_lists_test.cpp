/*
 * Checks the providers that turn cultivation records and rule tables into what the screens show: a
 * gear's buffs, an animal found by its uid, a status text, a gauge colour, a feeding time and a
 * sorted feed list. SetUp installs small tables with fixed row numbers, and the tests use those
 * numbers directly. A typical test binds a provider to given values, reads it, changes an input,
 * steps a frame and reads again. Some also compare object identity or count assignments, to tell a
 * list that is refilled from one that is replaced and a change that is heard from one that is not.
 */
#include "orvanta/task/task_manager.h"
#include "project/bound/cultivation/animal.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_living_kinds.h"
#include "rules/structure/records/creatures.h"
#include "rules/table/animals.schema.h"
#include "support/binding/binding_test.h"
#include "support/rules/fight_attribute_types.h"
#include "support/rules/game_logic_test.h"

namespace project {
namespace {

using State = CultivateAnimalStateCode;

/// A Hen is poultry and eats grain; a Pig eats anything but grain. Output goes at 50 an hour, incubation at 100.
class CultivationLists : public GameLogicTest {
 protected:
  void SetUp() override {
    GameLogicTest::SetUp();
    // The lists of a gear row belong together by index: Coop's first effect is buff 31 for Poultry
    // in OUTPUT_STATE, its second is buff 32 for every type. Shed has two effects but one buff,
    // for the case where the lists differ in length. Recipes 71 and 72 both take ingredient 2, so
    // their order and the Lesson condition decide which one is used.
    Install(R"(
      const Poultry=2 Grain=1 Scraps=2
      table ResourceTable  db_type=2
        MINUTE  type=[ResourceTypeCode.TIME]
        Corn = 21
        Wheat = 22
        Peel = 23
        Stone = 24
        Bread = 25
        Mash = 26
      table ResourcePackageTable
        FiveMinutes = 40  resource=[ResourceCode.MINUTE] count=[5]
      table FeedInfoTable
        Corn  type=Grain
        Wheat  type=Grain
        Peel  type=Scraps
      table CultivatePrimaryAnimalTimeFactorTable
        INCUBATE_SPEED  speed=100
        CultivatePrimaryAnimalTimeFactorCode.OUTPUT_SPEED  speed=50
      table CultivatePrimaryAnimalInfoTable
        Hen = 11  animal_type=[Poultry] eat_feed_type=[Grain]
        Pig = 12  eat_feed_type=[Scraps]
      table CultivateGearInfoTable
        Coop = 41  buff=[31, 32, 33, 31] influence_all_type=[false, true, false, true]
          influence_animal_type=[Poultry, 0, 9, 0] influence_animal_state=[OUTPUT_STATE, OUTPUT_STATE, OUTPUT_STATE, OUTPUT_STATE]
        Pen = 42  buff=[35] influence_all_type=[true] influence_animal_type=[0] influence_animal_state=[OUTPUT_STATE]
        Shed = 43  buff=[36] influence_all_type=[true, true] influence_animal_type=[0, 0]
          influence_animal_state=[OUTPUT_STATE, OUTPUT_STATE]
      table TwResourceDecomposeTable
        Bread  ingredient=[1] count=[5]
        Mash  ingredient=[1, 2] count=[2, 1]
        Stone  ingredient=[3] count=[1]
      table TwResourceComposeDynamicTable  entity=Subject extra_resource_package=FiveMinutes
        70  ingredient=[1] min=[3] max=[4]
        71  ingredient=[2] min=[1] max=[1] condition=[Lesson]
        72  ingredient=[2] min=[1] max=[2]
      table TaskTable
        Lesson = 90
      table FightAttributeTypeTable
        3001009  base_value=1 calc=1
      table FightConstantTable
        2  value=1
    )");
    CompleteFightAttributeTypes();
    Step(3);
  }
  // The default satiety of 10 keeps an animal from counting as hungry. What it holds goes under
  // resource 1, and with a count of 0 the map stays empty.
  static Ref<DSAnimal> Animal(Named kind, int64_t state, double satiety = 10, int64_t held = 0) {
    Ref<DSAnimal> animal = DSAnimal::New();
    animal->Members().Tid->SetValue(kind.number);
    animal->Members().State->SetValue(state);
    animal->Members().SatietyValue->SetValue(satiety);
    if (held > 0) animal->Members().OutputTidCountMap->SetItem(1, Int64::New(held));
    return animal;
  }
  // Reads a list of resources as their tids and a list of integers as their values. The provider
  // must have a list, since its value is used unchecked; a test that expects no value looks at
  // Value() itself.
  static std::vector<int64_t> Numbers(Ptr<DataProvider> provider) {
    std::vector<int64_t> numbers;
    for (const Ref<Object>& each : *Cast<ICollectionList>(provider->Value())) {
      numbers.push_back(Is<Resource>(each) ? Cast<Resource>(each)->Tid() : Cast<Int64>(each)->Value());
    }
    return numbers;
  }
};

TEST_F(CultivationLists, TheGearGivesEveryMatchingEffectsBuffAndFollowsTheState) {
  const Ref<DSAnimal> hen = Animal(11, State::OUTPUT_STATE);
  const Ref<Int64> gear = Int64::New(41);
  const auto buffs = AddBound("DPCultivatePrimaryAnimalBuffListForGear",
                              {{"animalDataProvider", Given(hen)}, {"gearTidDataProvider", Given(gear)}});
  // Coop's effects in turn: 31 fits because a Hen is Poultry, 32 fits every type, 33 asks for type
  // 9 and is left out, and the last gives 31 again. A buff given by two effects is therefore
  // listed twice.
  EXPECT_EQ(Numbers(buffs), (std::vector<int64_t>{31, 32, 31}));
  const Ptr<Object> list = buffs->Value();
  // Both the list and its first item are kept from before the gear changes, to show that the list
  // is reused while its old items are not overwritten.
  const Ref<Int64> first = Cast<List<Int64>>(list)->GetItem(0);
  gear->SetValue(42);
  Step();
  EXPECT_EQ(Numbers(buffs), std::vector<int64_t>{35});
  EXPECT_TRUE(Same(list, buffs->Value())) << "another gear refills the same list";
  EXPECT_EQ(first->Value(), 31) << "a buff of the last gear keeps its tid";
  // Every effect of these gears asks for OUTPUT_STATE, so an incubating animal gets none.
  hen->Members().State->SetValue(State::INCUBATE_STATE);
  Step();
  EXPECT_TRUE(Numbers(buffs).empty());

  const auto pigs = AddBound(
      "DPCultivatePrimaryAnimalBuffListForGear",
      {{"animalDataProvider", Given(Animal(12, State::OUTPUT_STATE))}, {"gearTidDataProvider", Given(Int64::New(41))}});
  // The Pig has no animal type, so the effect for Poultry falls away and the two that influence
  // all types remain.
  EXPECT_EQ(Numbers(pigs), (std::vector<int64_t>{32, 31}));
  gear->SetValue(43);
  hen->Members().State->SetValue(State::OUTPUT_STATE);
  Step();
  // Shed's second effect matches but has no buff at its index. It still takes a place in the list,
  // as 0.
  EXPECT_EQ(Numbers(buffs), (std::vector<int64_t>{36, 0})) << "an effect past the buffs has none";
}

// A copy of the record of the animal that has the uid in the provider's scene, taken anew as the uid changes.
TEST_F(CultivationLists, AnAnimalFoundByItsUidInTheSceneIsACopyOfItsRecord) {
  const auto animal = [](int32_t uid, Named kind) {
    return SceneObject::Create("Animal")->AddComponent<SpriteCultivateAnimal>([&](SpriteCultivateAnimal& made) {
      made.uidInScene = uid;
      made.AnimalData = Animal(kind, State::OUTPUT_STATE);
    });
  };
  // The two animals differ in uid and in kind, so the tid alone tells which record was found.
  const Ptr<SpriteCultivateAnimal> hen = animal(5, 11);
  animal(6, 12);
  Step();
  const Ref<Int64> uid = Int64::New(5);
  const auto found = AddBound("DPCultivateAnimalBySceneUid", {{"dataProvider", Given(uid)}});
  ASSERT_TRUE(found->Value());
  EXPECT_EQ(ValueOf(Cast<DSAnimal>(found->Value())->Members().Tid), 11);
  EXPECT_FALSE(Same(found->Value(), hen->AnimalData)) << "a copy";
  uid->SetValue(6);
  Step();
  EXPECT_EQ(ValueOf(Cast<DSAnimal>(found->Value())->Members().Tid), 12);
}

TEST_F(CultivationLists, TheStatusTextFollowsStateSpeedSatietyAndStore) {
  struct Case {
    Ref<DSAnimal> animal;
    double speed;
    std::string text;
  };
  // The normal output speed is the table's 50, so 60 is faster and 40 slower. For a paused animal
  // hunger goes first: satiety 0 says hungry even with 99 held. After that the store decides: 5
  // held of at most 5 is full, and 3 leaves the gear as the reason. A dead animal and a kind
  // without a row give an empty text.
  const Case cases[] = {
      {Animal(11, State::INCUBATE_PAUSE_STATE), 0, "incubating"},
      {Animal(11, State::OUTPUT_STATE), 60, "faster"},
      {Animal(11, State::OUTPUT_STATE), 50, "normal"},
      {Animal(11, State::OUTPUT_STATE), 40, "slower"},
      {Animal(11, State::OUTPUT_PAUSE_STATE, 0, 99), 0, "hungry"},
      {Animal(11, State::OUTPUT_PAUSE_STATE, 10, 3), 0, "no gear"},
      {Animal(11, State::OUTPUT_PAUSE_STATE, 10, 5), 0, "full"},
      {Animal(11, State::DEAD_STATE), 0, ""},
      {Animal(99, State::OUTPUT_STATE), 0, ""},
  };
  const FieldValues texts = {{"incubateStringProvider", Given(String::New("incubating"))},
                             {"outputSpeedUpProvider", Given(String::New("faster"))},
                             {"outputNormalProvider", Given(String::New("normal"))},
                             {"outputSpeedDownProvider", Given(String::New("slower"))},
                             {"outputPauseForSatietyProvider", Given(String::New("hungry"))},
                             {"outputPauseForContentProvider", Given(String::New("full"))},
                             {"outputPauseForGearProvider", Given(String::New("no gear"))}};
  for (const Case& c : cases) {
    // The texts are shared by all cases, while the three inputs of a case are set after binding.
    // ResetReferencedDataProviders has to follow them, before the first read.
    const auto text = AddBound("DPCultivatePrimaryStringForState", texts);
    SetField(*text, "animalProvider", Ptr<DataProvider>(Given(c.animal)));
    SetField(*text, "currentOutputSpeedProvider", Ptr<DataProvider>(Given(Double::New(c.speed))));
    SetField(*text, "maxOutputCountProvider", Ptr<DataProvider>(Given(Int64::New(5))));
    text->ResetReferencedDataProviders();
    EXPECT_EQ(Shown<String>(text), c.text) << c.animal->Members().State->Value() << " " << c.speed;
  }

  const Ref<DSAnimal> hen = Animal(11, State::OUTPUT_STATE);
  const Ref<Int64> most = Int64::New(5);
  const auto text = AddBound("DPCultivatePrimaryStringForState", texts);
  SetField(*text, "animalProvider", Ptr<DataProvider>(Given(hen)));
  SetField(*text, "currentOutputSpeedProvider", Ptr<DataProvider>(Given(Double::New(50))));
  SetField(*text, "maxOutputCountProvider", Ptr<DataProvider>(Given(most)));
  text->ResetReferencedDataProviders();
  EXPECT_EQ(Shown<String>(text), "normal");
  int assigned = 0;
  // The event tells of every String that is set, so the count takes in just the object this
  // provider shows.
  const Subscription sets =
      String::OnSetEvent.Subscribe([&](Ptr<ObjectOf<std::string>> target, const std::string&, const std::string&) {
        assigned += Same(target, text->Value());
      });
  // No frame is stepped between the two changes. A provider that worked out its text once a frame
  // would assign once here, not twice.
  hen->Members().State->SetValue(State::OUTPUT_PAUSE_STATE);
  hen->Members().State->SetValue(State::INCUBATE_STATE);
  Step();
  EXPECT_EQ(Shown<String>(text), "incubating");
  EXPECT_EQ(assigned, 2) << "each change of the state, also two in one frame";
  assigned = 0;
  most->SetValue(9);
  Step();
  EXPECT_EQ(assigned, 0) << "the most outputs are read, not heard";
}

TEST_F(CultivationLists, TheGaugeShowsOneOfItsColours) {
  struct Case {
    int32_t slider;
    bool paused;
    double output, incubate;
    const char* color;
  };
  // Slider 0 compares the output speed with the table's 50, slider 1 the incubation speed with
  // 100; a speed of 0 for slider 1 means stop. The pause flag counts for slider 0 alone: it stops
  // a speed of 60 there, while slider 1 with the flag set and a speed of 100 still shows normal.
  const Case cases[] = {
      {0, false, 60, 0, "up"},  {0, false, 40, 0, "slow"}, {0, false, 50, 0, "normal"}, {0, true, 60, 0, "stop"},
      {1, false, 0, 0, "stop"}, {1, false, 0, 120, "up"},  {1, true, 0, 100, "normal"}, {1, false, 0, 1, "slow"},
  };
  const std::map<std::string, Ref<Color>> colors = {{"up", Color::New(Rgba{1, 0, 0, 1})},
                                                    {"slow", Color::New(Rgba{0, 1, 0, 1})},
                                                    {"normal", Color::New(Rgba{0, 0, 1, 1})},
                                                    {"stop", Color::New(Rgba{0, 0, 0, 1})}};
  for (const Case& c : cases) {
    const auto gauge =
        AddBound("DPCultivateSpeedConfig", {{"isPauseDataProvider", Given(Boolean::New(c.paused))},
                                            {"outputSpeedDataProvider", Given(Double::New(c.output))},
                                            {"incubateSpeedDataProvider", Given(Double::New(c.incubate))},
                                            {"colorSpeedUp", Given(colors.at("up"))},
                                            {"colorSpeedSlow", Given(colors.at("slow"))},
                                            {"colorSpeedNormal", Given(colors.at("normal"))},
                                            {"colorStop", Given(colors.at("stop"))}});
    // The slider type is set after binding, so the gauge is initialized again before its colour is
    // read.
    SetField(*gauge, "sliderType", static_cast<SliderType>(c.slider));
    gauge->ReDoInitialize();
    // Compares identity, not colour values: the gauge hands on the very object it was given.
    EXPECT_TRUE(Same(gauge->Value(), colors.at(c.color))) << c.slider << " " << c.output << " " << c.incubate;
  }
}

TEST_F(CultivationLists, FeedingTakesEachIngredientByTheFirstOpenRecipe) {
  struct Case {
    const char* what;
    CountMap input;
    // A 0 and a -1 are different results: 0 is a time of no length, while -1 stands for a provider
    // without a value.
    int64_t minutes;  // -1: no value
  };
  // Each step of a recipe adds the five minutes of its package. Two Bread give 10 of ingredient 1;
  // recipe 70 takes up to 4 and needs 3, so it takes 4 and 4 and drops the last 2: 10 minutes. Two
  // Mash give 4 of ingredient 1 and 2 of ingredient 2, one step each while recipe 71 is closed: 10
  // minutes. With 71 open, ingredient 2 takes two steps: 15 minutes. Corn has no decompose row, so
  // there is nothing to feed.
  const Case cases[] = {
      {"10 of ingredient 1 go 10, 6, 2 and the rest is dropped", {{25, 2}}, 10},
      {"the recipe behind an open task is passed over", {{26, 2}}, 10},  // it would take ingredient 2 in two steps
      {"an ingredient that no recipe takes makes it 0", {{25, 2}, {24, 1}}, 0},
      {"nothing to feed gives no value", {{21, 3}}, -1},
      {"once its task is over, a recipe that takes 1 at a time takes ingredient 2 in two steps", {{26, 2}}, 15},
  };
  for (const Case& c : cases) {
    // The login with the finished task is found by the first word of the description. It stays in
    // force, so a case added after this one would also find recipe 71 open.
    if (std::string_view(c.what).starts_with("once")) LogIn({}, {MakeTask(Id("Lesson"), TaskState::Over)});
    const Ref<Dictionary<int64_t, Int64>> input = Dictionary<int64_t, Int64>::New();
    for (const auto& [tid, count] : c.input) input->SetItem(tid, Int64::New(count));
    // The start time is 0, so the value can be compared with the bare length in milliseconds, such
    // as 600,000 for 10 minutes.
    const auto time = AddBound(
        "DPFeedInputTime",
        {{"entityDataProvider", AddBound("DPEntityByUid", {{"dataProvider", Given(Int64::New(Subject()->Uid()))}})},
         {"inputResourceMapDataProvider", Given(input)},
         {"startTimeDataProvider", Given(Int64::New(0))}});
    if (c.minutes < 0) {
      EXPECT_FALSE(time->Value()) << c.what;
    } else {
      EXPECT_EQ(Shown<Int64>(time), c.minutes * 60'000) << c.what;
    }
  }
}

TEST_F(CultivationLists, TheFeedListPutsWhatTheAnimalEatsFirst) {
  const Ref<List<Resource>> feeds = List<Resource>::New();
  // The order is mixed on purpose. For a Hen the grains 21 and 22 move to the front; for a Pig the
  // Peel, 23, goes first and the others stay as given: 21, 24, 22. So the list is split by diet
  // and not sorted by tid. Stone, 24, has no feed row, yet it stays in the list.
  for (const Tid tid : {23, 21, 24, 22}) feeds->AddItem(Resource::New(tid, tid, 1));
  const Ref<Int64> kind = Int64::New(11);
  const auto list = AddBound("DPFeedList", {{"listDataProvider", Given(feeds)}, {"dataProvider", Given(kind)}});
  EXPECT_EQ(Numbers(list), (std::vector<int64_t>{21, 22, 23, 24}));
  kind->SetValue(12);
  Step();
  EXPECT_EQ(Numbers(list), (std::vector<int64_t>{23, 21, 24, 22}));
  feeds->DelItem(0);
  Step();
  EXPECT_EQ(Numbers(list), (std::vector<int64_t>{21, 24, 22}));
  // A kind without a row gives no value at all, not the feeds in their given order.
  kind->SetValue(99);
  Step();
  EXPECT_FALSE(list->Value());
}

}  // namespace
}  // namespace project
