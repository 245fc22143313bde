/*
 * Files formulas and checks when each counts as studied, once for conversion formulas and once for
 * static ones. Filing studies what can be studied at once and puts the rest on a waiting list,
 * except formulas with an open condition, which it drops. An upgrade goes through that list again
 * and studies what now fits the building's level and stars. Both steps share the studied and
 * waiting lists, whose property ids, like the table names, come from the test parameter.
 */
#include "rules/common.h"
#include "rules/logic/base/game_unit.h"
#include "support/rules/game_logic_test.h"

namespace rules::logic {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// What differs between the two systems: names of tables, the column that binds a formula to its
// machine, and the ids of steps and properties. The test bodies stay free of either system.
struct FormulaSystem {
  const char *table, *machine, *infoTable;
  Tid filingUnit, upgradeUnit, studied, waiting;

  // Lets GoogleTest name the table in its messages instead of printing the struct's bytes.
  friend void PrintTo(const FormulaSystem& system, std::ostream* out) { *out << system.table; }
};
const FormulaSystem kConversionSystem{"TwResourceConversionTable",
                                      "entities=[5, Subject]",
                                      "CapsuleConversionFormulaInfoTable",
                                      ComputeUnitCode::F_FORMULA_STUDY_CONVERSION_FOR_MEMORY,
                                      ComputeUnitCode::F_FORMULA_STUDY_CONVERSION_FOR_UPGRADE,
                                      DynamicPropertyCode::G_STUDIED_CONVERSION_FORMULA,
                                      DynamicPropertyCode::G_STUDIED_CONVERSION_FORMULA_WAIT_LIST};
const FormulaSystem kStaticSystem{"TwResourceComposeStaticTable",
                                  "entity=Subject",
                                  "CapsuleStaticFormulaInfoTable",
                                  ComputeUnitCode::F_FORMULA_STUDY_STATIC_FOR_MEMORY,
                                  ComputeUnitCode::F_FORMULA_STUDY_STATIC_FOR_UPGRADE,
                                  DynamicPropertyCode::G_STUDIED_STATIC_FORMULA,
                                  DynamicPropertyCode::G_STUDIED_STATIC_FORMULA_WAIT_LIST};

/// Formula 1 asks for nothing, 2 for level 3, 3 for two stars, 4 for
/// a task, and 5 has no machine.
class FormulaStudyTest : public GameLogicTest, public testing::WithParamInterface<FormulaSystem> {
 public:
  // Returns the formulas newly studied by this filing, not the whole studied list.
  std::vector<Tid> File(std::vector<Tid> formulas) {
    Give({std::move(formulas)});
    EXPECT_TRUE(RunSteps(Format("{0} FORMULA_LIST=given.1", GetParam().filingUnit)));
    return Output<std::vector<Tid>>(GetParam().filingUnit);
  }
  // An empty optional means the step was refused; an empty list means it succeeded with nothing to
  // study.
  std::optional<std::vector<Tid>> Upgrade() {
    if (!RunSteps(ToText(GetParam().upgradeUnit))) return std::nullopt;
    return Output<std::vector<Tid>>(GetParam().upgradeUnit);
  }
  std::vector<Tid> Studied() { return Get<List<Int64>>(GetParam().studied); }
  std::vector<Tid> Waiting() { return Get<List<Int64>>(GetParam().waiting); }

 protected:
  void SetUp() override {
    StartGame();
    const FormulaSystem& system = GetParam();
    Install(Format(R"(
      properties Shared = 1  target=Group
        {0}
        {4}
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
      table {3}
        2  level=3
        3  rank_limit=2
    )",
                   system.studied, system.table, system.machine, system.infoTable, system.waiting));
  }
};
INSTANTIATE_TEST_SUITE_P(Systems, FormulaStudyTest, testing::Values(kConversionSystem, kStaticSystem));

TEST_P(FormulaStudyTest, AFormulaWaitsUntilAMachineHasExactlyItsLevelAndRank) {
  EXPECT_THAT(Upgrade().value(), IsEmpty());
  EXPECT_THAT(File({1, 2, 3, 4, 5}), ElementsAre(1));
  // 4 is neither studied nor waiting because its condition is open, while 5 waits although no
  // machine is bound to it.
  EXPECT_THAT(Waiting(), ElementsAre(2, 3, 5));

  Set(DynamicPropertyCode::CAPSULE_STAR, 1);
  // The level has to match exactly: 4 is past formula 2's level 3 and still does not study it.
  Set(tarnwick::DynamicPropertyCode::LEVEL, 4);
  EXPECT_THAT(Upgrade().value(), IsEmpty());
  Set(tarnwick::DynamicPropertyCode::LEVEL, 3);
  EXPECT_THAT(Upgrade().value(), ElementsAre(2));
  // A star of 1 held formula 3 back; with the star cleared it goes through. Formula 2 is not
  // returned again, as it is studied already.
  Set(DynamicPropertyCode::CAPSULE_STAR, {});
  EXPECT_THAT(Upgrade().value(), ElementsAre(3));
  EXPECT_THAT(Studied(), ElementsAre(1, 2, 3));
  // Studying removes nothing from the waiting list; the studied list is what prevents repeats.
  EXPECT_THAT(Waiting(), ElementsAre(2, 3, 5));
}

TEST_P(FormulaStudyTest, AnOpenConditionOfAFittingFormulaFailsTheUpgrade) {
  // The list is set by hand, because filing would not have put 4 on it.
  Set(GetParam().waiting, List<Int64>::New(std::vector<Tid>{1, 4}));
  EXPECT_EQ(Upgrade(), std::nullopt);
  // Formula 1 fits and has no condition, yet it is not studied either: one open condition fails
  // the whole upgrade.
  EXPECT_THAT(Studied(), IsEmpty());
  LogIn({}, {MakeTask(7, TaskState::Over)});
  EXPECT_THAT(Upgrade().value(), ElementsAre(1, 4));
}

}  // namespace
}  // namespace rules::logic
