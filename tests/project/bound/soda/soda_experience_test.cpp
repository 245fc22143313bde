/*
 * Feeds a changing experience value to DRSodaExpObtain and checks the gain it stores and the flag
 * that stays true until vanishTime, here one second, has passed without a further gain.
 */
#include "binding/provider/storage/storage.h"
#include "project/common.h"
#include "support/binding/binding_test.h"
#include "support/rules/feature_test.h"

namespace project {
namespace {

using binding::AddBound;
using binding::Given;

class SodaExperience : public binding::Listens<logic::FeatureTest> {
 protected:
  void SetUp() override { StartFeature("", ""); }
};

TEST_F(SodaExperience, ASodaGainShowsUntilItsTimeHasPassed) {
  const Ref<Int64> exp = Int64::New(120);
  const auto gain = AddBound<binding::DPStorageForInt64>("DPStorageForInt64");
  const auto shown = AddBound<binding::DPStorageForBool>("DPStorageForBool");
  Listening("DRSodaExpObtain", {{"dataProvider", Given(exp)},
                                {"expChangeStorage", Ptr<Component>(gain)},
                                {"showStatusStorage", Ptr<Component>(shown)},
                                {"vanishTime", 1.f}});
  Set(exp, 150);
  EXPECT_EQ(binding::Shown<Int64>(gain), 30);
  EXPECT_TRUE(binding::Shown<Boolean>(shown));
  StepSeconds(0.8);
  // The gain is measured from the previous value, 155 - 150 = 5, not from the first. At the next
  // check 1.6 seconds have passed since the first gain but 0.8 since this one.
  Set(exp, 155);
  StepSeconds(0.8);
  EXPECT_TRUE(binding::Shown<Boolean>(shown)) << "a further gain starts the time again";
  EXPECT_EQ(binding::Shown<Int64>(gain), 5);
  StepSeconds(0.5);
  EXPECT_FALSE(binding::Shown<Boolean>(shown));
}

}  // namespace
}  // namespace project
