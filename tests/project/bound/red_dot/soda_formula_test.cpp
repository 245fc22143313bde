#include "project/bound/red_dot/new_items.h"
#include "project/bound/red_dot/red_dot_data_manager.h"
#include "project/common.h"
#include "support/project/singleton_fixture.h"

namespace project {
namespace {

/// A soda formula has a mark of its own only when the soda maker is among the machines that make it.
TEST_F(SingletonTest, ASodaFormulaIsMarkedOnlyWhenTheSodaMakerMakesIt) {
  StartSingletons(R"(
entity SodaMaker = 8193
table TwResourceConversionTable  entities=[SodaMaker]
  21
  22  entities=[5633]
)",
                  {&TypeOf<RedDotDataManager>()});
  LogIn();
  Step();
  EXPECT_TRUE(RedDotSodaFormulaIsNew::Get(21));
  EXPECT_FALSE(RedDotSodaFormulaIsNew::Get(22)) << "another machine's formula";
  ForgetExternalActions();
  EXPECT_FALSE(RedDotSodaFormulaIsNew::Exists(21)) << "with no conversions to ask, no formula is known";
}

}  // namespace
}  // namespace project
