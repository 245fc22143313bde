/*
 * Runs the steps that file formulas as studied or waiting, and the steps that later upgrade
 * waiting ones, once for CONVERSION and once for STATIC. The parameter goes into the property,
 * table and step names, so both systems meet the same five formulas. File and Upgrade drive the
 * steps, and Listed reads back the two properties that those steps share.
 */
#include "project/logic/base/game_unit.h"
#include "support/project/game_logic_test.h"

namespace project::logic {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// The parameter is the system's part of the names. Formula 1 asks for nothing, 2 for level 3, 3 for two stars, 4 for
/// a task, and 5 has no machine.
class FormulaStudyTest : public GameLogicTest, public testing::WithParamInterface<std::string> {
 public:
  std::vector<Tid> File(std::vector<Tid> formulas) {
    Give({std::move(formulas)});
    EXPECT_TRUE(RunSteps(Unit("MEMORY") + " FORMULA_LIST=given.1"));
    return Output<std::vector<Tid>>(Id(Unit("MEMORY").c_str()));
  }
  // A failed run gives nullopt, which keeps it apart from a run that succeeds and upgrades
  // nothing, an empty list.
  std::optional<std::vector<Tid>> Upgrade() {
    if (!RunSteps(Unit("UPGRADE"))) return std::nullopt;
    return Output<std::vector<Tid>>(Id(Unit("UPGRADE").c_str()));
  }
  std::vector<Tid> Listed(std::string_view suffix = "") {
    return Get<List<Int64>>(Format("G_STUDIED_{0}_FORMULA{1}", GetParam(), suffix).c_str());
  }

 protected:
  void SetUp() override {
    StartGame();
    const bool conversion = GetParam() == "CONVERSION";
    Install(Format(R"(
      properties Shared = 1  target=Group
        G_STUDIED_{0}_FORMULA
        G_STUDIED_{0}_FORMULA_WAIT_LIST
      properties Own = 2
        CAPSULE_STAR
      table TaskTable
        7  type=TaskTypeCode.MAIN counter=[Catches] counter_value=[3]
      table {1}
        1  {2}
        2  {2}
        3  {2}
        4  {2} condition=[7]
        5
      table Capsule{3}FormulaInfoTable
        2  level=3
        3  rank_limit=2
    )", GetParam(), conversion ? "TwResourceConversionTable" : "TwResourceComposeStaticTable",
                   conversion ? "entities=[5, Subject]" : "entity=Subject", conversion ? "Conversion" : "Static"));
  }

 private:
  static std::string Unit(std::string_view purpose) { return Format("F_FORMULA_STUDY_{0}_FOR_{1}", GetParam(), purpose); }
};
INSTANTIATE_TEST_SUITE_P(Systems, FormulaStudyTest, testing::Values("CONVERSION", "STATIC"));

TEST_P(FormulaStudyTest, AFormulaWaitsUntilAMachineHasExactlyItsLevelAndRank) {
  EXPECT_THAT(Upgrade().value(), IsEmpty());
  EXPECT_THAT(File({1, 2, 3, 4, 5}), ElementsAre(1));
  // Formula 4 is in neither list, since its task 7 is not over. Formula 5, which has no entity in
  // its row, waits.
  EXPECT_THAT(Listed("_WAIT_LIST"), ElementsAre(2, 3, 5));

  Set("CAPSULE_STAR", 1);
  Set("LEVEL", 4);
  EXPECT_THAT(Upgrade().value(), IsEmpty());
  Set("LEVEL", 3);
  EXPECT_THAT(Upgrade().value(), ElementsAre(2));
  // Formula 2 still waits and the level is still 3, yet only 3 comes out: a studied formula is not
  // reported again, and the wait list is not trimmed.
  Set("CAPSULE_STAR", {});
  EXPECT_THAT(Upgrade().value(), ElementsAre(3));
  EXPECT_THAT(Listed(), ElementsAre(1, 2, 3));
  EXPECT_THAT(Listed("_WAIT_LIST"), ElementsAre(2, 3, 5));
}

TEST_P(FormulaStudyTest, AnOpenConditionOfAFittingFormulaFailsTheUpgrade) {
  // Formula 1 would pass alone, but 4 needs task 7, so the step fails as a whole and records
  // neither.
  Set(Format("G_STUDIED_{0}_FORMULA_WAIT_LIST", GetParam()).c_str(), List<Int64>::New(std::vector<Tid>{1, 4}));
  EXPECT_EQ(Upgrade(), std::nullopt);
  EXPECT_THAT(Listed(), IsEmpty());
  LogIn({}, {MakeTask(7, TaskState::Over)});
  EXPECT_THAT(Upgrade().value(), ElementsAre(1, 4));
}

}  // namespace
}  // namespace project::logic
