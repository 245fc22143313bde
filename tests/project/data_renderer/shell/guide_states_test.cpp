/*
 * Checks how a resident guide's state provider learns that its guide has fired, either from the id
 * left in TriggeredGuideId before it was bound or from TriggerEvent afterwards.
 */
#include "orvanta/transaction/transaction_manager.h"
#include "project/guide/guide_manager.h"
#include "project/guide/guide_resident_manager.h"
#include "support/tarnwick/binding_test.h"

namespace project {
namespace {

class GuideStates : public BindingTest {
 protected:
  void SetUp() override { Start<TransactionManager, BindingDriver>(); }
  void TearDown() override {
    // The id is static and would outlive the test, so a later provider could take it.
    GuideResidentManager::TriggeredGuideId = 0;
    BindingTest::TearDown();
  }
};

TEST_F(GuideStates, AResidentGuideThatFiredBeforeIsTakenOnceAndEachLaterFiringPulses) {
  constexpr int64_t kVariable = 4711;
  // XOR undoes itself: flipping this id with the same constant gives 4711 again.
  const int64_t guide = static_cast<int64_t>(uint64_t{kVariable} ^ GuideManager::kGuideTidFlip);
  GuideResidentManager::TriggeredGuideId = guide;
  const Ptr<DataProvider> first = AddBound("DPGuideResidentState", {{"variableId", kVariable}});
  EXPECT_TRUE(Shown<Boolean>(first));
  EXPECT_EQ(GuideResidentManager::TriggeredGuideId, 0) << "taken";
  const Ptr<DataProvider> second = AddBound("DPGuideResidentState", {{"variableId", kVariable}});
  EXPECT_FALSE(Shown<Boolean>(second));

  std::vector<bool> heard;
  const Subscription hearing = first->Value()->OnValueChanged.Subscribe(
      [&](Ptr<Object>, const Reference&, const Reference& value) { heard.push_back(value.Get<bool>()); });
  // A neighbouring id fires first; the two entries in heard show that it changed nothing.
  GuideResidentManager::TriggerEvent.Raise(guide + 1);
  GuideResidentManager::TriggerEvent.Raise(guide);
  Step();
  EXPECT_EQ(heard, (std::vector<bool>{false, true})) << "a value that was true changes twice";
  EXPECT_TRUE(Shown<Boolean>(second));
}

}  // namespace
}  // namespace project
