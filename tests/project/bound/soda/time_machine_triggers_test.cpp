/*
 * Drives an RTLoanMachineAnimation through stored choose, loan and over states, and checks which
 * of its renderers run and when its global boolean is true. Each round stores a state, reads the
 * notes the renderers left, then stores over, which must clear the boolean.
 */
#include "project/base/global_variable.h"
#include "project/common.h"
#include "support/binding/screen_test.h"

namespace project {
namespace {

class TimeMachine : public ScreenTest {
 protected:
  // Reading the notes also empties them, so this drops what an earlier test left, and each later
  // check sees only what ran since the previous one.
  TimeMachine() { binding::NameNote::Taken(); }
  static std::string Played() { return binding::NameNote::Taken(); }
};

TEST_F(TimeMachine, TheTimeMachineHoldsTheFlagWhileItsAnimationPlays) {
  GlobalVariable::Declare(8101, Boolean::New(false));  // the variables last for the process
  const Ref<Boolean> playing = Cast<Boolean>(GlobalVariable::GetVariable(8101));
  playing->SetValue(false);
  Show(R"("choose": {"components": {"NameNote": {}}}, "loan": {"components": {"NameNote": {}}},
      "repaid": {"components": {"NameNote": {}}}, "after": {"components": {"NameNote": {}}},
      "Choose": {"components": {"DPStorageForBool": {}}}, "Loan": {"components": {"DPStorageForBool": {}}},
      "Over": {"components": {"DPStorageForBool": {}}},
      "Machine": {"components": {"RTLoanMachineAnimation": {"variableId": 8101, "chooseStateDataProvider": "/Choose",
        "loanStateDataProvider": "/Loan", "overStateStorage": "/Over", "drDoChoose": "/choose", "drDoLoan": "/loan",
        "drDoRepaid": "/repaid", "drOnOver": ["/after"]}}})");
  Store("Choose", true);
  EXPECT_EQ(Played(), "choose");
  EXPECT_TRUE(playing->Value());
  Store("Over", true);
  EXPECT_FALSE(playing->Value());
  EXPECT_EQ(Played(), "");  // nothing taken
  // Over is lowered again so that the next store of true is a change.
  Store("Over", false);
  Store("Loan", true);
  EXPECT_EQ(Played(), "loan");
  EXPECT_TRUE(playing->Value());
  Store("Over", true);
  EXPECT_FALSE(playing->Value());
  EXPECT_EQ(Played(), "after");
  Store("Over", false);
  // Loan falling back to false is what plays the repaid step; the over that follows it runs
  // nothing, unlike the one after the loan.
  Store("Loan", false);
  EXPECT_EQ(Played(), "repaid");
  Store("Over", true);
  EXPECT_EQ(Played(), "");
}

}  // namespace
}  // namespace project
