/*
 * Checks how a player's equip manager turns provider values into what a figure wears: suit, head,
 * body and bag skins, plus a tool or weapon shown during certain animator states. The fixture
 * builds a player with a skeleton figure and a scale bone under it, and Equip() adds the manager
 * afterwards, so a value changed before Equip() tests the first look and one changed after it
 * tests the reaction. Results are read back from the skeleton's slots as sprite names.
 */
#include "project/bound/player/player_equip_manager.h"
#include "project/common.h"

#include "display/animation/state_behaviour.h"
#include "display/skeleton/bone_link.h"
#include "display/skeleton/world_skeleton.h"
#include "engine/assets/assets.h"
#include "project/fight/sprite/sprite_player.h"
#include "support/binding/binding_test.h"
#include "support/engine/temp_content.h"
#include "support/project/player_look.h"
#include "support/rules/tables.h"

namespace project {
namespace {

using display::WorldSkeleton;

class PlayerEquip : public binding::BindingTest {
 protected:
  void SetUp() override {
    // The literal starts with a line break so that the first table begins on its own line after
    // the shared content. Tid 11 scales X by 2 through attribute 50; tid 10 has no attribute, so
    // it can also stand in as a weapon without scale.
    InstallGameContent(std::string(kPlayerLookContent) + R"(
table UtensilTable
  10  skin="axe"
  11  skin="sword" attribute=50
table FightAttributeTable
  50  attributes=[FightAttributeTypeCode.SCALE_X] values=[2]
)");
    WriteLook(content);
    BindingTest::SetUp();
    player = SceneObject::Create("Player");
    figure = SceneObject::Create("Figure", player)->AddComponent<WorldSkeleton>([](WorldSkeleton& made) {
      made.SetData(engine::Assets::Require<display::SkeletonData>("look"));
    });
    bone = SceneObject::Create("Scale", figure->Owner())->AddComponent<display::BoneLink>([](display::BoneLink& link) {
      link.bone = "root";
    });
    player->AddComponent<SpritePlayer>();
    for (const Ptr<binding::GivenProvider>& each : {suit, head, body, bag, utensil, weapon}) each->SetEnabled(true);
  }
  // Adds the manager with its providers, defaults and states set in the creation callback. Without
  // the suit, suitSkinDataProvider stays unset, which the tool tests use. The default head is 1
  // while the head provider starts at 4, so "head" and "cap" tell a default from a given part.
  Ptr<DCPlayerEquipManager> Equip(bool withSuit = true) {
    const Ptr<DCPlayerEquipManager> equip = player->AddComponent<DCPlayerEquipManager>([&](DCPlayerEquipManager& made) {
      if (withSuit) made.suitSkinDataProvider = suit;
      made.headSkinDataProvider = head;
      made.bodySkinDataProvider = body;
      made.bagSkinDataProvider = bag;
      made.utensilDataProvider = utensil;
      made.weaponDataProvider = weapon;
      made.defaultHeadSkinTid = 1;
      made.defaultBodySkinTid = 2;
      made.defaultBagSkinTid = 3;
      made.utensilStates = {"Chop"};
      made.weaponStates = {"Slash", "Stab"};
      made.scaleSkeletonUtilityBone = bone;
    });
    WaitUntil([&] { return equip->Initialized(); });  // initialising may wait for the frame's budget
    StepFrames(2);
    return equip;
  }
  // An empty slot reads as an empty string, which the tool slot checks rely on for "nothing in
  // hand".
  std::string Shown(int slot) const {
    const auto attachment = figure->GetSkeleton()->AttachmentOf(slot);
    return attachment ? attachment->sprite->Name() : "";
  }
  std::string Look() const { return Format("{0} {1} {2}", Shown(kHeadSlot), Shown(kBodySlot), Shown(kBagSlot)); }
  // Changes the Int64 that the provider already holds instead of giving it a new one, so the
  // manager has to notice a change inside the value. The frames let the change reach the figure
  // before the test looks.
  static void Set(Ptr<binding::GivenProvider> provider, int64_t tid) {
    Cast<Int64>(provider->Value())->SetValue(tid);
    StepFrames(3);
  }
  // The path hash is 1 for every state made here, so only the name hash can tell "Chop" from
  // "Idle" or match the names given in Equip().
  static display::AnimatorState State(const char* name) {
    return {.nameHash = display::AnimatorName(name).hash, .pathHash = 1};
  }

  engine::TempContent content;
  // Made with the fixture, so a test can change the values before Equip(). At the start only the
  // head (4, a cap), the tool (10) and the weapon (11) are given; 0 stands for no skin.
  const Ptr<binding::GivenProvider> suit = binding::Given(Int64::New(0)), head = binding::Given(Int64::New(4)),
                                    body = binding::Given(Int64::New(0)), bag = binding::Given(Int64::New(0)),
                                    utensil = binding::Given(Int64::New(10)), weapon = binding::Given(Int64::New(11));
  Ptr<SceneObject> player;
  Ptr<WorldSkeleton> figure;
  Ptr<display::BoneLink> bone;
};

TEST_F(PlayerEquip, PartsAndSuitTakeEachOthersPlaceAndAZeroChangesNothing) {
  Equip();
  EXPECT_EQ(Look(), "cap body bag") << "a body and a bag of 0 wear the defaults";
  Set(suit, 6);
  EXPECT_EQ(Look(), "suit suit suit");
  Set(suit, 0);
  EXPECT_EQ(Look(), "suit suit suit") << "a 0 never undresses";
  // The head provider still holds 4, yet the head shows the default "head" and not "cap": leaving
  // the suit takes only the part that changed, and the others go to their defaults.
  Set(body, 5);
  EXPECT_EQ(Look(), "head shirt bag") << "the suit comes off, the empty parts take their defaults";
  Set(bag, 8);
  EXPECT_EQ(Look(), "head shirt pack") << "a bag dresses the bag alone";
  Set(head, 7);
  EXPECT_EQ(Look(), "head shirt pack") << "a skin that the figure lacks leaves that part empty";
  EXPECT_THAT(TakeErrors(), testing::ElementsAre(testing::EndsWith("/Figure[0]]的皮肤[nowhere]不存在！")));
}

TEST_F(PlayerEquip, TheFirstLookWearsThePartsGivenAndTheDefaultsForTheRest) {
  Cast<Int64>(bag->Value())->SetValue(8);
  Equip();
  EXPECT_EQ(Look(), "cap body pack");
}

// With nothing having changed yet, there is no latest choice to follow, so suit 6 wins over both
// head 4 and bag 8.
TEST_F(PlayerEquip, AFirstLookInASuitWearsTheSuitAlone) {
  Cast<Int64>(suit->Value())->SetValue(6);
  Cast<Int64>(bag->Value())->SetValue(8);
  Equip();
  EXPECT_EQ(Look(), "suit suit suit");
}

TEST_F(PlayerEquip, TheToolShowsInItsStatesAndTheWeaponScalesTheBone) {
  const Ptr<DCPlayerEquipManager> equip = Equip(false);
  // Weapon 11 leads to attribute 50, which gives only SCALE_X = 2. Y is filled in as 1, while Z
  // comes out as 0.
  EXPECT_EQ(equip->Scale(), (Vec3{2, 1, 0})) << "a missing axis becomes 1";
  display::Animator& animator = *player->AddComponent<display::Animator>();
  equip->animator = &animator;
  // The state callbacks are called directly, so no animation has to play. Enter and exit must be
  // paired by hand.
  equip->StateEnter(animator, State("Chop"), 0);
  EXPECT_EQ(Shown(kToolSlot), "axe");
  // Idle is entered before Chop is left, as happens when states overlap. Entering a state without
  // a tool must not clear the hand; only leaving Chop does.
  equip->StateEnter(animator, State("Idle"), 0);
  EXPECT_EQ(Shown(kToolSlot), "axe") << "kept while a tool state is on";
  equip->StateExit(animator, State("Chop"), 0);
  EXPECT_EQ(Shown(kToolSlot), "");

  equip->StateEnter(animator, State("Slash"), 0);
  EXPECT_EQ(Shown(kToolSlot), "sword");
  // While a weapon state is on, the bone stops following the skeleton and takes the weapon's
  // scale; leaving the state gives it back.
  EXPECT_EQ(bone->mode, display::BoneLink::Mode::Override);
  EXPECT_EQ(bone->GetTransform()->LocalScale(), (Vec3{2, 1, 0}));
  equip->StateExit(animator, State("Slash"), 0);
  EXPECT_EQ(bone->mode, display::BoneLink::Mode::Follow);
  EXPECT_EQ(Shown(kToolSlot), "") << "the animator is in no weapon state now";

  // Tid 10 names no attribute, so the scale is the zero vector, which stands for no scale at all
  // rather than for shrinking to nothing.
  Set(weapon, 10);
  EXPECT_EQ(equip->Scale(), Vec3{}) << "a weapon without scale leaves the bone to follow";
  equip->StateEnter(animator, State("Idle"), 0);
  EXPECT_EQ(Shown(kToolSlot), "");
}

TEST_F(PlayerEquip, AWeaponWithoutScaleLetsTheBoneFollowAndOtherAnimatorsAreIgnored) {
  Cast<Int64>(weapon->Value())->SetValue(10);
  const Ptr<DCPlayerEquipManager> equip = Equip(false);
  display::Animator& animator = *player->AddComponent<display::Animator>();
  display::Animator& other = *SceneObject::Create("Other")->AddComponent<display::Animator>();
  equip->animator = &animator;
  // Set by hand so that the Follow expected below has to come from the manager and cannot be a
  // mode the bone already had.
  bone->mode = display::BoneLink::Mode::Override;

  equip->StateEnter(other, State("Chop"), 0);
  EXPECT_EQ(Shown(kToolSlot), "") << "another animator's states show nothing";
  equip->StateEnter(animator, State("Stab"), 0);
  EXPECT_EQ(bone->mode, display::BoneLink::Mode::Follow);
  EXPECT_EQ(Shown(kToolSlot), "axe");
  equip->StateExit(other, State("Stab"), 0);
  EXPECT_EQ(Shown(kToolSlot), "axe") << "another animator leaving the state takes nothing off";
  equip->StateExit(animator, State("Stab"), 0);
  EXPECT_EQ(Shown(kToolSlot), "");
}

TEST_F(PlayerEquip, AFigureWithoutDataIsDressedOnceItHasOne) {
  const Ref<display::SkeletonData> data = figure->Data();
  // Taking the data away also takes the skeleton away, so the manager initialises with nothing to
  // dress. The data is held in a local reference to be put back later.
  figure->SetData(nullptr);
  ASSERT_FALSE(figure->GetSkeleton());
  Cast<Int64>(bag->Value())->SetValue(8);
  Equip();
  // No provider changes after this, so the arrival of the data alone has to bring on the look that
  // was due: cap 4, default body 2 and pack 8.
  figure->SetData(data);
  StepFrames(2);
  EXPECT_EQ(Look(), "cap body pack");
}

}  // namespace
}  // namespace project
