/*
 * Resource drops are followed from creation through loading, display, throwing and removal. The
 * fixture supplies what a drop draws on: named layers, resource and fight rows, small pictures, a
 * config, an icon creator and one scene marker. Creation returns an object at once, while its
 * parts arrive over later frames, so most tests step until AsyncLoad reaches zero before they
 * check the result. Config values are changed before a drop is made, since they shape it as it is
 * built. The last tests cover the containers that hold thrown drops, one for the scene and one
 * that is placed at the main ship.
 */
#include "project/fight/sprite_kinds/sprite_resource.h"
#include "project/common.h"
#include "project/fight/sprite_marks/sprite_build_highlight.h"

#include <set>
#include "base/system/clock.h"
#include "base/system/random.h"

#include "display/audio/sound_components.h"
#include "display/physics/colliders.h"
#include "display/render/components/camera.h"
#include "display/render/components/sprite_renderer.h"
#include "forms/asset/sprite_loading.h"
#include "orvanta/asset/asset_manager.h"
#include "project/fight/sprite/fight_updater.h"
#include "project/fight/sprite_components/sprite_markers.h"
#include "project/isometric/display/ship_display.h"
#include "project/scene/scene_resource_sprite_config.h"
#include "project/scene/scene_tid.h"
#include "project/ui/holders/fishing_pick_helper.h"
#include "project/ui/resource_icon.h"
#include "rules/table/fight.schema.h"
#include "rules/table/resource.schema.h"
#include "support/binding/binding_test.h"
#include "support/display/steady_wave.h"
#include "support/engine/temp_content.h"
#include "support/orvanta/runtime_fixture.h"
#include "support/project/fight_stage.h"
#include "support/tarnwick/tables.h"

namespace project {

/// Makes an icon object with a sprite of its own, and says when its picture has loaded.
class TestIconCreator : public ResourceIconCreator {
  REFLECTED(TestIconCreator);

 public:
  // Takes only the tid from the resource and hands over to the other overload, so both ways of
  // asking give the same icon object.
  bool CreateIconObject(Ptr<Resource> resource, LoadDone onLoadDone, Ptr<SceneObject>& icon) override {
    return CreateIconObject(resource->Tid(), std::move(onLoadDone), icon);
  }
  bool CreateIconObject(Tid resourceTid, LoadDone onLoadDone, Ptr<SceneObject>& icon) override {
    // An unknown tid has no row and falls back to an empty path. The object is handed back at once
    // and the result is true even when the picture cannot be loaded; the callback brings the
    // outcome later.
    const auto row = ResourceTable::Get(resourceTid);
    icon = SceneObject::Create("Made");
    icon->AddComponent(*TypeRegistry::Find("Project.Fight.Sprite.SpriteNormal"));
    LoadSpriteAsync(row ? row->icon : std::string(), [onLoadDone](Ref<Sprite> picture) { onLoadDone(picture); });
    return true;
  }
};

DESCRIBE(TestIconCreator, "Tests.Sprite");

/// A ship display that shows a ship object without its entity.
class ShipShownForDrops : public ShipDisplayForIsometric {
  REFLECTED(ShipShownForDrops);

 public:
  // Writes straight into the map that links a uid to its ship object, so a test can make a ship
  // known without setting up its entity.
  void Show(Uid uid, Ptr<SceneObject> ship) { m_EntityMap.Add(uid, ship); }
};

DESCRIBE(ShipShownForDrops, "Tests.Sprite");

namespace {

class ResourceSprites : public orvanta::RuntimeTest {
 protected:
  void SetUp() override {
    // The tests compare raw layer numbers with these: 20 for the drop itself, 21 for its fight
    // child and 22 for a thrown drop.
    Layers::SetName(20, "Display");
    Layers::SetName(21, "Fight");
    Layers::SetName(22, "NonOverlapping");
    content.Write("icons/wide.svg", R"(<svg width="100" height="50"><rect width="100" height="50"/></svg>)");
    content.Write("icons/square.svg", R"(<svg width="64" height="64"><rect width="64" height="64"/></svg>)");
    content.Write("icons/shadow.svg", R"(<svg width="50" height="20"><rect width="50" height="20"/></svg>)");
    // At 64 pixels a unit the square picture is 1 by 1 unit, whereas the shadow stays at 100 a
    // unit and measures 0.5 by 0.2.
    content.Write("icons/images.json", R"({"square.svg": {"pixelsPerUnit": 64}})");
    // Row 3 names a picture that is never written, which gives the tests a load that fails.
    InstallTable<ResourceTable>(R"({
      "1": {"tid": 1, "icon": "icons/wide.svg"},
      "2": {"tid": 2, "icon": "icons/square.svg"},
      "3": {"tid": 3, "icon": "icons/missing.svg"}
    })");
    InstallFightRows();
    // Points set up by hand use sprite id 7, so their fight attributes come from this row.
    InstallTable<FightSpriteTable>(R"({"7": {"tid": 7, "attribute": 40, "level": 1}})");
    AddFightStage();
    // Kept in a field because several tests add a sound, a jump controller or a twinkle to it
    // before they create a drop.
    config =
        SceneObject::Create("Config")->AddComponent<SceneResourceSpriteConfig>([](SceneResourceSpriteConfig& made) {
          made.ShadowAsset = "icons/shadow.svg";
          made.InitSpeed = 5;
        });
    // Built dormant so that the icon creator is already beside ResourceIcon when the object enters
    // the active scene.
    const Ref<SceneObject> icons = SceneObject::CreateDormant("Icons");
    icons->AddComponent<TestIconCreator>();
    icons->AddComponent<ResourceIcon>();
    icons->MoveToScene(Scene::Active());
    // The scene's container can only be found with exactly one such marker present, so a test that
    // adds another makes the lookup throw.
    SceneObject::Create("Marker")->AddComponent<SceneTid>([](SceneTid& made) { made.sceneTid = 77; });
  }

  // The sprite sits on a child of the drop, and inactive objects are searched too, so this works
  // before loading has finished.
  static Ptr<SpriteResource> SpriteOf(Ptr<SceneObject> object) {
    return object->FindInChildren<SpriteResource>(Inactive::Include);
  }

  engine::TempContent content;
  Ptr<SceneResourceSpriteConfig> config;
};

TEST_F(ResourceSprites, ADropIsInertUntilItsShadowArrivesAndLiftsItsIconBySize) {
  struct Case {
    Tid tid;
    float iconY;
    Vec3 iconScale;
  };
  // 100 x 50 pixels at 100 a unit; a missing picture takes the defaults.
  for (const Case& each : {Case{1, 0.425f, {1, 2, 0}}, Case{3, -7, {1, 1, 0}}}) {
    SCOPED_TRACE(each.tid);
    // Filled by the callback, which must hand over the same root that Create returned.
    Ptr<SceneObject> ready;
    const Ptr<SceneObject> drop =
        SpriteResource::Create(Scene::Active(), each.tid, {3, 4, 0}, [&](Ptr<SceneObject> root) { ready = root; });
    ASSERT_EQ(drop->Name(), "Sprite");
    const Ptr<SpriteResource> sprite = SpriteOf(drop);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->Owner()->Name(), "Fight");
    EXPECT_EQ(sprite->Owner()->Layer(), 21);
    EXPECT_EQ(drop->Layer(), 20);
    ASSERT_TRUE(drop->FindComponent<LayerControllerForBuildHighlight>());
    EXPECT_EQ(drop->FindComponent<LayerControllerForBuildHighlight>()->HighlightId(), SpriteResource::BuildHighlightId);
    EXPECT_FALSE(sprite->Enabled());
    // Two loads are pending right after creation, and the sprite stays disabled until the count is
    // back to zero. A thrown drop starts at three.
    EXPECT_EQ(sprite->AsyncLoad(), 2);
    ASSERT_TRUE(StepUntil([&] { return sprite->AsyncLoad() == 0; }));
    EXPECT_TRUE(Same(ready, drop));
    EXPECT_TRUE(sprite->Enabled());
    EXPECT_TRUE(sprite->LockIcon);
    EXPECT_EQ(sprite->layerSort, SpriteBase::SortType::Lowest);
    EXPECT_EQ(sprite->resourceTid, each.tid);
    const Ptr<SpriteRenderer> shadow = drop->FindComponent<SpriteRenderer>();
    // The shadow is the sprite's one listed renderer; the icon's renderer is not among them.
    ASSERT_EQ(sprite->Renderers().size(), 1u);
    EXPECT_TRUE(Same(sprite->Renderers()[0], shadow));
    EXPECT_EQ(shadow->sprite->PixelsPerUnit(), 100);
    // The collider matches the shadow and not the icon: 50 by 20 pixels at 100 a unit is 0.5 by
    // 0.2, whichever picture the row names.
    EXPECT_EQ(sprite->Owner()->FindComponent<BoxCollider>()->Size(), (Vec2{0.5f, 0.2f}));
    EXPECT_TRUE(sprite->Owner()->FindComponent<BoxCollider>()->IsTrigger());
    EXPECT_TRUE(sprite->Owner()->FindComponent<SpriteFightAttackedPoint>());
    const auto info = sprite->Owner()->FindComponent<SpriteInteractionInfoForResourceSprite>();
    ASSERT_TRUE(info && info->DisplayName() && info->InteractionType()) << "what the interaction panel shows of it";
    EXPECT_EQ(binding::Shown<Int64>(info->InteractionType()), 1);
    const Ptr<SceneObject> offset = drop->FindChild("IconOffset");
    EXPECT_NEAR(offset->GetTransform()->LocalPosition().y, each.iconY, 1e-5f);
    // The wide picture is 1 by 0.5 units and its expected scale is 1 by 2, so the scale grows as
    // the picture's side shrinks. For the missing picture the scale is plain 1 by 1.
    EXPECT_EQ(offset->GetTransform()->LocalScale(), each.iconScale);
    EXPECT_TRUE(drop->FindChild("IconOffset/Icon"));
    EXPECT_TRUE(sprite->IconSprite());
    Step(2);
    EXPECT_TRUE(sprite->Active());
    EXPECT_EQ(sprite->Position(), (Vec3{3, 4, 0}));
    // Removed at once so the next case starts without the previous drop in the scene.
    DestroyNow(drop);
  }
}

// Without a scene of its own, a drop is made where new objects go, and starts like any other.
TEST_F(ResourceSprites, ADropWithoutASceneStandsInTheActiveOne) {
  // The ready callback is left out as well, so loading has to complete without one.
  const Ptr<SceneObject> drop = SpriteResource::Create(nullptr, 1, {});
  const Ptr<SpriteResource> sprite = SpriteOf(drop);
  ASSERT_TRUE(StepUntil([&] { return sprite->AsyncLoad() == 0; }));
  Step(2);
  EXPECT_TRUE(Same(drop->GetScene(), Scene::Active()));
  EXPECT_TRUE(sprite->Active());
}

TEST_F(ResourceSprites, AThrownDropFliesAlongItsDirectionAndRestsInTheScenesContainer) {
  // The last argument is a direction, not a speed: its length is 3, and the checks below look at
  // the sign and axis of the velocity alone.
  const Ptr<SceneObject> thrown =
      SpriteResource::CreateForNonOverlapping(Scene::Active(), 2, {1, 1, 0}, {}, Vec2{0, -3});
  ASSERT_EQ(thrown->Name(), "Resource");
  EXPECT_EQ(thrown->Layer(), 22);
  const Ptr<SceneObject> container = SpriteResource::GetResourceContainer(Scene::Active(), false);
  EXPECT_EQ(container->Name(), "ResContainer");
  EXPECT_TRUE(Same(thrown->Parent(), container));
  EXPECT_EQ(thrown->GetTransform()->LocalPosition(), (Vec3{1, 1, 0})) << "it sets off where it was thrown from";
  // A second request must give back the existing container, otherwise thrown drops would be spread
  // over several.
  EXPECT_TRUE(Same(SpriteResource::GetResourceContainer(Scene::Active(), false), container));
  const Ptr<SpriteResource> sprite = SpriteOf(thrown);
  EXPECT_EQ(sprite->AsyncLoad(), 3);
  ASSERT_TRUE(StepUntil([&] { return sprite->AsyncLoad() == 0; }));
  const Ptr<PhysicsBody> body = thrown->FindComponent<PhysicsBody>();
  ASSERT_TRUE(body);
  EXPECT_EQ(body->Type(), BodyType::Dynamic);
  // 64 x 64 pixels at 64 a unit.
  EXPECT_NEAR(thrown->FindComponent<CircleCollider>()->Radius(), 2.0f / 6, 1e-6f);
  EXPECT_LT(body->Velocity().y, 0);
  EXPECT_NEAR(body->Velocity().x, 0, 1e-6f);

  // Without a direction, a new generator seeded with the ticks of the frame that makes the body picks one.
  Random::Shared().Seed(7);  // plays no part
  // A zero direction is what asks for a random one.
  const Ptr<SceneObject> anyWay = SpriteResource::CreateForNonOverlapping(Scene::Active(), 2, {}, {}, Vec2{});
  int64_t ticks = 0;
  ASSERT_TRUE(StepUntil([&] {
    // The clock is read before the body is looked for, so when the loop ends the kept value is
    // from the same check that first saw the body.
    ticks = Clock::LocalTicks();
    return static_cast<bool>(anyWay->FindComponent<PhysicsBody>());
  }));
  // Repeats the draw with the same seed, the ticks reduced modulo 2147483647. Only directions are
  // compared, each divided by its own length, because the speed does not have to equal the drawn
  // length.
  const Vec2 drawn = Random(static_cast<uint64_t>(ticks % 2147483647)).InUnitCircle();
  const Vec2 way = anyWay->FindComponent<PhysicsBody>()->Velocity();
  EXPECT_NEAR(way.x / way.Length(), drawn.x / drawn.Length(), 1e-4f);
  EXPECT_NEAR(way.y / way.Length(), drawn.y / drawn.Length(), 1e-4f);
  ASSERT_TRUE(StepUntil([&] { return SpriteOf(anyWay)->AsyncLoad() == 0; }));
  const Vec2 velocity = anyWay->FindComponent<PhysicsBody>()->Velocity();
  // The config's InitSpeed of 5 is the upper bound, with a little room for rounding, and the drop
  // must still be moving once loaded.
  EXPECT_TRUE(velocity.Length() < 5.0001f && velocity.Length() > 0) << velocity.Length();
}

// The sound of a throw is heard where the drop set off, however far it flies.
TEST_F(ResourceSprites, AThrowIsHeardWhereTheDropSetOff) {
  content.Write("thud.wav", display::SteadyWave(2));
  content.Write("throw.asset", R"({"$type": "SoundEvent", "range": 10, "variants": [{"clips": ["thud"]}]})");
  // Set before the throw, so the drop finds the event when it sets off.
  config->eventAsset = Assets::Require<SoundEvent>("throw");
  // The listener stands at the origin and the throw starts 5 units away in a range of 10, so the
  // sound is heard at less than full volume.
  SceneObject::Create("Ears")->AddComponent<SoundListener>();
  const Ptr<SceneObject> thrown =
      SpriteResource::CreateForNonOverlapping(Scene::Active(), 2, {5, 0, 0}, {}, Vec2{1, 0});
  ASSERT_TRUE(StepUntil([] { return !Sound::NowPlaying().empty(); }));
  const float heard = Sound::NowPlaying().front().volume;
  EXPECT_LT(heard, 0.9f) << "half the range away";
  // Moves the drop right onto the listener. A sound tied to the drop would grow louder, while one
  // left at the starting point keeps the volume read before.
  thrown->GetTransform()->SetPosition({0, 0, 0});
  Step(2);
  ASSERT_EQ(Sound::NowPlaying().size(), 1u);
  EXPECT_FLOAT_EQ(Sound::NowPlaying().front().volume, heard);
}

/// The icon jumps by one of the jump controller's triggers, picked by a new generator seeded with the ticks.
TEST_F(ResourceSprites, ADropsIconJumpsByATriggerThatTheTicksPick) {
  content.Write("jump.controller", R"({"parameters": {"Hop": "Trigger", "Skip": "Trigger", "Leap": "Trigger"},
    "layers": {"Base": {"states": {"Still": {"clip": {"length": 1}}}}}})");
  config->JumpAnimatorController = Assets::Require<AnimatorController>("jump");
  // The view keeps the controller's own parameter order, which the expected draw below uses as its
  // index.
  const std::span<const AnimatorParameter> triggers = config->JumpAnimatorController->Parameters();
  Random::Shared().Seed(7);  // plays no part
  std::set<std::string> picked;
  for (int each = 0; each < 12; ++each) {
    SCOPED_TRACE(each);
    const Ptr<SceneObject> drop = SpriteResource::Create(Scene::Active(), 1, {});
    int64_t ticks = 0;
    std::vector<std::string> set;
    ASSERT_TRUE(StepUntil([&] {
      ticks = Clock::LocalTicks();
      const Ptr<SceneObject> offset = drop->FindChild("IconOffset");
      const Ptr<Animator> animator = offset ? offset->FindComponent<Animator>() : nullptr;
      // Cleared on each check so that only triggers set at this moment are counted, along with the
      // ticks read in the same check.
      set.clear();
      for (const AnimatorParameter& trigger : triggers)
        if (animator && animator->GetBool(trigger.name)) set.push_back(trigger.name);
      return !set.empty();
    }));
    // The trigger is chosen by a fresh generator seeded with the reduced ticks, so the shared
    // generator's seed of 7 must not affect it.
    const std::string expected = triggers[Random(static_cast<uint64_t>(ticks % 2147483647)).Int64(0, 3)].name;
    // Comparing the whole list also rules out a second trigger being set alongside the expected
    // one.
    EXPECT_EQ(set, std::vector{expected});
    picked.insert(expected);
    DestroyNow(drop);
  }
  // Twelve drops made at different ticks must not all jump the same way, which a fixed seed would
  // cause.
  EXPECT_GT(picked.size(), 1u);
}

TEST_F(ResourceSprites, DeactivationDestroysADropAndKeepsAPointThatComesBack) {
  const Ptr<SceneObject> thrown = SpriteResource::CreateForNonOverlapping(Scene::Active(), 2, {}, {}, Vec2{1, 0});
  const Ptr<SceneObject> drop = SpriteResource::Create(Scene::Active(), 1, {});
  const Weak<SpriteResource> thrownSprite = SpriteOf(thrown);
  const Weak<SpriteResource> dropSprite = SpriteOf(drop);
  // Both drops must be fully loaded before they are deactivated, so the test covers finished drops
  // and not ones still being built.
  ASSERT_TRUE(StepUntil([&] { return thrownSprite->AsyncLoad() == 0 && dropSprite->AsyncLoad() == 0; }));
  Step(2);
  // Weak references turn empty once the objects are destroyed, which lets the test see the removal
  // while its own handles are still in scope.
  const Weak<SceneObject> thrownObject = thrown, dropObject = drop;
  // A thrown catch opens its result form first; without forms here, the attempt is logged.
  thrown->AddComponent<FishingPickHelper>([](FishingPickHelper& helper) { helper.formName = "ui/catch_result"; });
  // The sprite is deactivated, not its object. For a drop this removes the root, and the removal
  // is complete after the next step.
  thrownSprite->SetActive(false);
  dropSprite->SetActive(false);
  Step();
  EXPECT_FALSE(thrownObject) << "the whole thrown object goes";
  EXPECT_FALSE(dropObject);
  EXPECT_THAT(TakeErrors(), testing::ElementsAre(testing::HasSubstr("FormManager"))) << "the catch's helper was asked";

  // A point that comes back after any interval, the shortest too, stays.
  for (const int64_t interval : {int64_t{1}, int64_t{30000}}) {
    const Ptr<SceneObject> point = SceneObject::Create("Point");
    point->AddComponent<BoxCollider>();
    const Ptr<SpriteResource> authored = point->AddComponent<SpriteResource>([&](SpriteResource& made) {
      // A flush interval above zero is what marks a point that comes back; 1 is the smallest such
      // value and 30000 an ordinary one.
      made.flushInterval = interval;
      made.uidInScene = 4;
      made.resourceTid = 1;
      made.spriteId = 7;
    });
    Step(2);
    authored->SetActive(false);
    Step();
    EXPECT_TRUE(Weak<SceneObject>(point)) << interval;
    EXPECT_FALSE(authored->Active());
    EXPECT_FALSE(authored->Visible()) << "a point taken waits hidden";
    // Right after the point is taken, both parts equal the interval: for 30000 the pair is 30000,
    // 30000.
    EXPECT_EQ(authored->GetFlushTime(), (Vec2i{static_cast<int32_t>(interval), static_cast<int32_t>(interval)}));
    authored->SetActive(true);
    // The returning point must have hit points again, or it would come back already spent.
    EXPECT_GT(authored->Fight()->Hp(), 0);
    Destroy(point);
    Step();
  }
}

// The config's twinkle sits on each drop, and shows while the drop does.
TEST_F(ResourceSprites, ATwinkleFollowsTheDropsVisibility) {
  content.Write("twinkle.template", R"({"components": {}})");
  // Set before the point is created, since the sprite takes the template's name from the config.
  config->twinkleTip = "twinkle";
  const Ptr<SceneObject> point = SceneObject::Create("Point");
  point->AddComponent<BoxCollider>();
  const Ptr<SpriteResource> sprite = point->AddComponent<SpriteResource>([](SpriteResource& made) {
    made.flushInterval = 30000;
    made.uidInScene = 4;
    made.resourceTid = 1;
    made.spriteId = 7;
  });
  // The twinkle becomes a child of the point a few frames later, so the test waits for it before
  // reading the first child.
  ASSERT_TRUE(StepUntil([&] { return point->ChildCount() > 0; }));
  const Ptr<SceneObject> tip = point->Child(0);
  EXPECT_EQ(tip->GetTransform()->LocalPosition(), Vec3{});
  EXPECT_TRUE(tip->IsActive());
  // The twinkle's own active flag is checked straight after each change, without a step, so it has
  // to follow at once.
  sprite->SetActive(false);
  EXPECT_FALSE(tip->IsActive()) << "the point is taken";
  sprite->SetActive(true);
  EXPECT_TRUE(tip->IsActive());
}

TEST_F(ResourceSprites, TheShipsDropsGatherAtItsMainShipOnceThatIsKnown) {
  Start({});  // the frames that serve the calls put off to the next one
  const auto display = SceneObject::Create("Ship display")->AddComponent<ShipShownForDrops>();
  const Ptr<SceneObject> ship = SceneObject::Create("Ship");
  ship->GetTransform()->SetPosition({3, 4, 0});
  // The ship object is registered under uid 7, but nothing yet says that 7 is the main ship, so
  // the container must stay at the origin.
  display->Show(7, ship);
  const Ptr<SceneObject> container = SpriteResource::GetResourceContainer(Scene::Active(), true);
  // The ship's container hangs under the display's object, unlike the scene's, and is later moved
  // to the ship's position.
  EXPECT_TRUE(Same(container->Parent(), display->Owner()));
  Step(2);
  EXPECT_EQ(container->GetTransform()->Position(), Vec3{}) << "the main ship is not known yet";
  // Now the uid leads to the registered ship, and the container takes its position, 3, 4, 0,
  // within two steps.
  display->SetMainShipEntityUid(7);
  Step(2);
  EXPECT_EQ(container->GetTransform()->Position(), (Vec3{3, 4, 0}));
}

// The container keeps asking while the ship display is hidden, and is placed once the main ship is known.
TEST_F(ResourceSprites, TheShipsContainerIsPlacedEvenIfItsDisplayWasHiddenMeanwhile) {
  Start({});
  const auto display = SceneObject::Create("Ship display")->AddComponent<ShipShownForDrops>();
  const Ptr<SceneObject> ship = SceneObject::Create("Ship");
  ship->GetTransform()->SetPosition({3, 4, 0});
  display->Show(7, ship);
  // Hidden before the container is requested, so the wait for the main ship both starts and runs
  // while the display is inactive.
  display->Owner()->SetActive(false);
  const Ptr<SceneObject> container = SpriteResource::GetResourceContainer(Scene::Active(), true);
  Step(2);
  // The uid is set while the display is still hidden. The container must still be placed after the
  // display is shown again, so the wait cannot depend on the display having been active
  // throughout.
  display->SetMainShipEntityUid(7);
  display->Owner()->SetActive(true);
  Step(2);
  EXPECT_EQ(container->GetTransform()->Position(), (Vec3{3, 4, 0}));
}

TEST_F(ResourceSprites, AShipsContainerRemovedWhileWaitingForTheMainShipIsLeftAlone) {
  Start({});
  const auto display = SceneObject::Create("Ship display")->AddComponent<ShipShownForDrops>();
  const Ptr<SceneObject> ship = SceneObject::Create("Ship");
  display->Show(7, ship);
  // The container is destroyed while its placement is still pending. The later steps, before and
  // after the main ship becomes known, run that pending work with its target gone.
  Destroy(SpriteResource::GetResourceContainer(Scene::Active(), true));
  Step(2);
  display->SetMainShipEntityUid(7);
  Step(2);
  EXPECT_FALSE(display->Owner()->FindChild("ShipResContainer"));
  // A request after the removal must not return the destroyed container but build another under
  // the display.
  const Ptr<SceneObject> again = SpriteResource::GetResourceContainer(Scene::Active(), true);
  EXPECT_TRUE(Same(again->Parent(), display->Owner())) << "a new one is made";
}

TEST_F(ResourceSprites, AContainerNeedsExactlyOneSceneMarkerAndTheShipsItsDisplay) {
  const Ptr<Scene> scene = Scene::Active();
  // The new scene has no marker at all, the lower end of the rule that there must be exactly one.
  EXPECT_THROW(SpriteResource::GetResourceContainer(Scene::Create("bare.scene"), false), Error);
  EXPECT_THROW(SpriteResource::GetResourceContainer(scene, true), Error) << "the ship's needs its display";
  // With the fixture's own marker this makes two in the scene, so the lookup that works in the
  // other tests now throws.
  const Ref<SceneObject> second = SceneObject::CreateDormant("Marker");
  second->AddComponent<SceneTid>();
  second->MoveToScene(scene);
  EXPECT_THROW(SpriteResource::GetResourceContainer(scene, false), Error);
}

TEST_F(ResourceSprites, AConfigWithoutShadowIsReportedAndStillUsed) {
  const Ptr<SceneResourceSpriteConfig> bare = SceneObject::Create("Other")->AddComponent<SceneResourceSpriteConfig>();
  // The list must match exactly, so the missing shadow gives one message and nothing else is
  // reported.
  EXPECT_EQ(TakeErrors(), std::vector<std::string>{"场景资源阴影资源为空！"});
  // The fixture already holds a config with a shadow. The one added later takes over as the
  // instance, even though it has none.
  EXPECT_TRUE(Same(SceneResourceSpriteConfig::Instance(), bare));
}

}  // namespace
}  // namespace project
