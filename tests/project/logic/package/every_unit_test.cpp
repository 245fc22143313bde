/*
 * Runs the fixture's blank-flow check over the units, then looks up each constant of the
 * ComputeUnitCode class in the manager to see that it has a unit.
 */
#include "support/project/game_logic_test.h"

namespace project {
namespace {

using EveryUnit = GameLogicTest;

TEST_F(EveryUnit, SurvivesABlankFlowAndChangesNothingWhenItFails) { ExpectEveryUnitSurvivesABlankFlow(); }

TEST_F(EveryUnit, CodeOfThePackageHasAUnit) {
  const auto isUnitCodes = [](const CodeClass* codes) {
    return codes->space == "Tarnwick.Table" && codes->name == "ComputeUnitCode";
  };
  const auto classes = CodeClass::All();
  const auto codes = std::ranges::find_if(classes, isUnitCodes);
  ASSERT_NE(codes, classes.end());

  // The names are gathered first, so one failure lists the codes without a unit together.
  std::vector<std::string_view> withoutUnit;
  for (const NamedNumber& code : (*codes)->constants) {
    if (!Manager().GetComputeUnit(code.value)) withoutUnit.push_back(code.name);
  }
  EXPECT_THAT(withoutUnit, testing::IsEmpty());
}

}  // namespace
}  // namespace project
