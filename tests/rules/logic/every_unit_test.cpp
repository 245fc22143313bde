/*
 * Runs the units through a flow without configuration, then checks that each constant in the
 * ComputeUnitCode classes has a unit known to the manager.
 */
#include "rules/common.h"
#include "support/rules/game_logic_test.h"

namespace rules {
namespace {

using EveryUnit = GameLogicTest;

// A loop whose condition nothing configures stops at the fixture's limit of passes.
TEST_F(EveryUnit, SurvivesABlankFlowAndChangesNothingWhenItFails) {
  ExpectEveryUnitSurvivesABlankFlow({"loops without end"});
}

TEST_F(EveryUnit, CodeOfThePackageAndOfTheGameHasAUnit) {
  std::vector<std::string_view> spaces, withoutUnit;
  for (const CodeClass* codes : CodeClass::All()) {
    // Two classes bear this name. Collecting their spaces proves that both were found, since an
    // empty search would leave withoutUnit empty too.
    if (codes->name != "ComputeUnitCode") continue;
    spaces.push_back(codes->space);
    for (const NamedNumber& code : codes->constants) {
      if (!Manager().GetComputeUnit(code.value)) withoutUnit.push_back(code.name);
    }
  }
  EXPECT_THAT(spaces, testing::UnorderedElementsAre("Tarnwick.Table", "Project.Tarnwick.Table"));
  EXPECT_THAT(withoutUnit, testing::IsEmpty());
}

}  // namespace
}  // namespace rules
