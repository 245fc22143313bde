/*
 * Checks the providers of the soda maker: the taste level, the summed inputs of formulas, the
 * demand from tasks and orders, the list of available formulas and the sort type. The tests bind
 * them to fixed values or to live lists, change the data underneath and compare what is shown.
 * Some also compare object identity, because an entry that was replaced instead of updated would
 * leave its listeners on the old object.
 */
#include "binding/provider/storage/storage.h"
#include "project/bound/soda/soda_maker_formula_list.h"
#include "project/common.h"
#include "project/singletons/crafting/soda_input.h"
#include "rules/table/soda_making.schema.h"
#include "support/binding/binding_test.h"
#include "support/rules/game_logic_test.h"
#include "support/tarnwick/tables.h"

namespace project {
namespace {

/// The soda maker (kind 900) brews cola and root beer (no study), lemonade (studied) and ginger ale (behind a task);
/// another machine (901) brews cream soda.
class SodaMaker : public GameLogicTest {
 protected:
  void SetUp() override {
    GameLogicTest::SetUp();
    Install(R"(
      table ResourceTable  db_type=2 type=[ResourceTypeCode.MATERIAL]
        Sugar = 11
        Lemon = 12
        Ginger = 13
      table ResourcePackageTable
        ColaIn = 41  resource=[Sugar] count=[2]
        LemonadeIn = 42  resource=[Sugar, Lemon] count=[1, 3]
        GingerIn = 43  resource=[Ginger] count=[1]
      table TaskTable
        Brewer = 60
      table TwResourceConversionTable  entities=[900]
        31  input=[ColaIn]
        32  input=[LemonadeIn] study=1
        33  input=[GingerIn] condition=[Brewer]
        34  input=[ColaIn]
        35  input=[ColaIn] study=1 entities=[901]
      table SodaTasteProficiencyLevelTable
        1  level_exp=100
        2  level_exp=200
    )");
    Step(3);
  }
};

TEST_F(SodaMaker, TheProficiencyLevelIsTheOneBeingFilled) {
  // level_exp is the span of one level, not a running total: level 1 fills at 100 points and level
  // 2 at 100 + 200 = 300. Exactly 100 points therefore open level 2 with 0 in it, and beyond 300
  // the last level stays shown as full, at 200 of 200.
  const struct {
    int64_t points, level, inLevel, span;
  } cases[] = {{50, 1, 50, 100}, {100, 2, 0, 200}, {300, 2, 200, 200}, {5000, 2, 200, 200}};
  for (const auto& c : cases) {
    const auto inLevel = AddBound<DPStorageForInt64>("DPStorageForInt64");
    const auto span = AddBound<DPStorageForInt64>("DPStorageForInt64");
    const auto level = AddBound(
        "DPSodaMakerTasteProficiency",
        {{"dataProvider", Given(Int64::New(c.points))}, {"levelExpStorage", inLevel}, {"levelTotalExpStorage", span}});
    EXPECT_EQ(Shown<Int64>(level), c.level) << c.points;
    EXPECT_EQ(Shown<Int64>(inLevel), c.inLevel) << c.points;
    EXPECT_EQ(Shown<Int64>(span), c.span) << c.points;
  }
}

TEST_F(SodaMaker, AThresholdBeyondTheLargestNumberIsNeverReached) {
  // 100 plus the largest int64 does not fit in an int64. The end of level 2 still has to count as
  // beyond 150 points, which leaves 150 - 100 = 50 in that level.
  InstallTable<SodaTasteProficiencyLevelTable>(
      R"({"1": {"tid": 1, "level_exp": 100}, "2": {"tid": 2, "level_exp": 9223372036854775807}})");
  const auto inLevel = AddBound<DPStorageForInt64>("DPStorageForInt64");
  const auto level =
      AddBound("DPSodaMakerTasteProficiency", {{"dataProvider", Given(Int64::New(150))}, {"levelExpStorage", inLevel}});
  EXPECT_EQ(Shown<Int64>(level), 2);
  EXPECT_EQ(Shown<Int64>(inLevel), 50) << "the second level is being filled, not full";
}

TEST_F(SodaMaker, FormulasTheirInputsAndWhatOrdersNeed) {
  // Formula 31 needs 2 of item 11, and formula 32 needs 1 of item 11 and 3 of item 12, so the sums
  // are 3 and 3.
  const Ref<List<Int64>> chosen = List<Int64>::New(std::vector<int64_t>{31, 32});
  const auto inputs = AddBound("DPInputResMapForConversionFormulaByFormulaList", {{"dpFormulaList", Given(chosen)}});
  EXPECT_EQ(Dump(inputs->Value()), "{11: 3, 12: 3}");
  chosen->DelItem(0);
  Step();
  EXPECT_EQ(Dump(inputs->Value()), "{11: 1, 12: 3}") << "a count of one is still needed";
  // An entry changes its value here while the list keeps its length, so the provider has to follow
  // the entries as well as what is added and removed.
  chosen->GetItem(0)->SetValue(33);
  Step();
  EXPECT_EQ(Dump(inputs->Value()), "{13: 1}");

  const Ref<List<Int64>> twice = List<Int64>::New(std::vector<int64_t>{31, 31});
  const auto summed = AddBound("DPInputResMapForConversionFormulaByFormulaList", {{"dpFormulaList", Given(twice)}});
  EXPECT_EQ(Dump(summed->Value()), "{11: 4}");
  // Kept to check that later updates change this same Int64, on which the subscription below also
  // relies.
  const Ptr<Object> sugar = Cast<Dictionary<int64_t, Int64>>(summed->Value())->GetItem(11);
  twice->DelItem(1);
  Step();
  EXPECT_EQ(Dump(summed->Value()), "{11: 2}");
  EXPECT_TRUE(Same(Cast<Dictionary<int64_t, Int64>>(summed->Value())->GetItem(11), sugar)) << "updated in place";
  std::vector<int64_t> heard;
  const Subscription counted =
      Cast<Int64>(sugar)->OnValueChanged.Subscribe([&](Ptr<Object>, int64_t, int64_t now) { heard.push_back(now); });
  twice->DelItem(0);
  Step();
  EXPECT_EQ(Dump(summed->Value()), "{}");
  EXPECT_THAT(heard, testing::ElementsAre(0)) << "the count goes down before the entry goes";

  const auto forTask = AddBound("DPSodaInputCountForTask", {{"dpSodaTid", Given(Int64::New(31))}});
  EXPECT_EQ(Shown<Int64>(forTask), 0);
  // The provider is bound before the events are raised and takes the count for its own id: the 4
  // for id 32 is ignored and the 2 for id 31 is shown.
  SodaInput::OnInputCountChangedForMainTask.Raise(32, 4);
  SodaInput::OnInputCountChangedForMainTask.Raise(31, 2);
  Step();
  EXPECT_EQ(Shown<Int64>(forTask), 2);
  EXPECT_EQ(Shown<Int64>(AddBound("DPSodaInputCountForOrder", {{"dpSodaTid", Given(Int64::New(31))}})), 0);
}

TEST_F(SodaMaker, TheFormulaListFollowsTheStudiedListEntryByEntry) {
  constexpr int64_t kStudied = 99;
  // The Step after the commit lets the formula list take in the change before it is checked.
  const auto commit = [&](auto change) {
    CommitOnWorker(change);
    Step();
  };
  const auto formulas = AddBound("DPSodaMakerAllFormulas", {{"entityTid", int64_t{900}}, {"propertyTid", kStudied}});
  EXPECT_EQ(Dump(formulas->Value()), "[31, 34]") << "lemonade is not studied, ginger ale's task is open";
  const Ptr<Object> rootBeer = Cast<List<Int64>>(formulas->Value())->GetItem(1);

  // Cola is listed already; cream soda belongs to the other machine.
  commit([&] { Manager().GetDynamicProperties()->SetItem(kStudied, List<Int64>::New(std::vector<int64_t>{31, 35})); });
  EXPECT_EQ(Dump(formulas->Value()), "[31, 34]");
  // Fetched after the first commit, since that is what puts the list there; the later commits
  // change this same list in place.
  const Ref<List<Int64>> studied = Manager().GetDynamicProperty<List<Int64>>(kStudied);

  // Lemonade comes at the end; ginger ale, whose task is over by now, waits for the next start.
  commit([&] {
    Tasks().GetTaskMap()->SetItem(60, List<Task>::New(std::vector<Ref<Task>>{MakeTask(60, TaskState::Over)}));
    studied->AddItem(Int64::New(32));
  });
  EXPECT_EQ(Dump(formulas->Value()), "[31, 34, 32]");
  EXPECT_TRUE(Same(Cast<List<Int64>>(formulas->Value())->GetItem(1), rootBeer)) << "updated in place";

  // A formula that leaves the studied list leaves this one, even one that needs no study.
  commit([&] { studied->DelItem(0); });
  EXPECT_EQ(Dump(formulas->Value()), "[34, 32]");
  commit([&] { studied->AddItem(Int64::New(35)); });
  EXPECT_EQ(Dump(formulas->Value()), "[34, 32]");

  // Without the studied list it starts again, and finds the task over.
  commit([&] { Manager().GetDynamicProperties()->DelItem(kStudied); });
  // Lemonade needs study and drops out with the studied list, while formula 33 now meets its
  // condition and stands between 31 and 34.
  EXPECT_EQ(Dump(formulas->Value()), "[31, 33, 34]");
}

TEST_F(SodaMaker, TheSortTypeIsTheChosenOrdersNumber) {
  const auto sort = AddBound("DPSodaSortType");
  EXPECT_EQ(Shown<Int64>(sort), 0);
  const auto price = AddBound("DPSodaSortType", {{"sortType", SodaMakerFormulaSortType::Price}});
  EXPECT_EQ(Shown<Int64>(price), 2);
  // The enum has to be found by its full name, which is nested in that of the data source.
  EXPECT_TRUE(TypeRegistry::Find("Project.Runtime.SodaMakerFormulaListDataSource.SortType"));
}

}  // namespace
}  // namespace project
