#include "forms/touch/touch_manager.h"
#include "project/common.h"
#include "support/binding/screen_test.h"

namespace project {
namespace {

std::string s_Answered;

/// Notes the name of its object.
class BackNote : public ValueRenderer {
  REFLECTED(BackNote);

  void Execute() override { s_Answered += Owner()->Name(); }
};
DESCRIBE(BackNote, "Tests");

class BackKey : public ScreenTest {
 protected:
  BackKey() { s_Answered.clear(); }
};

// Of one layer, the one shown last is in front, and it alone answers a press; a second press in the frame goes nowhere.
TEST_F(BackKey, OnlyTheOneShownLastAnswersAPress) {
  Show(R"("Farm": {"components": {"BackNote": {}}}, "Dialog": {"components": {"BackNote": {}}},
          "FarmBack": {"components": {"RTBackKey": {"dataRenderer": "/Farm"}}},
          "DialogBack": {"components": {"RTBackKey": {"dataRenderer": "/Dialog"}}})");
  Step(2);
  TouchManager::BackHandler.Raise();
  TouchManager::BackHandler.Raise();
  EXPECT_EQ(std::exchange(s_Answered, ""), "Dialog");
  Node("DialogBack")->SetActive(false);
  Step();
  TouchManager::BackHandler.Raise();
  EXPECT_EQ(std::exchange(s_Answered, ""), "Farm") << "once the dialog is gone";
}

}  // namespace
}  // namespace project
