/*
 * Checks how a box is found from the uid of its sprite, and what is still inside once collected
 * resources are taken off its package. SetUp starts the singletons with two boxes that share one
 * package, then logs in. The tests add sprites to the active scene or change the bound sources in
 * place, and step so that the providers follow.
 */
#include "orvanta/resource/resource.h"
#include "project/common.h"
#include "support/rules/fight_attribute_types.h"
#include "world_fixture.h"

namespace project {
namespace {

using Collected = Dictionary<int64_t, Dictionary<int64_t, Int64>>;

/// Boxes 1 and 2 hold 12 of resource 11, which stacks by 5, and 2 of resource 12.
class BoxProviders : public WorldTest {
 protected:
  void SetUp() override {
    StartSingletons(R"(
table FightAttributeTypeTable
  3001009  base_value=1 calc=1
table FightConstantTable
  2  value=1
table ResourceDBTypeTable
  2  repeat_num=5
table ResourceTable  db_type=2 type=[ResourceTypeCode.MATERIAL]
  11
  12
table ResourcePackageTable
  50  resource=[11, 12] count=[12, 2]
table IslandBoxTable
  1  package=50
  2  package=50
)");
    CompleteFightAttributeTypes();
    LogIn();
    Step();
  }
  static void AddSprite(std::string_view kind, int32_t uid, int64_t box = 0) {
    // The sprite gets an object of its own in the scene that is active at the time, so a test
    // picks the scene by switching it before the call.
    const Ptr<SceneObject> object = SceneObject::Create(Format("Sprite{0}", uid));
    // A box of 0 leaves the field boxId out, for kinds of sprite that are not boxes.
    if (box) {
      AddComponentByName(kind, {{"uidInScene", uid}, {"boxId", box}}, object);
    } else {
      AddComponentByName(kind, {{"uidInScene", uid}}, object);
    }
  }
  // Turns the stacks into pairs of resource and count in list order, so a test can compare both at
  // once. It needs a provider that has a list; the case without a value is checked on the provider
  // itself.
  static std::vector<std::pair<int64_t, int64_t>> Inside(Ptr<DataProvider> provider) {
    std::vector<std::pair<int64_t, int64_t>> inside;
    for (const Ref<Resource>& stack : Cast<List<Resource>>(provider->Value())->Value()) {
      inside.emplace_back(stack->Tid(), stack->Count());
    }
    return inside;
  }
};

TEST_F(BoxProviders, ABoxIsFoundByItsSpritesUidAlsoWhenTheSpriteComesLater) {
  AddSprite("SpriteBox", 41, 1);
  AddSprite("SpriteAlive", 42);
  // A fighting kind like a box, whose memory where a box keeps its id holds something else.
  AddSprite("SpriteMonster", 44);
  const Ref<Int64> uid = Int64::New(41);
  const auto box = AddBound("DPIslandBoxTidByUid", {{"dataProvider", Given(uid)}});
  // Only the box sprite gives a box; the other kinds and a uid without a sprite give 0. The uid 43
  // comes last because the rest of the test waits for its sprite.
  for (const auto& [value, expected] : std::vector<std::pair<int64_t, int64_t>>{{41, 1}, {42, 0}, {44, 0}, {43, 0}}) {
    uid->SetValue(value);
    Step();
    EXPECT_EQ(Shown<Int64>(box), expected) << value;
  }
  const Ptr<Object> waiting = box->Value();
  const Ptr<Scene> here = Scene::Active();
  // The sprite with the awaited uid is made in another scene, which is left again before the step.
  // It carries box 3, so a wrong match would show as 3 and not as the 2 expected later.
  Scene::SetActive(Scene::Create("elsewhere"));
  AddSprite("SpriteBox", 43, 3);
  Scene::SetActive(here);
  Step();
  EXPECT_EQ(Shown<Int64>(box), 0) << "one of another scene";
  AddSprite("SpriteBox", 43, 2);
  Step();
  EXPECT_EQ(Shown<Int64>(box), 2);
  EXPECT_FALSE(Same(waiting, box->Value())) << "the sprite that comes starts it afresh";
}

TEST_F(BoxProviders, WhatIsLeftInABoxIsItsPackageLessWhatWasCollected) {
  const Ref<Int64> box = Int64::New(1);
  const Ref<List<Int64>> emptied = List<Int64>::New();
  const Ref<Collected> collected = Collected::New();
  collected->SetItem(1, Dictionary<int64_t, Int64>::New());
  // Box 1 has given up 4 of its 12 pieces of resource 11, which leaves 8.
  collected->GetItem(1)->SetItem(11, 4);
  const auto inside = AddBound("DPIslandBoxResourceList", {{"boxIdDataProvider", Given(box)},
                                                           {"emptyBoxListDataProvider", Given(emptied)},
                                                           {"collectedBoxTidCountMapDataProvider", Given(collected)}});
  // Neither the emptied boxes nor the collected counts are bound here, so the package is listed
  // whole.
  const auto plain = AddBound("DPIslandBoxResourceList", {{"boxIdDataProvider", Given(Int64::New(2))}});
  using Stacks = std::vector<std::pair<int64_t, int64_t>>;
  EXPECT_EQ(Inside(inside), (Stacks{{11, 8}, {12, 2}})) << "one entry a resource, above its stack size too";
  EXPECT_EQ(Inside(plain), (Stacks{{11, 12}, {12, 2}}));

  emptied->AddItem(Int64::New(1));
  Step();
  // An emptied box gives a list without entries, unlike a box without a row, which gives no value
  // at all.
  EXPECT_EQ(Inside(inside), Stacks{}) << "emptied";
  emptied->DelItem(0);
  // An entry for box 5 must leave box 1 as it is. In box 1, 3 pieces are marked as collected of a
  // resource that had 2; it drops out of the list and does not show -1.
  collected->SetItem(5, Dictionary<int64_t, Int64>::New());
  collected->GetItem(1)->SetItem(12, 3);
  Step();
  EXPECT_EQ(Inside(inside), (Stacks{{11, 8}})) << "collected in full, and more";
  box->SetValue(9);
  Step();
  EXPECT_FALSE(inside->Value()) << "a box without a row";
}

}  // namespace
}  // namespace project
