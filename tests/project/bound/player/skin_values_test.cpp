/*
 * Checks several value providers: a skin filter by part and ownership, a portrait chosen from
 * suit, head or default, the text on how to obtain a resource, and the fixed formula by which an
 * entity makes a resource. Each case installs a small table or registers a catalogue, binds a
 * provider to given values and reads what it shows. The last test uses a plainer fixture without a
 * localization manager.
 */
#include "project/bound/shell/shell_fixture.h"
#include "project/common.h"
#include "support/rules/tables.h"
#include "tarnwick/external_action/formula_catalogues.h"

namespace project {
namespace {

using testing::ElementsAre;

using SkinValues = ShellTest;

TEST_F(SkinValues, SkinsAreFilteredByPartAndOwnership) {
  // Skin 1 is unlocked by default and skin 3 by the list below, so the two ways to own a skin are
  // both covered. Skins 2 and 3 share part 10003, which the head flag selects.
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
  // Owned skins are 1 and 3; the same filter with the owned flag off gives the rest, 2 and 4. With
  // the all flag on, ownership no longer counts and only the head flag narrows the list, to 2 and
  // 3.
  const Ptr<DataProvider> owned = filter(false, true, false);
  EXPECT_THAT(Elements<Int64>(owned), ElementsAre(1, 3));
  // The filter passes on the source list's own Int64 objects, not copies of them.
  EXPECT_TRUE(Same(Cast<List<Int64>>(owned->Value())->GetItem(0), skins->GetItem(0)));
  EXPECT_THAT(Elements<Int64>(filter(false, false, false)), ElementsAre(2, 4));
  EXPECT_THAT(Elements<Int64>(filter(true, false, true)), ElementsAre(2, 3));
  std::string heard;
  const auto note = [&](char sign) {
    // Records the sign and the key of each event. The key is the position in the list and not the
    // skin's tid.
    return
        [&heard, sign](Ptr<Object>, const Reference& key, const Reference&) { heard += Format("{0}{1} ", sign, key); };
  };
  const Ptr<ICollection> shown = Cast<ICollection>(owned->Value());
  // The subscriptions are held in locals so that they last until the end of the test.
  const Subscription adding = shown->OnItemAdd.Subscribe(note('+'));
  const Subscription deleting = shown->OnItemDeleted.Subscribe(note('-'));
  // Only the unlock list changes, so the filter must listen to it as well as to the skins. The two
  // old items go from the back (1, then 0), and then the three new ones come in at 0, 1 and 2.
  unlocked->AddItem(Int64::New(4));
  Step();
  EXPECT_THAT(Elements<Int64>(owned), ElementsAre(1, 3, 4));
  EXPECT_EQ(heard, "-1 -0 +0 +1 +2 ") << "the list is emptied and filled again";
  EXPECT_TRUE(Same(owned->Value(), shown));
}

TEST_F(SkinValues, APortraitAndTheWaysToObtainAResource) {
  // The suit's portrait goes before the head's, and the sprite name set as default is used only
  // when both are empty.
  const auto portrait = [](std::string suit, std::string head) {
    return Shown<String>(Bound("DPSkinHeadAvatar", {{"suitSkinDataProvider", Given(String::New(suit))},
                                                    {"headSkinDataProvider", Given(String::New(head))},
                                                    {"defaultSprite", std::string("plain")}}));
  };
  EXPECT_EQ(portrait("", "h"), "h");
  EXPECT_EQ(portrait("s", "h"), "s");
  EXPECT_EQ(portrait("", ""), "plain");

  // Entry 2 has text 0, which adds nothing. Resource 7 has it between two texts and resource 8 in
  // front of them; both must give "A, B", with no doubled or leading separator.
  InstallGameContent(R"(
table ResourceObtainInfoTable
  1  text=11
  2  text=0
  3  text=13
  4  text=14
table ResourceTable
  7  obtain_method=[1, 2, 3]
  8  obtain_method=[2, 1, 3]
  9  obtain_method=[4, 3])");
  LocalizationManager::Instance()->AddRawString(11, "A");
  LocalizationManager::Instance()->AddRawString(13, "B");
  // Text 5 is the separator itself, passed to the provider by id like the other texts.
  LocalizationManager::Instance()->AddRawString(5, ", ");
  // Text 14 is missing: its entry adds nothing, not even a separator before the next.
  for (const auto& [resource, text] : std::vector<std::pair<Tid, std::string>>{{7, "A, B"}, {8, "A, B"}, {9, "B"}}) {
    EXPECT_EQ(Shown<String>(Bound("DPResourceObtainMethodText",
                                  {{"dataProvider", Given(Int64::New(resource))}, {"separateTextId", int64_t{5}}})),
              text)
        << resource;
  }
}

/// Entity 30 makes resource 7 by formula 1 and resource 8 by formula 2; formula 3 of entity 31 also makes 8.
struct TestCompositions : IResourceComposeStatic {
  std::vector<Tid> GetFormulaTidesByEntity(Tid entity) override {
    return entity == 30 ? std::vector<Tid>{1, 2} : entity == 31 ? std::vector<Tid>{3} : std::vector<Tid>{};
  }
  std::vector<Tid> GetConditions(Tid) override { return {}; }
  std::vector<Tid> GetKeys(Tid) override { return {}; }
  Tid GetStudy(Tid) override { return 0; }
  Tid GetInput(Tid) override { return 0; }
  Tid GetInputByEntity(Ptr<Entity>, Tid) override { return 0; }
  Tid GetInputByCount(int32_t, Tid) override { return 0; }
  float GetStudyProbability(Tid, int64_t) override { return 1; }
  // Has to agree with GetFormulaTidesByEntity above: formulas 1 and 2 belong to entity 30, and 3
  // to entity 31. GetResource below gives 7 for formula 1 and 8 for the others.
  Tid GetEntity(Tid formula) override { return formula == 3 ? 31 : 30; }
  Tid GetResource(Tid formula) override { return formula == 1 ? 7 : 8; }
};

TEST_F(SkinValues, TheFixedFormulaOfAnEntityThatMakesAResource) {
  const auto formula = [](int64_t entity, int64_t resource) {
    return Shown<Int64>(Bound("DPResourceComposeStaticFormulaByResourceTid",
                              {{"entityTid", entity}, {"dataProvider", Given(Int64::New(resource))}}));
  };
  EXPECT_EQ(formula(30, 8), 0) << "no catalogue";
  // Each call of formula() binds a new provider, so the catalogue registered here is seen by the
  // calls after it.
  RegisterExternalAction(std::make_shared<TestCompositions>());
  EXPECT_EQ(formula(30, 7), 1);
  EXPECT_EQ(formula(30, 8), 2);
  // Resource 8 is made by both entities, so the entity decides between formulas 2 and 3.
  EXPECT_EQ(formula(31, 8), 3);
  EXPECT_EQ(formula(31, 7), 0) << "not made there";
  // Takes the catalogue back out, so that it does not stay registered for tests that run later in
  // the same process.
  ForgetExternalActions();
}

using SkinValuesWithoutTexts = BindingTest;

TEST_F(SkinValuesWithoutTexts, TheWaysToObtainAResourceAreEmptyWithoutTheTexts) {
  // The whole test rests on there being no manager. Both entries name a text, so the empty result
  // cannot come from the table.
  ASSERT_FALSE(LocalizationManager::Instance());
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
