/*
 * Checks the providers that derive values from sprites: position, scene uid, kind, facing, stage
 * and the player's uid. Each test places sprites through the fixture, binds a provider, changes a
 * sprite, an event or a uid, and steps the stage before it reads the value again. The fight
 * sprites whose facing is read are first stepped until their fight is initialized. The current
 * scene in SceneManager is state shared beyond one test, so the test that sets it puts it back to
 * 0.
 */
#include "display/physics/colliders.h"
#include "engine/scene/scene.h"
#include "fight_scene/fight.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_fight.h"
#include "project/fight/sprite/sprite_linked_kinds.h"
#include "project/fight/sprite/sprite_player.h"
#include "project/fight/sprite_kinds/sprite_resource.h"
#include "project/scene/scene_manager.h"
#include "sprite_fixture.h"

namespace project {
namespace {

using SpritePlaces = SpriteProviderTest;

TEST_F(SpritePlaces, APositionFollowsTheSpriteEachFrameAndStaysWhenItIsGone) {
  const Ptr<SpriteAlive> sprite = AddSprite(1);
  sprite->SetPosition({1, 2, 0});
  Step();
  // The offset is added to the sprite's place: {1, 2, 0} and {0, 1, 0} give {1, 3, 0}.
  const auto position =
      Of("DPSpritePosition", {{"spriteDataProvider", Given(Int64::New(1))}, {"offset", Vec3{0, 1, 0}}});
  EXPECT_EQ(Shown<Vector3>(position), (Vec3{1, 3, 0}));
  sprite->SetPosition({5, 2, 0});
  Step(2);
  EXPECT_EQ(Shown<Vector3>(position), (Vec3{5, 3, 0}));
  Destroy(sprite->Owner());
  Step(2);
  EXPECT_EQ(Shown<Vector3>(position), (Vec3{5, 3, 0}));
  // A uid that no sprite has held gives null, unlike the case above, where a position was already
  // known.
  EXPECT_FALSE(Of("DPSpritePosition", {{"spriteDataProvider", Given(Int64::New(9))}})->Value());
}

TEST_F(SpritePlaces, UidsTypesAndFacing) {
  const Ptr<SpriteFight> fighter = AddSprite<SpriteFight>(4);
  const Ptr<SpriteBuilding> building = AddSprite<SpriteBuilding>(-20);
  building->EntityUid()->SetValue(8001);
  AddSprite<SpriteResource>(5);
  // The facing checks at the end go through Fight(), so the test stops here if the fight does not
  // initialize.
  ASSERT_TRUE(StepUntil([&] { return fighter->Fight()->IsInitialized(); }));
  ISpriteEntityLinked::Register(building.Get());  // as its entity would have it; it leaves the set when destroyed

  EXPECT_EQ(Shown<Int64>(Of("DPSpriteSceneUid", {{"spriteAlive", fighter}})), 4);
  // Without a sprite the value is null and a message is logged; clearing the log keeps that
  // expected message out of later checks.
  EXPECT_FALSE(Of("DPSpriteSceneUid")->Value());
  EXPECT_TRUE(log.Contains("目标精灵为空"));
  log.Clear();

  const auto entity = Given(Int64::New(8001));
  const auto byEntity = Of("DPSpriteUidByEntityUid", {{"dataProvider", entity}});
  EXPECT_EQ(Shown<Int64>(byEntity), -20);
  // The object itself is kept, not its number: the check below compares identity, which tells a
  // new Int64 from the old one rewritten.
  const Ref<Object> found = byEntity->Value();
  SetUid(entity, 8002);
  Step();
  EXPECT_EQ(Shown<Int64>(byEntity), 0);
  EXPECT_FALSE(Same(byEntity->Value(), found)) << "another entity makes the uid anew";

  const auto uid = Given(Int64::New(5));
  const auto resource = Of("DPSpriteTypeIsResource", {{"dataProvider", uid}});
  EXPECT_TRUE(Shown<Boolean>(resource));
  // Uid 5 names a SpriteResource and uid 4 the SpriteFight, so the same provider has to turn from
  // true to false.
  SetUid(uid, 4);
  Step();
  EXPECT_FALSE(Shown<Boolean>(resource));

  const auto facing = Of("DPSpriteLookAtDirection", {{"spriteDataProvider", Given(Int64::New(4))}});
  EXPECT_EQ(Shown<Vector3>(facing), fighter->Fight()->LookAtDirection());
  // The event carries the new direction as its argument, and the provider shows that argument
  // after the next step.
  fighter->Fight()->OnLookAtDirectionChange.Raise(Vec3{-1, 0, 0});
  Step();
  EXPECT_EQ(Shown<Vector3>(facing), (Vec3{-1, 0, 0}));
}

TEST_F(SpritePlaces, AfterASceneChangeTheFacingIsThatOfTheSpriteNowOfTheUid) {
  const Ptr<SpriteFight> before = AddSprite<SpriteFight>(4);
  ASSERT_TRUE(StepUntil([&] { return before->Fight()->IsInitialized(); }));
  const auto facing = Of("DPSpriteLookAtDirection", {{"spriteDataProvider", Given(Int64::New(4))}});
  // This read ties the provider to the first sprite while it still lives; the rest of the test
  // depends on that.
  ASSERT_TRUE(facing->Value());
  Destroy(before->Owner());
  Step();
  const Ptr<SpriteFight> after = AddSprite<SpriteFight>(4);
  ASSERT_TRUE(StepUntil([&] { return after->Fight()->IsInitialized(); }));
  after->Fight()->OnLookAtDirectionChange.Raise(Vec3{0, 1, 0});
  Step();
  EXPECT_NE(Shown<Vector3>(facing), (Vec3{0, 1, 0})) << "not heard before the scene changes";

  SceneManager::SceneChange.Raise();
  Step();
  EXPECT_EQ(Shown<Vector3>(facing), after->Fight()->LookAtDirection());
  // A direction other than the earlier {0, 1, 0}, so the last check passes only if this second
  // event is heard.
  after->Fight()->OnLookAtDirectionChange.Raise(Vec3{0, -1, 0});
  Step();
  EXPECT_EQ(Shown<Vector3>(facing), (Vec3{0, -1, 0}));
}

// A sprite that gave up its uid but lives on is no longer heard once the scene has changed.
TEST_F(SpritePlaces, AfterASceneChangeTheSpriteLeftBehindIsNoLongerHeard) {
  const Ptr<SpriteFight> before = AddSprite<SpriteFight>(4);
  ASSERT_TRUE(StepUntil([&] { return before->Fight()->IsInitialized(); }));
  const auto facing = Of("DPSpriteLookAtDirection", {{"spriteDataProvider", Given(Int64::New(4))}});
  ASSERT_TRUE(facing->Value());
  // Deactivating frees uid 4 but keeps the object, so its fight can still raise the event below;
  // destroying it would leave nothing to raise.
  before->Owner()->SetActive(false);
  const Ptr<SpriteFight> after = AddSprite<SpriteFight>(4);
  ASSERT_TRUE(StepUntil([&] { return after->Fight()->IsInitialized(); }));
  SceneManager::SceneChange.Raise();
  Step();
  // The old sprite raises last on purpose: were it still heard, its {0, -1, 0} would overwrite the
  // {0, 1, 0} of the new one.
  after->Fight()->OnLookAtDirectionChange.Raise(Vec3{0, 1, 0});
  before->Fight()->OnLookAtDirectionChange.Raise(Vec3{0, -1, 0});
  Step();
  EXPECT_EQ(Shown<Vector3>(facing), (Vec3{0, 1, 0}));
}

TEST_F(SpritePlaces, AStageSwitchesAFightSpritesColliderAndOutlivesARebuild) {
  // The lambda is called on the spot, so the object already carries its collider when AddSprite
  // adds the SpriteFight.
  const Ptr<SpriteFight> fighter = AddSprite<SpriteFight>(4, 0, [] {
    const Ptr<SceneObject> object = SceneObject::Create("Fighter");
    object->AddComponent<CircleCollider>();
    return object;
  }());
  Step();
  const Ptr<Collider> collider = fighter->Owner()->FindComponent<Collider>();
  const auto step = Of("DPSpriteStep", {{"sprite", fighter}});
  // Stages 2 and -3 turn the collider on; 0, 1 and 7 turn it off. The expected states alternate,
  // so a collider that is not switched fails at the next entry.
  for (const auto& [stage, on] :
       std::vector<std::pair<int64_t, bool>>{{0, false}, {2, true}, {1, false}, {-3, true}, {7, false}}) {
    // The stage is set by writing into the Int64 that the provider hands out.
    Cast<Int64>(step->Value())->SetValue(stage);
    Step();
    EXPECT_EQ(collider->Enabled(), on) << stage;
  }
  Cast<Int64>(step->Value())->SetValue(2);
  Step();
  step->ReDoInitialize();
  EXPECT_EQ(Shown<Int64>(step), 2);
}

TEST_F(SpritePlaces, ThePlayerOfAProvidersSceneAndWithoutTheLimitAlsoOfTheCurrentOne) {
  // The fixture's table has only row 2; the tests that make a SpritePlayer install rows 1 and 2
  // first.
  InstallTable<FightConstantTable>(R"({"1": {"tid": 1, "value": 1}, "2": {"tid": 2, "value": 1}})");
  const Ptr<Scene> away = Scene::Create("away.scene"), empty = Scene::Create("empty.scene");
  const Ptr<SpritePlayer> player = AddSprite<SpritePlayer>(5);
  player->Owner()->MoveToScene(away);
  // Each call binds a new provider on an object already moved to the scene, so no earlier answer
  // is reused. A null value becomes nullopt, which keeps "no player" apart from a uid of 0.
  const auto in = [&](const Ptr<Scene>& scene, bool onlyCurrentScene) {
    const Ptr<SceneObject> object = SceneObject::Create("Provider");
    object->MoveToScene(scene);
    const Ptr<Int64> uid = As<Int64>(AddBound("Project.Tarnwick.DataProvider.DPSpriteSceneUidForPlayer",
                                              {{"onlyCurrentScene", onlyCurrentScene}}, object)
                                         ->Value());
    return uid ? std::optional(uid->Value()) : std::nullopt;
  };
  Step();
  // Whichever scene is current, a provider finds the player of its own scene.
  SceneManager::SetCurrentScene(empty->Handle());
  EXPECT_EQ(in(away, true), player->uidInScene);
  EXPECT_EQ(in(away, false), player->uidInScene);
  // Without the limit, one also finds the player of the current scene.
  SceneManager::SetCurrentScene(away->Handle());
  EXPECT_EQ(in(empty, true), std::nullopt);
  EXPECT_EQ(in(empty, false), player->uidInScene);
  SceneManager::SetCurrentScene(0);
}

// A scene change reads the player again: another player's uid, or none until one comes.
TEST_F(SpritePlaces, ThePlayersUidIsReadAgainWhenTheSceneChanges) {
  InstallTable<FightConstantTable>(R"({"1": {"tid": 1, "value": 1}, "2": {"tid": 2, "value": 1}})");
  const Ptr<Scene> away = Scene::Create("away.scene");
  const auto placed = [&](int32_t uid) {
    const Ptr<SpritePlayer> player = AddSprite<SpritePlayer>(uid);
    player->Owner()->MoveToScene(away);
    Step();
    return player;
  };
  const Ptr<SpritePlayer> first = placed(5);
  const Ptr<SceneObject> object = SceneObject::Create("Provider");
  object->MoveToScene(away);
  const auto uid = AddBound("Project.Tarnwick.DataProvider.DPSpriteSceneUidForPlayer", {}, object);
  ASSERT_EQ(Shown<Int64>(uid), first->uidInScene);
  // DestroyNow removes the first player before the second is placed, so uid 5 and uid 6 are never
  // both in the scene.
  DestroyNow(first->Owner());
  const Ptr<SpritePlayer> second = placed(6);
  SceneManager::SceneChange.Raise();
  Step();
  EXPECT_EQ(Shown<Int64>(uid), second->uidInScene);
  DestroyNow(second->Owner());
  SceneManager::SceneChange.Raise();
  Step();
  EXPECT_FALSE(uid->Value()) << "no player is left";
  // No scene change is raised for uid 7: a provider left without a player finds the next one just
  // by stepping.
  const Ptr<SpritePlayer> third = placed(7);
  Step(2);
  EXPECT_EQ(Shown<Int64>(uid), third->uidInScene) << "the one that comes is found";
}

}  // namespace
}  // namespace project
