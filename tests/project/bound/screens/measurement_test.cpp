/*
 * Tests a text filled from a list of arguments and the providers that report the sides of a
 * rectangle. Both are read again after their sources change, with a Step between so the change
 * gets through. The last test runs on the plain binding fixture, where no localization manager
 * exists.
 */
#include "display/ui/rect_transform.h"
#include "project/bound/shell/shell_fixture.h"
#include "project/common.h"
#include "project/ui/layout/rect_size_changer.h"

namespace project {
namespace {

using Measurements = ShellTest;

TEST_F(Measurements, ATextIsFilledFromAListAndEmptyWhenItCannotBe) {
  LocalizationManager::Instance()->AddRawString(1, "{0}/{1}");
  const Ref<Int64> key = Int64::New(1);
  const Ref<List<Int64>> values = List<Int64>::New(std::vector<int64_t>{3});
  const Ptr<DataProvider> text =
      Bound("DPLocalizeTextForDynamicParam", {{"dpTextKey", Given(key)}, {"dpParams", Given(values)}});
  // One argument for two placeholders gives an empty text and a single error, which the next line
  // takes out and counts.
  EXPECT_EQ(Shown<String>(text), "");  // a placeholder without an argument
  EXPECT_EQ(TakeErrors().size(), 1u);
  values->AddItem(Int64::New(10));
  Step();
  EXPECT_EQ(Shown<String>(text), "3/10");
  // Writes into an element already in the list: the text follows each number as well as additions
  // to the list.
  values->GetItem(1)->SetValue(12);
  Step();
  EXPECT_EQ(Shown<String>(text), "3/12");
  // No text was added under key 2, so the result is empty instead of the last good text.
  key->SetValue(2);
  Step();
  EXPECT_EQ(Shown<String>(text), "");
}

TEST_F(Measurements, ARectanglesSidesFollowItsChanger) {
  const Ptr<SceneObject> box = SceneObject::Create("Box");
  const Ptr<RectTransform> rect = box->AddComponent<RectTransform>();
  rect->SetSizeDelta({30, 20});
  const Ptr<RectSizeChanger> changer = box->AddComponent<RectSizeChanger>();
  const Ptr<DataProvider> height = Bound("DPRectTransFormHeight", {{"changer", changer}});
  const Ptr<DataProvider> width = Bound("DPRectTransFormWidth", {{"changer", changer}});
  Step();
  EXPECT_EQ(Shown<Double>(height), 20);
  EXPECT_EQ(Shown<Double>(width), 30);
  // The providers are given just the changer, so the new size of the rectangle has to reach them
  // through it.
  rect->SetSizeDelta({40, 25});
  Step(2);
  EXPECT_EQ(Shown<Double>(height), 25);
  EXPECT_EQ(Shown<Double>(width), 40);
  // Without a changer the provider has no value at all, not a height of zero.
  EXPECT_FALSE(Bound("DPRectTransFormHeight")->Value());
}

using MeasurementsWithoutTexts = BindingTest;

TEST_F(MeasurementsWithoutTexts, AFilledTextIsEmptyWithoutTheTexts) {
  // Stops the test here if a manager does exist, as the empty text below would then prove nothing.
  ASSERT_FALSE(LocalizationManager::Instance());
  EXPECT_EQ(Shown<String>(Bound(
                "DPLocalizeTextForDynamicParam",
                {{"dpTextKey", Given(Int64::New(1))}, {"dpParams", Given(List<Int64>::New(std::vector<int64_t>{3}))}})),
            "");
}

}  // namespace
}  // namespace project
