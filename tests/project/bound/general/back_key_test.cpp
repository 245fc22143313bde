#include "forms/touch/touch_manager.h"
#include "project/common.h"
#include "support/binding/screen_test.h"

namespace project {
namespace {

class BackKey : public ScreenTest {
 protected:
  BackKey() { binding::NameNote::Taken(); }
};

// Of one layer, the one shown last is in front, and it alone answers a press; a second press in the frame goes nowhere.
TEST_F(BackKey, OnlyTheOneShownLastAnswersAPress) {
  Show(R"("Farm": {"components": {"NameNote": {}}}, "Dialog": {"components": {"NameNote": {}}},
          "FarmBack": {"components": {"RTBackKey": {"dataRenderer": "/Farm"}}},
          "DialogBack": {"components": {"RTBackKey": {"dataRenderer": "/Dialog"}}})");
  Step(2);
  TouchManager::BackHandler.Raise();
  TouchManager::BackHandler.Raise();
  EXPECT_EQ(binding::NameNote::Taken(), "Dialog");
  Node("DialogBack")->SetActive(false);
  Step();
  TouchManager::BackHandler.Raise();
  EXPECT_EQ(binding::NameNote::Taken(), "Farm") << "once the dialog is gone";
}

}  // namespace
}  // namespace project
