/*
 * Checks that a separate skeleton copies the look of the player in the same scene, but only at the
 * moment it is enabled. The fixture dresses a player through the equip manager and adds the sync
 * component to an inactive copy; tests then change the player's providers and call Dress() to
 * switch the copy off and on.
 */
#include "display/skeleton/world_skeleton.h"
#include "engine/assets/assets.h"
#include "project/bound/player/player_equip_manager.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_player.h"
#include "support/binding/binding_test.h"
#include "support/project/player_look.h"
#include "support/rules/tables.h"

namespace project {
namespace {

using display::WorldSkeleton;

/// A player wearing a cap, with no head or bag provider, and a figure of it in the same scene.
class PlayerSkinSyncTest : public binding::BindingTest {
 protected:
  void SetUp() override {
    InstallGameContent(kPlayerLookContent);
    WriteLook(content);
    BindingTest::SetUp();
    const Ptr<SceneObject> player = SceneObject::Create("Player");
    SceneObject::Create("Figure", player)->AddComponent<WorldSkeleton>([](WorldSkeleton& made) {
      made.SetData(Look());
    });
    player->AddComponent<SpritePlayer>();
    player->AddComponent<DCPlayerEquipManager>([&](DCPlayerEquipManager& made) {
      made.suitSkinDataProvider = suit;
      made.bodySkinDataProvider = body;
      // With no head provider, this default is the only source of a head, so "cap" on the copy
      // shows that the manager's defaults are used too.
      made.defaultHeadSkinTid = 4;
      made.defaultBodySkinTid = 2;
      made.defaultBagSkinTid = 3;
    });
    copy = SceneObject::Create("Copy")->AddComponent<WorldSkeleton>([](WorldSkeleton& made) { made.SetData(Look()); });
    // Switched off before the sync is added, so that adding it does not enable it. Until the first
    // Dress() the copy shows the parts of its own data.
    copy->Owner()->SetActive(false);
    copy->Owner()->AddComponent(*TypeRegistry::Find("Project.Misc.PlayerSkinSync"));
    StepFrames(2);
  }
  static Ref<display::SkeletonData> Look() { return engine::Assets::Require<display::SkeletonData>("look"); }
  // Switching off first makes sure an enabling takes place even when the copy is already active.
  void Dress() {
    copy->Owner()->SetActive(false);
    copy->Owner()->SetActive(true);
  }

  engine::TempContent content;
  const Ptr<binding::GivenProvider> suit = binding::Given(Int64::New(0)), body = binding::Given(Int64::New(5));
  Ptr<WorldSkeleton> copy;
};

TEST_F(PlayerSkinSyncTest, TheCopyWearsWhatThePlayerWearsEachTimeItIsEnabled) {
  EXPECT_EQ(LookOf(*copy), "head body bag") << "nothing yet";
  Dress();
  EXPECT_EQ(LookOf(*copy), "cap shirt bag") << "an unset head provider gives the default head";
  Cast<Int64>(suit->Value())->SetValue(6);
  EXPECT_EQ(LookOf(*copy), "cap shirt bag") << "not before it is enabled again";
  Dress();
  EXPECT_EQ(LookOf(*copy), "suit suit suit");
  // No frame passes between these changes and the check, so the copy is dressed at once on
  // enabling and from the values held now. A suit of 0 therefore takes the suit off the copy,
  // although the same 0 leaves a suit on a figure dressed by the manager.
  Cast<Int64>(suit->Value())->SetValue(0);
  Cast<Int64>(body->Value())->SetValue(0);
  Dress();
  EXPECT_EQ(LookOf(*copy), "cap body bag") << "without the suit, a body of 0 falls back to the default";
}

}  // namespace
}  // namespace project
