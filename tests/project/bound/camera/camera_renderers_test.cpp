/*
 * Drives the data renderers that steer the camera, each made by its type name with its fields
 * bound to providers. A test changes a provided value, lets it settle and reads which object the
 * virtual camera follows, with what offset and at what size. Renderers share one camera stack in
 * the manager: a true state puts a shot on top, and a false state or disabling takes it off, so
 * that the shot below or the hero comes back. The rig therefore has to be built and the manager
 * ready before a renderer is made.
 */
#include "camera_rig.h"
#include "display/camera/camera_brain.h"
#include "display/render/components/camera.h"
#include "display/render/components/sprite_renderer.h"
#include "project/bound/automation/building_locator.h"
#include "project/bound/camera/camera_move_by_touch.h"
#include "project/bound/camera/camera_transform_manager.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_fight.h"
#include "project/fight/sprite_kinds/sprite_npc.h"
#include "project/scene/scene_manager.h"
#include "project/ui/holders/scene_holders.h"
#include "rules/table/sprites.schema.h"
#include "rules/table/talks.schema.h"
#include "support/binding/binding_test.h"
#include "support/rules/fight_attribute_types.h"
#include "support/tarnwick/tables.h"

namespace project {

// The touch camera brings the engine's input in beside the providers' inputs.
using binding::Input;

namespace {

using binding::AddBound;
using binding::Given;

/// A main camera with a brain, a virtual camera following the hero, the camera stack ready, and a state to steer by.
class CameraRenderers : public binding::Listens<binding::BindingTest>, protected CameraRig {
 protected:
  // The base fixture comes first, then the rig, then four frames in which the manager gets ready.
  // The current scene is set last because its handle comes from the hero, which the rig makes.
  void SetUp() override {
    BindingTest::SetUp();
    Build();
    StepFrames(4);
    ASSERT_TRUE(manager->Initialized());
    SceneManager::SetCurrentScene(hero->GetScene()->Handle());
  }
  // The current scene is static, so it is cleared before the base fixture takes the objects down.
  void TearDown() override {
    SceneManager::SetCurrentScene(0);
    BindingTest::TearDown();
  }
  // A camera with no target gives an empty name, which lets a test tell "follows nothing" from
  // "follows the hero".
  std::string Followed() const { return camera->Follow() ? camera->Follow()->Owner()->Name() : ""; }

  Ref<Boolean> state = Boolean::New(false);
};

TEST_F(CameraRenderers, ACustomShotHoldsWhileItsStateIsTrue) {
  const Ptr<SceneObject> boat = SceneObject::Create("Boat");
  // The offset is added to the body's own: (0, 0, -10) plus (1, 2, 0) gives (1, 2, -10). Setting
  // true twice would make it (2, 4, -10) if each notice pushed the shot again.
  const auto shot = Listening(
      "DRCameraChangeForCustom",
      {{"stateProvider", Given(state)}, {"obj", boat->GetTransform()}, {"offset", Vec3{1, 2, 0}}, {"force", true}});
  EXPECT_EQ(Followed(), "Hero") << "false at first";
  Set(state, true);
  Set(state, true);
  EXPECT_EQ(Followed(), "Boat");
  EXPECT_EQ(body->followOffset, (Vec3{1, 2, -10})) << "pushed once: the offset does not pile up";
  Set(state, false);
  EXPECT_EQ(Followed(), "Hero");
  EXPECT_EQ(body->followOffset, (Vec3{0, 0, -10}));

  Set(state, true);
  // The state is still true here, so it is the disabling alone that takes the shot away.
  shot->SetEnabled(false);
  EXPECT_EQ(Followed(), "Hero") << "disabling takes it off the stack";
}

// A state that is computed afresh comes in a new object each time, as whether an express order has come back does.
TEST_F(CameraRenderers, AStateWhoseProviderIsRebuiltIsHeardEachTime) {
  const Ptr<SceneObject> boat = SceneObject::Create("Boat");
  const auto rebuilt = Given(Boolean::New(false));
  Listening("DRCameraChangeForCustom", {{"stateProvider", rebuilt}, {"obj", boat->GetTransform()}});
  for (const bool on : {true, false, true}) {
    // Each round hands over a new Boolean and never changes the old one. A renderer that stayed
    // with the first object would hear nothing after it.
    rebuilt->Give(Boolean::New(on));
    Settle();
    EXPECT_EQ(Followed(), on ? "Boat" : "Hero");
  }
}

TEST_F(CameraRenderers, TheTopmostRendererWinsAndTheOneBelowTakesOver) {
  const Ptr<SceneObject> tracker = SceneObject::Create("Tracker"), mast = SceneObject::Create("Mast");
  // This renderer is given no transform; it finds its target by the tag.
  tracker->SetTag("CameraTracking");
  Listening("DRCameraChangeFollowToTracker", {{"stateProvider", Given(state)}});
  const Ref<Boolean> second = Boolean::New(false);
  Listening("DRCameraChangeFollow", {{"stateProvider", Given(second)}, {"transform", mast->GetTransform()}});
  Set(state, true);
  EXPECT_EQ(Followed(), "Tracker");
  // The value is set on a worker thread and Settle waits for the change to arrive, so the camera
  // is not touched from the worker.
  OnWorker([&] { second->SetValue(true); });
  Settle();
  EXPECT_EQ(Followed(), "Mast");
  OnWorker([&] { second->SetValue(false); });
  Settle();
  EXPECT_EQ(Followed(), "Tracker");
}

// The sprite is found by its uid in the scene, and the camera goes to the child that draws it and
// not to the house that holds the component.
TEST_F(CameraRenderers, TheSpriteOfTheUidIsFollowedAndAMissingOneGivesNoTarget) {
  rules::CompleteFightAttributeTypes();
  const Ptr<SceneObject> house = SceneObject::Create("House");
  const Ptr<SceneObject> drawn = SceneObject::Create("Drawn", house);
  const Ptr<SpriteRenderer> renderer = drawn->AddComponent<SpriteRenderer>();
  // Renderer and uid are filled in by the callback, before the component starts, so it already has
  // them when it does.
  house->AddComponent(*TypeRegistry::Find("Project.Fight.Sprite.SpriteFight"), [&](Component& made) {
    auto& sprite = static_cast<SpriteFight&>(made);
    sprite.renderer = renderer;
    sprite.uidInScene = 41;
  });
  StepFrames(1);
  TakeErrors();  // a fighting sprite without its fight constants; the camera needs none
  const Ref<Int64> uid = Int64::New(41);
  const auto entering = Listening("DRCameraChangeFollowToSpriteByEnterBuilding",
                                  {{"stateProvider", Given(state)}, {"spriteUidDataProvider", Given(uid)}});
  Set(state, true);
  EXPECT_EQ(Followed(), "Drawn") << "the object that carries the sprite's renderer";
  // The interface is read directly because a missing target does not take the shot off the stack:
  // it stays there with nothing to follow until it is disabled.
  const auto* transform = dynamic_cast<ICameraTransform*>(entering.Get());
  ASSERT_TRUE(transform);
  EXPECT_FLOAT_EQ(transform->maxOrthographicSize(), 4);
  OnWorker([&] { uid->SetValue(42); });
  Settle();
  EXPECT_FALSE(transform->follow()) << "no such sprite";
  entering->SetEnabled(false);
  EXPECT_EQ(Followed(), "Hero");
}

// An express order's pelican is followed at its focal point; a sprite without the pelican's parts, at its renderer.
TEST_F(CameraRenderers, AnExpressOrderFollowsThePelicansFocalPoint) {
  rules::CompleteFightAttributeTypes();
  // Makes a sprite whose drawing is on a child object, so that following the sprite, its drawing
  // or its focal point gives three different names.
  const auto sprite = [&](const char* name, int64_t uid) {
    const Ptr<SceneObject> bird = SceneObject::Create(name);
    const Ptr<SpriteRenderer> renderer = SceneObject::Create("Drawn", bird)->AddComponent<SpriteRenderer>();
    bird->AddComponent(*TypeRegistry::Find("Project.Fight.Sprite.SpriteFight"), [&](Component& made) {
      auto& fight = static_cast<SpriteFight&>(made);
      fight.renderer = renderer;
      fight.uidInScene = uid;
    });
    return bird;
  };
  const Ptr<SceneObject> pelican = sprite("Pelican", 41);
  sprite("Crate", 42);
  const Ptr<SceneObject> focus = SceneObject::Create("Focus", pelican);
  pelican->AddComponent<PelicanHelper>([&](PelicanHelper& made) { made.focalPoint = focus->GetTransform(); });
  StepFrames(1);
  TakeErrors();  // fighting sprites without their fight constants; the camera needs none
  const Ref<Int64> uid = Int64::New(41);
  Listening("DRCameraChangeFollowForExpressOrder",
            {{"stateProvider", Given(state)}, {"spriteUidDataProvider", Given(uid)}});
  Set(state, true);
  EXPECT_EQ(Followed(), "Focus");
  // The state stays true while the uid changes, so the target is looked up again without the shot
  // being pushed a second time.
  Set(uid, int64_t{42});
  EXPECT_EQ(Followed(), "Drawn") << "a new uid is heard, and a sprite without the pelican's parts is followed as drawn";
  Set(uid, int64_t{43});
  EXPECT_EQ(Followed(), "") << "no such sprite";
}

// The limit is the larger of the given value and the minimum of 5: 8.5 passes, 3 is raised to 5,
// and 5 stays as it is. Without this the range could end below its own start.
TEST_F(CameraRenderers, TheTouchZoomLimitNeverDropsBelowItsMinimum) {
  const auto move = SceneObject::Create("Touch")->AddComponent<CameraMoveByTouchForMainCamera>();
  move->minOrthographicSize = 5;
  struct Case {
    double value;
    float max;
  };
  const Ref<Double> size = Double::New(0);
  Listening("DRCameraMoveMaxOrthographicSize", {{"dataProvider", Given(size)}, {"cameraMove", Ptr<Component>(move)}});
  for (const Case& each : {Case{8.5, 8.5f}, Case{3, 5}, Case{5, 5}}) {
    OnWorker([&] { size->SetValue(each.value); });
    Settle();
    EXPECT_FLOAT_EQ(move->maxOrthographicSize, each.max) << each.value;
  }
}

TEST_F(CameraRenderers, TheDebugSizeHoldsUntilItIsSwitchedOff) {
  const Ref<Double> size = Double::New(9);
  // The switch is bound to dataProvider here and the size has a provider of its own, unlike the
  // shots that take a stateProvider.
  Listening("DRCameraChangeForOrthographicSizeGM",
            {{"dataProvider", Given(state)}, {"orthographicSizeDataProvider", Given(size)}});
  Set(state, true);
  StepFrames(2);
  EXPECT_FLOAT_EQ(camera->lens.orthographicSize, 9);
  Set(state, false);
  StepFrames(2);
  // Switching off returns to the size the manager noted at the start, not to a fixed number.
  EXPECT_FLOAT_EQ(camera->lens.orthographicSize, manager->originOrthographicSize);
}

TEST_F(CameraRenderers, TheChosenLocatorIsFollowedByItsBuildingOnceThatArrives) {
  const Ptr<BuildingLocator> locator = SceneObject::Create("Locator")->AddComponent<BuildingLocator>();
  const Ref<Int64> uid = Int64::New(locator->Uid);
  const Ref<Vector2> ratio = Vector2::New(Vec2{0.5f, 0.25f});
  const auto chooser = Listening("DRCameraTargetForSelectedBuildingLocator",
                                 {{"dpSelectedLocatorUid", Given(uid)}, {"dpOffsetRatio", Given(ratio)}});
  // The first choice is applied by hand, since the value was there before the renderer and has not
  // changed since.
  chooser->Do();
  EXPECT_EQ(Followed(), "Locator") << "no building yet: the locator itself";
  const float size = camera->lens.orthographicSize, aspect = Camera::Main()->Aspect();
  // The ratio is a share of the half view: the half width is aspect times size and the half height
  // is the size. With a size of 6, a ratio of 0.25 shifts the view up by 1.5.
  EXPECT_NEAR(body->followOffset.x, aspect * size * 0.5f, 1e-4f);
  EXPECT_NEAR(body->followOffset.y, size * 0.25f, 1e-4f);

  const Ptr<SceneObject> building = SceneObject::Create("Building", locator->Owner());
  // The building is inactive while it is put together, so its component first comes to life with
  // Data already at 3, the number the locator is given below.
  building->SetActive(false);
  const Ptr<BuildingInfo> info = building->AddComponent<BuildingInfo>();
  info->Data = 3;
  building->SetActive(true);
  locator->SetData(3, 0);
  EXPECT_EQ(Followed(), "Building") << "the locator's change is heard";

  // No locator has this uid, so the lookup finds nothing.
  OnWorker([&] { uid->SetValue(locator->Uid + 1000); });
  Settle();
  EXPECT_EQ(Followed(), "Hero") << "an unknown locator falls back to the saved target";
  DestroyNow(chooser->Owner());
  EXPECT_EQ(body->followOffset, (Vec3{0, 0, -10})) << "off the stack";
}

// Buildings are listed only in the player's scene, which this fixture has not: every index falls outside the list.
TEST_F(CameraRenderers, AChoiceOutsideTheBuildingListPointsBackAtTheSavedTarget) {
  const Ref<Int64> index = Int64::New(0);
  const Ref<Vector2> ratio = Vector2::New(Vec2{0, 0.5f});
  const auto chooser = Listening("DRCameraTargetForSelectedBuilding",
                                 {{"dpSelectedBuildingIndex", Given(index)}, {"dpOffsetRatio", Given(ratio)}});
  // The offset applies as soon as the renderer is made, even though index 0 finds no building.
  EXPECT_NEAR(body->followOffset.y, camera->lens.orthographicSize * 0.5f, 1e-4f) << "shifted up by half the view";
  const Ptr<SceneObject> mast = SceneObject::Create("Mast");
  // The camera is turned to the mast first; otherwise it would be on the hero already and the
  // return could not be seen.
  camera->SetFollow(mast->GetTransform());
  OnWorker([&] { index->SetValue(3); });
  Settle();
  EXPECT_EQ(Followed(), "Hero");
  DestroyNow(chooser->Owner());
  EXPECT_EQ(body->followOffset, (Vec3{0, 0, -10}));

  // Its camera gone, a later choice points nothing anywhere.
  const auto orphan = Listening("DRCameraTargetForSelectedBuilding", {{"dpSelectedBuildingIndex", Given(index)}});
  // The camera goes while the renderer is still listening, so the next change of the index reaches
  // it with nothing left to steer.
  DestroyNow(camera->Owner());
  OnWorker([&] { index->SetValue(1); });
  Settle();
  EXPECT_TRUE(orphan->Enabled()) << "and fails nowhere";
}

TEST_F(CameraRenderers, ASavedTargetOfAnotherSceneGivesWayToTheCamerasTargetInThisOne) {
  const Ref<Int64> index = Int64::New(0);
  Listening("DRCameraTargetForSelectedBuilding", {{"dpSelectedBuildingIndex", Given(index)}});
  const Ptr<Scene> here = hero->GetScene(), away = Scene::Create("away.scene");
  // New objects land in the active scene, so it is switched for just long enough to make the
  // voyager there and then put back.
  Scene::SetActive(away);
  const Ptr<SceneObject> voyager = SceneObject::Create("Voyager");
  Scene::SetActive(here);
  // The camera already follows the voyager when the index changes, while the renderer saved its
  // target earlier, when it was made.
  camera->SetFollow(voyager->GetTransform());
  OnWorker([&] { index->SetValue(3); });
  Settle();
  EXPECT_EQ(Followed(), "Voyager") << "the hero, saved first, stays in the scene left";
}

TEST_F(CameraRenderers, ATalkFollowsTheLastOfItsSpeakersInViewAndCancelsWithoutOne) {
  // Talk 5 names sprite 900, which has a row. Talk 6 names 901, which has none, and talk 7 does
  // not exist, so the two ways of finding no speaker are both covered.
  tarnwick::InstallTable<NpcTalkTable>(R"({"5": {"tid": 5, "sprite": 900}, "6": {"tid": 6, "sprite": 901}})");
  tarnwick::InstallTable<SpriteTable>(R"({"900": {"tid": 900}})");
  const auto speaker = [](std::string name, int64_t spriteId) {
    const Ptr<SpriteNpc> npc = SceneObject::Create(std::move(name))->AddComponent<SpriteNpc>([&](SpriteNpc& sprite) {
      sprite.spriteId = spriteId;
    });
    // Entering the view is what puts the character on the in-view list that the renderer searches.
    npc->OnEnterView();
    return npc;
  };
  speaker("First", 900);
  // A character with another sprite stands between the two that match, so the choice has to go by
  // sprite id and not by place in the list.
  speaker("Other", 902);
  speaker("Second", 900);
  StepFrames(1);
  TakeErrors();  // characters without their attribute rows; the camera needs none
  ASSERT_EQ(SpriteNpc::InViewNpcSpriteList().size(), 3u);
  const Ref<Int64> talk = Int64::New(5);
  const Ref<Boolean> over = Boolean::New(false);
  Listening("DRCameraChangeForTalk",
            {{"stateProvider", Given(state)}, {"talkDataProvider", Given(talk)}, {"conditionForDisable", Given(over)}});
  Set(state, true);
  EXPECT_EQ(Followed(), "Second") << "the later one in the in-view list";
  for (const int64_t without : {6, 7}) {  // a speaker without a sprite row; no talk row
    // Each round starts again from a valid talk, so that the fall back to the hero is a change
    // that can be seen.
    OnWorker([&] { talk->SetValue(5); });
    Settle();
    ASSERT_EQ(Followed(), "Second");
    OnWorker([&] { talk->SetValue(without); });
    Settle();
    EXPECT_EQ(Followed(), "Hero") << without;
  }
  // The state has been true all along: a talk without a speaker takes the shot off, and a valid
  // one puts it back without a new switch.
  OnWorker([&] { talk->SetValue(5); });
  Settle();
  EXPECT_EQ(Followed(), "Second");
  Set(state, false);
  EXPECT_EQ(Followed(), "Hero");
}

// A new target is eased towards unless the shot says to jump there.
TEST_F(CameraRenderers, AShotEasesToItsTargetUnlessItForcesTheJump) {
  const Ptr<SceneObject> boat = SceneObject::Create("Boat");
  boat->GetTransform()->SetPosition({50, 0, 0});
  for (const bool force : {false, true}) {
    // The field is left out altogether in the first round, so easing is tested as the default and
    // not as an explicit false.
    const Ptr<DataRenderer> shot =
        Listening("DRCameraChangeFollow",
                  force ? binding::FieldValues{{"stateProvider", Given(state)},
                                               {"transform", boat->GetTransform()},
                                               {"forceFollow", true}}
                        : binding::FieldValues{{"stateProvider", Given(state)}, {"transform", boat->GetTransform()}});
    Set(state, true);
    ASSERT_EQ(Followed(), "Boat");
    // Read before more time is stepped: a jump has to be within half a unit of 50 already, while
    // an eased camera must still be short of 40.
    const float x = camera->GetTransform()->Position().x;
    if (force) {
      EXPECT_NEAR(x, 50, 0.5) << "it jumps";
    } else {
      EXPECT_LT(x, 40) << "on its way";
    }
    Set(state, false);
    DestroyNow(shot->Owner());
    // Ten seconds let the camera ease back to the hero. Without them the second round would start
    // near the boat and the jump would prove nothing.
    StepSeconds(10);
  }
}

}  // namespace
}  // namespace project
