/*
 * Checks two data providers that lead from a sprite's uid to a configured number: a dungeon's tid
 * and a facility's unlock task. Each test adds sprites, binds a provider to a uid object that it
 * keeps, then changes that object and steps before it reads again.
 */
#include "project/bound/shell/shell_fixture.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_living_kinds.h"
#include "project/fight/sprite_components/sprite_extensions.h"
#include "support/rules/tables.h"

namespace project {
namespace {

using SpriteLookups = ShellSpriteTest;

TEST_F(SpriteLookups, ADungeonIsFoundBehindItsEntrancesSprite) {
  const Ptr<SpriteDungeonEntrance> entrance = AddSprite<SpriteDungeonEntrance>(1, {});
  entrance->dungeonTid = 301;
  AddSprite(2, {}, 40);
  Step();
  const Ref<Int64> uid = Int64::New(1);
  const Ptr<DataProvider> dungeon =
      AddBound("Project.Tarnwick.DataProvider.DPSpriteDungeon", {{"spriteDataProvider", Given(uid)}});
  EXPECT_EQ(Shown<Int64>(dungeon), 301);
  // Sprite 2 exists but is no entrance, so the answer must fall to 0 and not stay at 301.
  uid->SetValue(2);
  Step();
  EXPECT_EQ(Shown<Int64>(dungeon), 0);
}

TEST_F(SpriteLookups, AFacilitysUnlockTaskIsFoundByItsSpritesUidInTheProvidersScene) {
  InstallGameContent(R"(
table FacilityInfoTable
  40  unlock_task=[900, 901]
)");
  const Ptr<Scene> home = Scene::Create("home.scene"), away = Scene::Create("away.scene");
  Scene::SetActive(home);
  AddSprite(1, {}, 40)->Owner()->AddComponent<SpriteFacilityHelper>();
  AddSprite(2, {}, 40);
  const Ref<Int64> uid = Int64::New(1);
  const Ptr<DataProvider> task =
      AddBound("Project.Tarnwick.DataProvider.DPFacilityUnlockTaskByUid", {{"uidDataProvider", Given(uid)}});
  // The provider was bound while home was active. Switching before sprite 3 is added puts that
  // facility outside the provider's scene.
  Scene::SetActive(away);
  AddSprite(3, {}, 40)->Owner()->AddComponent<SpriteFacilityHelper>();
  Step();
  // The row lists [900, 901]; the first is expected.
  EXPECT_EQ(Shown<Int64>(task), 900);
  const struct {
    int64_t uid;
    const char* what;
  } none[] = {{2, "a sprite that is no facility"},
              {3, "a facility of the current scene, not the provider's"},
              {4, "no sprite"}};
  for (const auto& each : none) {
    uid->SetValue(each.uid);
    Step();
    EXPECT_EQ(Shown<Int64>(task), 0) << each.what;
  }
  uid->SetValue(1);
  Step();
  EXPECT_EQ(Shown<Int64>(task), 900);
}

}  // namespace
}  // namespace project
