/*
 * Tests the providers behind several screens: texts filled from a list, the sides of a rectangle,
 * a filtered skin list, a portrait and the ways to obtain a resource. Where a source changes after
 * binding, the test steps before it reads again, because the provider takes up the change in a
 * frame. The last test runs on the bare BindingTest fixture, so that the same text providers are
 * read with no LocalizationManager.
 */
#include "display/ui/rect_transform.h"
#include "project/common.h"
#include "project/ui/layout/rect_size_changer.h"
#include "shell_fixture.h"
#include "support/rules/tables.h"

namespace project {
namespace {

using testing::ElementsAre;

using ScreenValues = ShellTest;

TEST_F(ScreenValues, ATextIsFilledFromAListAndEmptyWhenItCannotBe) {
  LocalizationManager::Instance()->AddRawString(1, "{0}/{1}");
  const Ref<Int64> key = Int64::New(1);
  const Ref<List<Int64>> values = List<Int64>::New(std::vector<int64_t>{3});
  const Ptr<DataProvider> text =
      Bound("DPLocalizeTextForDynamicParam", {{"dpTextKey", Given(key)}, {"dpParams", Given(values)}});
  // The pattern "{0}/{1}" has one value, 3, so {1} cannot be filled. Unlike DPTextByLanguage,
  // which shows the raw pattern in that case, this provider shows an empty text; both record an
  // error.
  EXPECT_EQ(Shown<String>(text), "");  // a placeholder without an argument
  EXPECT_EQ(TakeErrors().size(), 1u);
  values->AddItem(Int64::New(10));
  Step();
  EXPECT_EQ(Shown<String>(text), "3/10");
  // Changes an element and not the list, so the provider has to listen to the elements as well: 10
  // becomes 12 inside the same list.
  values->GetItem(1)->SetValue(12);
  Step();
  EXPECT_EQ(Shown<String>(text), "3/12");
  // No raw string is registered under 2, so the text turns empty although both values are still
  // there.
  key->SetValue(2);
  Step();
  EXPECT_EQ(Shown<String>(text), "");
}

TEST_F(ScreenValues, ARectanglesSidesFollowItsChanger) {
  const Ptr<SceneObject> box = SceneObject::Create("Box");
  const Ptr<RectTransform> rect = box->AddComponent<RectTransform>();
  rect->SetSizeDelta({30, 20});
  const Ptr<RectSizeChanger> changer = box->AddComponent<RectSizeChanger>();
  const Ptr<DataProvider> height = Bound("DPRectTransFormHeight", {{"changer", changer}});
  const Ptr<DataProvider> width = Bound("DPRectTransFormWidth", {{"changer", changer}});
  Step();
  EXPECT_EQ(Shown<Double>(height), 20);
  EXPECT_EQ(Shown<Double>(width), 30);
  rect->SetSizeDelta({40, 25});
  // The new size reaches the providers through the changer, so two frames are allowed here.
  Step(2);
  EXPECT_EQ(Shown<Double>(height), 25);
  EXPECT_EQ(Shown<Double>(width), 40);
  EXPECT_FALSE(Bound("DPRectTransFormHeight")->Value());
}

TEST_F(ScreenValues, SkinsAreFilteredByPartAndOwnership) {
  InstallGameContent(R"(
table SkinStoreTable
  1  skin_part=10001 is_default_unlock=true
  2  skin_part=10003 is_default_unlock=false
  3  skin_part=10003 is_default_unlock=false
  4  skin_part=10002 is_default_unlock=false)");
  const Ref<List<Int64>> skins = List<Int64>::New(std::vector<int64_t>{1, 2, 3, 4});
  const Ref<List<Int64>> unlocked = List<Int64>::New(std::vector<int64_t>{3});
  const auto flag = [](bool on) { return Given(Boolean::New(on)); };
  const auto filter = [&](bool all, bool owned, bool head) {
    return Bound("DPSkinListFilter", {{"dataProvider", Given(skins)},
                                      {"unlockListDataProvider", Given(unlocked)},
                                      {"allDataProvider", flag(all)},
                                      {"unlockDataProvider", flag(owned)},
                                      {"headDataProvider", flag(head)}});
  };
  // A skin counts as owned when it is unlocked by default or stands in the unlock list: 1 by its
  // row, 3 by the list.
  const Ptr<DataProvider> owned = filter(false, true, false);
  EXPECT_THAT(Elements<Int64>(owned), ElementsAre(1, 3));
  // The filtered list shares its elements with the source list and does not copy them, so a change
  // to a source element shows in both.
  EXPECT_TRUE(Same(Cast<List<Int64>>(owned->Value())->GetItem(0), skins->GetItem(0)));
  EXPECT_THAT(Elements<Int64>(filter(false, false, false)), ElementsAre(2, 4));
  // With the first flag set, ownership no longer matters: 2 is locked and 3 is unlocked, and both
  // stay. The head flag keeps the skins of part 10003 and drops 1 and 4.
  EXPECT_THAT(Elements<Int64>(filter(true, false, true)), ElementsAre(2, 3));
  // The unlock list is followed too: 4 joins the provider that was bound before, without a new one
  // being made.
  unlocked->AddItem(Int64::New(4));
  Step();
  EXPECT_THAT(Elements<Int64>(owned), ElementsAre(1, 3, 4));
}

TEST_F(ScreenValues, APortraitAndTheWaysToObtainAResource) {
  const auto portrait = [](std::string suit, std::string head) {
    return Shown<String>(Bound("DPSkinHeadAvatar", {{"suitSkinDataProvider", Given(String::New(suit))},
                                                    {"headSkinDataProvider", Given(String::New(head))},
                                                    {"defaultSprite", std::string("plain")}}));
  };
  EXPECT_EQ(portrait("", "h"), "h");
  // With both texts given, the suit's is taken before the head's.
  EXPECT_EQ(portrait("s", "h"), "s");
  EXPECT_EQ(portrait("", ""), "plain");

  InstallGameContent(R"(
table ResourceObtainInfoTable
  1  text=11
  2  text=0
  3  text=13
table ResourceTable
  7  obtain_method=[1, 2, 3]
  8  obtain_method=[2, 1, 3])");
  LocalizationManager::Instance()->AddRawString(11, "A");
  LocalizationManager::Instance()->AddRawString(13, "B");
  LocalizationManager::Instance()->AddRawString(5, ", ");
  // Method 2 has text 0 and is left out together with its separator, whether it stands in the
  // middle (resource 7) or first (resource 8), so both lists read "A, B".
  for (const Tid resource : {7, 8}) {
    EXPECT_EQ(Shown<String>(Bound("DPResourceObtainMethodText",
                                  {{"dataProvider", Given(Int64::New(resource))}, {"separateTextId", int64_t{5}}})),
              "A, B");
  }
}

using ScreenValuesWithoutTexts = BindingTest;

TEST_F(ScreenValuesWithoutTexts, TextsThatNeedTheTextsAreEmptyWithoutThem) {
  // The test means something only without the manager, so it stops here if the fixture ever starts
  // one.
  ASSERT_FALSE(LocalizationManager::Instance());
  EXPECT_EQ(Shown<String>(Bound(
                "DPLocalizeTextForDynamicParam",
                {{"dpTextKey", Given(Int64::New(1))}, {"dpParams", Given(List<Int64>::New(std::vector<int64_t>{3}))}})),
            "");
  // The rows are complete, which leaves the missing manager as the reason for the empty text.
  InstallGameContent(R"(
table ResourceObtainInfoTable
  1  text=11
  3  text=13
table ResourceTable
  7  obtain_method=[1, 3])");
  EXPECT_EQ(Shown<String>(Bound("DPResourceObtainMethodText",
                                {{"dataProvider", Given(Int64::New(7))}, {"separateTextId", int64_t{5}}})),
            "");
}

}  // namespace
}  // namespace project
