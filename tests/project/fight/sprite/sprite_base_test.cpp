#include "project/fight/sprite/sprite_base.h"
#include "project/common.h"

#include "display/animation/animator.h"
#include "display/physics/colliders.h"
#include "display/physics/physics.h"
#include "display/physics/physics_body.h"
#include "display/render/bitmap.h"
#include "display/render/components/camera.h"
#include "display/render/components/sprite_renderer.h"
#include "display/render/screen.h"
#include "display/render/texture.h"
#include "display/skeleton/world_skeleton.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/utility/base_utility.h"
#include "project/fight/sprite/fight_updater.h"
#include "project/scene/scene_manager.h"
#include "project/ui/resource_icon.h"
#include "support/engine/temp_content.h"
#include "support/orvanta/runtime_fixture.h"
#include "support/project/scene_manager_stand_in.h"

namespace project {

/// A sprite that lives: counts the passes that reach it, and may hide itself in one.
class CountingSprite : public SpriteBase, public ISpriteFrame {
  REFLECTED(CountingSprite);

 public:
  int updates = 0;
  int fixedUpdates = 0;
  int lateUpdates = 0;
  int entered = 0;
  int exited = 0;
  bool hideOnUpdate = false;

  void DoUpdate() override {
    ++updates;
    if (hideOnUpdate) SetVisible(false);
  }
  void DoFixedUpdate() override { ++fixedUpdates; }
  void DoLateUpdate() override { ++lateUpdates; }
  void OnEnterView() override {
    SpriteBase::OnEnterView();
    ++entered;
  }
  void OnExitView() override {
    SpriteBase::OnExitView();
    ++exited;
  }
};

DESCRIBE(CountingSprite, "Tests.Sprite");

/// A living sprite that moves on its own.
class WalkingSprite : public CountingSprite, public ISpriteDynamic {
  REFLECTED(WalkingSprite);
};

DESCRIBE(WalkingSprite, "Tests.Sprite");

namespace {

class SpriteScene : public orvanta::RuntimeTest {
 protected:
  void SetUp() override {
    Start<>();
    SpriteBase::LayerSortPause = false;
    driver = SceneObject::Create("FightUpdater")->AddComponent<FightUpdater>();
    const Ptr<SceneObject> view = SceneObject::Create("Camera");
    view->SetTag(std::string(Camera::kMainTag));
    camera = view->AddComponent<Camera>();
    camera->orthographicSize = 5;
    manager = StandInSceneManager();
  }

  static Ref<Sprite> Square() {
    return Make<Sprite>(Make<Texture>(Bitmap::Filled(10, 10, Rgba32{255, 0, 0, 255})),
                        Sprite::Shape{.pixelsPerUnit = 10});
  }

  /// A sprite of one square renderer, a unit wide, at the position.
  template <class T = CountingSprite>
  static Ptr<T> AddSprite(Vec3 position, bool withImage = true) {
    const Ptr<SceneObject> object = SceneObject::Create("Sprite");
    object->GetTransform()->SetPosition(position);
    const Ptr<SpriteRenderer> drawn = object->AddComponent<SpriteRenderer>();
    if (withImage) drawn->sprite = Square();
    return object->AddComponent<T>([&](T& sprite) { sprite.renderer = drawn; });
  }

  static std::vector<std::string> VisibleNames() {
    std::vector<std::string> names;
    for (const Ptr<SpriteBase>& each : SpriteBase::SpriteVisibleList()) names.push_back(each->Owner()->Name());
    return names;
  }

  /// A few frames, and the view checks that they start. Settle would wait for ever: while sprites are registered, each
  /// frame that finds no check out posts one.
  void Run() { Step(5); }

  Ptr<FightUpdater> driver;
  Ptr<Camera> camera;
  Ptr<SceneManager> manager;
};

TEST_F(SpriteScene, SpritesInViewAreShownAndTheOthersHidden) {
  const Ptr<CountingSprite> near = AddSprite({1, 1});
  const Ptr<CountingSprite> far = AddSprite({100, 0});
  near->Owner()->SetName("near");
  far->Owner()->SetName("far");
  Run();
  EXPECT_EQ(SpriteBase::SpriteList().size(), 2u);
  EXPECT_THAT(VisibleNames(), testing::ElementsAre("near"));
  EXPECT_TRUE(near->Visible());
  EXPECT_TRUE(near->renderer->Enabled());
  EXPECT_FALSE(far->Visible());
  EXPECT_FALSE(far->renderer->Enabled());
  // Unmeasured, a sprite counts as in view for its first frame; hidden, it gets no more passes.
  const int farUpdates = far->updates;
  const int nearUpdates = near->updates;
  Step();
  EXPECT_EQ(far->updates, farUpdates);
  EXPECT_EQ(near->updates, nearUpdates + 1);

  // The bulk check on the worker turns them round once the camera moves.
  camera->GetTransform()->SetPosition({100, 0, 0});
  ASSERT_TRUE(StepUntil([&] { return far->Visible() && !near->Visible(); }));
  Run();
  EXPECT_THAT(VisibleNames(), testing::ElementsAre("far"));
  EXPECT_FALSE(near->renderer->Enabled());

  far->Owner()->SetActive(false);
  EXPECT_TRUE(SpriteBase::SpriteVisibleList().empty());
  EXPECT_EQ(SpriteBase::SpriteList().size(), 1u);
  EXPECT_FALSE(SpriteBase::SpriteMap().Contains(far));
}

// Each sprite is checked once a pass, over its latest state: a turn out of view or back is told once, however many
// checks follow.
TEST_F(SpriteScene, EachTurnOutOfViewAndBackIsToldOnce) {
  const Ptr<CountingSprite> sprite = AddSprite({1, 1});
  Run();
  camera->GetTransform()->SetPosition({100, 0, 0});
  ASSERT_TRUE(StepUntil([&] { return !sprite->Visible(); }));
  Run();
  Run();
  EXPECT_EQ(sprite->exited, 1);
  const int entered = sprite->entered;
  camera->GetTransform()->SetPosition({0, 0, 0});
  ASSERT_TRUE(StepUntil([&] { return sprite->Visible(); }));
  Run();
  Run();
  EXPECT_EQ(sprite->entered, entered + 1);
  EXPECT_EQ(sprite->exited, 1);
}

// A sprite out of view may be brought in by hand, as a follower that walks off screen is; it is told once.
TEST_F(SpriteScene, ASpriteBroughtIntoViewByHandIsToldOnce) {
  const Ptr<CountingSprite> sprite = AddSprite({100, 0});
  Run();
  ASSERT_FALSE(sprite->InView());
  const int entered = sprite->entered;
  SpriteBase::EnterView(sprite);
  EXPECT_TRUE(sprite->InView());
  SpriteBase::EnterView(sprite);
  EXPECT_EQ(sprite->entered, entered + 1);
}

TEST_F(SpriteScene, TheBulkCheckIsRoutedByTheSceneManagersScene) {
  // The worker serves that scene's work first; any other routing could leave the view check waiting behind a busy
  // worker, and the sprites on show hidden.
  ASSERT_NE(SceneManager::OwnScene(), driver->GetScene()->Handle()) << "in a scene of its own, as in the game";
  std::vector<int32_t> routed;
  ThreadManager::Instance()->CheckIdle([&](int32_t scene) {
    routed.push_back(scene);
    return scene == SceneManager::OwnScene() ? 1 : -1;
  });
  AddSprite({1, 1});
  camera->GetTransform()->SetPosition({100, 0, 0});
  Run();
  ASSERT_FALSE(routed.empty());
  EXPECT_THAT(routed, testing::Each(SceneManager::OwnScene()));
}

TEST_F(SpriteScene, ACheckWhoseCompletionIsDroppedDoesNotStopTheNext) {
  // A handler of the worker's event that throws drops the completion of the item it follows.
  const auto failed = std::make_shared<std::atomic<int>>(0);
  const Subscription failing = ThreadManager::Instance()->WorkDoOverEvent.Subscribe([failed](std::string_view tag) {
    if (tag == "SpriteBase.CheckInView" && failed->fetch_add(1) == 0) throw Error("a handler fails");
  });
  const Ptr<CountingSprite> near = AddSprite({1, 1});
  ASSERT_TRUE(StepUntil([&] { return failed->load() > 0; }));
  camera->GetTransform()->SetPosition({100, 0, 0});
  EXPECT_TRUE(StepUntil([&] { return !near->Visible(); })) << "the checks go on";
  EXPECT_THAT(TakeErrors(), testing::ElementsAre(testing::HasSubstr("a handler fails")));
}

// A check still out when its worker stops, the worker being held on to elsewhere, leaves the next worker's checks free.
TEST_F(SpriteScene, ACheckLeftOutByAStoppedWorkerDoesNotHoldUpTheNextWorker) {
  AddSprite({1, 1});
  ASSERT_TRUE(StepUntil([] { return SpriteBase::ViewCheckPending(); }));
  const Ref<ThreadManager> former = ThreadManager::Instance();
  Stop();
  SetUp();
  const Ptr<CountingSprite> near = AddSprite({1, 1});
  Run();
  camera->GetTransform()->SetPosition({100, 0, 0});
  EXPECT_TRUE(StepUntil([&] { return !near->Visible(); }));
}

TEST_F(SpriteScene, WithoutAFrameDriverNoSpriteIsInView) {
  DestroyNow(driver->Owner());
  const Ptr<CountingSprite> near = AddSprite({0, 0});
  Run();
  EXPECT_FALSE(near->InView());
  EXPECT_FALSE(near->Visible());
  EXPECT_TRUE(SpriteBase::SpriteVisibleList().empty());
}

TEST_F(SpriteScene, WithoutASceneManagerNoSpriteIsInView) {
  DestroyNow(manager->Owner());
  const Ptr<CountingSprite> near = AddSprite({0, 0});
  Run();
  EXPECT_FALSE(near->InView());
  EXPECT_FALSE(near->Visible());
  EXPECT_FALSE(SpriteBase::ViewCheckPending()) << "no check is out";
}

// Sprites are checked in the current scene, the frame driver's and the scene manager's own; in any other they are out
// of view wherever they stand.
TEST_F(SpriteScene, OnlySpritesOfTheScenesInPlayAreInView) {
  SceneManager::SetCurrentScene(driver->GetScene()->Handle());
  ASSERT_NE(SceneManager::OwnScene(), SceneManager::CurrentScene());
  const Ptr<CountingSprite> own = AddSprite({0, 0});
  own->Owner()->MoveToScene(manager->GetScene());
  const Ptr<CountingSprite> elsewhere = AddSprite({0, 0});
  elsewhere->Owner()->MoveToScene(Scene::Create("elsewhere"));
  EXPECT_TRUE(SpriteBase::CheckInView(own));
  EXPECT_FALSE(SpriteBase::CheckInView(elsewhere));
}

TEST_F(SpriteScene, SpritesOutsideTheCheckAndWithoutRenderersAreAlwaysShown) {
  const Ptr<SceneObject> object = SceneObject::Create("unchecked");
  object->GetTransform()->SetPosition({100, 0, 0});
  const Ptr<SpriteRenderer> drawn = object->AddComponent<SpriteRenderer>();
  drawn->sprite = Square();
  const Ptr<CountingSprite> unchecked = object->AddComponent<CountingSprite>([&](CountingSprite& sprite) {
    sprite.renderer = drawn;
    sprite.allowCheckInView = false;
  });
  const Ptr<SceneObject> bare = SceneObject::Create("bare");
  bare->GetTransform()->SetPosition({-100, 0, 0});
  const Ptr<CountingSprite> empty = bare->AddComponent<CountingSprite>();
  Run();
  EXPECT_TRUE(unchecked->Visible());
  EXPECT_TRUE(empty->InView());
  EXPECT_TRUE(empty->Visible());
}

// Without a renderer to look from, the sprite's own object holds the animator that it switches.
TEST_F(SpriteScene, ASpriteWithoutARendererSwitchesTheAnimatorOnItsObjectAndThoseUnderIt) {
  const Ptr<SceneObject> object = SceneObject::Create("bare");
  const Ptr<Animator> animator = object->AddComponent<Animator>();
  const Ptr<Animator> part = SceneObject::Create("Part", object)->AddComponent<Animator>();
  const Ptr<CountingSprite> sprite = object->AddComponent<CountingSprite>();
  Run();
  ASSERT_TRUE(animator->Enabled() && part->Enabled());
  sprite->SetVisible(false);
  EXPECT_FALSE(animator->Enabled());
  EXPECT_FALSE(part->Enabled());
}

TEST_F(SpriteScene, RangeWidensTheViewForOneSprite) {
  struct Case {
    float x;
    Vec2 range;
    bool inView;
  };
  // The view is 5 high; its width follows the camera's aspect. A unit square reaches half a unit past its centre.
  const float halfWidth = 5 * camera->Aspect();
  const std::vector<Case> cases = {
      {halfWidth + 0.4f, {1, 1}, true},
      {halfWidth + 0.6f, {1, 1}, false},
      {halfWidth * 2 + 0.4f, {2, 2}, true},
      {halfWidth * 2 + 0.6f, {2, 2}, false},
  };
  std::vector<Ptr<CountingSprite>> sprites;
  for (const Case& each : cases) sprites.push_back(AddSprite({each.x, 0}));
  for (size_t index = 0; index < cases.size(); ++index) sprites[index]->range = cases[index].range;
  Run();
  for (size_t index = 0; index < cases.size(); ++index)
    EXPECT_EQ(sprites[index]->Visible(), cases[index].inView) << "case " << index;
}

TEST_F(SpriteScene, TheRectangleTest) {
  SpriteBase::ExecuteCheckInView({0, 0, 0});
  const std::vector<Bounds> none;
  const std::vector<Bounds> far = {{{100, 0, 0}, {1, 1, 0}}};
  const std::vector<Bounds> farAndPoint = {{{100, 0, 0}, {1, 1, 0}}, {{300, 0, 0}, {}}};
  EXPECT_TRUE(SpriteBase::CheckInView(nullptr, {1, 1})) << "unmeasured";
  EXPECT_FALSE(SpriteBase::CheckInView(&none, {1, 1})) << "no counted renderer";
  EXPECT_FALSE(SpriteBase::CheckInView(&far, {1, 1}));
  EXPECT_TRUE(SpriteBase::CheckInView(&farAndPoint, {1, 1})) << "a zero-size element is in view";
  EXPECT_TRUE(SpriteBase::CheckInView(Bounds{{0, 0, 0}, {1, 1, 0}}));
  // A view narrowed to its centre point: a sprite whose edge lies on it, on any side, is in view.
  for (const Vec3 centre : {Vec3{-0.5f, 0, 0}, Vec3{0.5f, 0, 0}, Vec3{0, -0.5f, 0}, Vec3{0, 0.5f, 0}}) {
    const std::vector<Bounds> touching = {{centre, {1, 1, 0}}};
    EXPECT_TRUE(SpriteBase::CheckInView(&touching, {0, 0})) << centre.x << ", " << centre.y;
  }
}

// The half width is the half height times the screen's width, divided by its height, in that order: on this screen
// the other order comes out a float step short, and would miss a sprite whose edge lies on the view's.
TEST_F(SpriteScene, TheViewsHalfWidthIsTheHalfHeightTimesTheWidthOverTheHeight) {
  Screen::SetSize(1000, 300);
  const ScopeExit restore([] { Screen::SetSize(1280, 720); });
  camera->orthographicSize = 1.75f;
  SpriteBase::ExecuteCheckInView({0, 0, 0});
  const float halfWidth = 1.75f * 1000.0f / 300.0f;
  // From the edge to twice as far: its left side is exactly the edge.
  const std::vector<Bounds> onTheEdge = {{{2 * halfWidth, 0, 0}, {2 * halfWidth, 1, 0}}};
  ASSERT_EQ(onTheEdge[0].Min().x, halfWidth);
  EXPECT_TRUE(SpriteBase::CheckInView(&onTheEdge, {1, 1}));
}

// The bulk check passes over a sprite that does not draw: it keeps the state it had, until it draws again.
TEST_F(SpriteScene, ASpriteThatDoesNotDrawKeepsItsViewStateThroughTheBulkCheck) {
  const Ptr<CountingSprite> sprite = AddSprite({1, 1});
  Run();
  ASSERT_TRUE(sprite->InView());
  sprite->SetRenderState(false);
  camera->GetTransform()->SetPosition({100, 0, 0});
  Run();
  EXPECT_TRUE(sprite->InView());
  sprite->SetRenderState(true);
  EXPECT_TRUE(StepUntil([&] { return !sprite->InView(); }));
}

TEST_F(SpriteScene, APassGoesOnWhenASpriteHidesItself) {
  std::vector<Ptr<CountingSprite>> sprites;
  for (int index = 0; index < 4; ++index) sprites.push_back(AddSprite({static_cast<float>(index), 0}));
  Run();
  for (const Ptr<CountingSprite>& each : sprites) each->updates = 0;
  sprites[3]->hideOnUpdate = true;
  sprites[2]->hideOnUpdate = true;
  Step();
  for (const Ptr<CountingSprite>& each : sprites) EXPECT_EQ(each->updates, 1);
  EXPECT_EQ(SpriteBase::SpriteVisibleList().size(), 2u);
  EXPECT_GT(sprites[0]->lateUpdates, 0);
}

TEST_F(SpriteScene, PausedPassesReachNoSprite) {
  const Ptr<CountingSprite> sprite = AddSprite({0, 0});
  Run();
  const int updates = sprite->updates;
  const int late = sprite->lateUpdates;
  SpriteBase::LayerSortPause = true;
  Step(3);
  SpriteBase::LayerSortPause = false;
  EXPECT_EQ(sprite->updates, updates);
  EXPECT_EQ(sprite->lateUpdates, late);
}

// The view is still checked while the passes are paused: a camera that moves meanwhile turns the sprites round.
TEST_F(SpriteScene, PausedPassesStillCull) {
  const Ptr<CountingSprite> sprite = AddSprite({1, 1});
  Run();
  ASSERT_TRUE(sprite->Visible());
  SpriteBase::LayerSortPause = true;
  camera->GetTransform()->SetPosition({100, 0, 0});
  EXPECT_TRUE(StepUntil([&] { return !sprite->Visible(); }));
  camera->GetTransform()->SetPosition({0, 0, 0});
  EXPECT_TRUE(StepUntil([&] { return sprite->Visible(); }));
  SpriteBase::LayerSortPause = false;
}

TEST_F(SpriteScene, BoundsAreMeasuredInTheLatePass) {
  const Ptr<CountingSprite> sprite = AddSprite({2, 1});
  Run();
  ASSERT_EQ(sprite->Bounds().size(), 1u);
  EXPECT_EQ(sprite->CombineBounds().center.x, 2);
  EXPECT_EQ(sprite->CombineBounds().size.x, 1);

  // A renderer without an image counts for nothing, and keeps the sprite queued until it has one.
  const Ptr<CountingSprite> blank = AddSprite({0, 0}, false);
  Run();
  EXPECT_TRUE(blank->Bounds().empty());
  Cast<SpriteRenderer>(blank->renderer)->sprite = Square();
  Run();
  EXPECT_EQ(blank->Bounds().size(), 1u);
}

TEST_F(SpriteScene, ARendererOfNoSizeKeepsTheSpriteQueuedUntilItHasOne) {
  const Ptr<CountingSprite> sprite = AddSprite({0, 0});
  const Ptr<SceneObject> second = SceneObject::Create("Second");
  second->GetTransform()->SetPosition({3, 0});
  second->GetTransform()->SetLocalScale({0, 0, 0});
  const Ptr<SpriteRenderer> flat = second->AddComponent<SpriteRenderer>();
  flat->sprite = Square();
  sprite->SetRenderers({sprite->renderer, flat});
  Run();
  ASSERT_EQ(sprite->Bounds().size(), 1u);
  second->GetTransform()->SetLocalScale({1, 1, 1});
  Run();
  EXPECT_EQ(sprite->Bounds().size(), 2u);
}

// Only an animated sprite may show another image when it comes back: a still one keeps the bounds it was measured
// with.
TEST_F(SpriteScene, AStillSpriteShownAgainKeepsItsBounds) {
  const Ptr<CountingSprite> sprite = AddSprite({0, 0});
  Run();
  ASSERT_EQ(sprite->CombineBounds().size.x, 1);
  sprite->SetVisible(false);
  sprite->SetVisible(true);
  EXPECT_EQ(sprite->CombineBounds().size.x, 1);
}

TEST_F(SpriteScene, APositionIsInSceneCoordinatesAndIsReported) {
  const Ptr<CountingSprite> sprite = AddSprite({0, 0});
  Run();
  std::vector<Vec3> reported;
  const Subscription listening = SpriteBase::OnSpritePositionChange.Subscribe(
      [&](Ptr<SpriteBase>, Vec3 position) { reported.push_back(position); });
  sprite->SetPosition({3, 4, 0});
  EXPECT_EQ(sprite->Position(), (Vec3{3, 4, 0}));
  EXPECT_THAT(reported, testing::ElementsAre(Vec3{3, 4, 0}));
}

// A body is moved by the physics step: the move is checked a frame later, and tried again while something holds it.
TEST_F(SpriteScene, ABodyHeldBackTriesAgainEachFrameWhileItsRootIsActive) {
  const Ptr<CountingSprite> sprite = AddSprite({0, 0});
  sprite->Owner()->AddComponent<BoxCollider>();
  const Ptr<PhysicsBody> body = sprite->Owner()->AddComponent<PhysicsBody>();
  body->SetContinuous(true);
  Run();
  std::vector<Vec3> reported;
  const Subscription listening = SpriteBase::OnSpritePositionChange.Subscribe(
      [&](Ptr<SpriteBase>, Vec3 position) { reported.push_back(position); });
  // As the game's loop does, the world steps before the frame's updates.
  const auto frames = [&](int count) {
    for (int i = 0; i < count; ++i) {
      Physics::Step(1 / 60.f);
      Step();
    }
  };

  sprite->SetPosition({2, 0, 0});
  EXPECT_FALSE(body->Continuous()) << "while it moves";
  EXPECT_TRUE(reported.empty());
  frames(3);
  EXPECT_TRUE(body->Continuous());
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_NEAR(Distance(reported[0].XY(), {2, 0}), 0, 1e-3);

  const Ptr<SceneObject> wall = SceneObject::Create("Wall");
  wall->GetTransform()->SetPosition({3.5f, 0, 0});
  wall->AddComponent<BoxCollider>();
  sprite->SetPosition({3.4f, 0, 0});
  frames(5);
  EXPECT_FALSE(body->Continuous()) << "still trying";
  EXPECT_EQ(reported.size(), 1u);
  EXPECT_LT(body->Position().x, 2.6f) << "against the wall";
  sprite->Owner()->SetActive(false);
  frames(3);
  EXPECT_TRUE(body->Continuous()) << "an inactive root gives up";
}

TEST_F(SpriteScene, ANullRendererIsRefusedAndTheOldOnesStay) {
  const Ptr<CountingSprite> sprite = AddSprite({0, 0});
  const Ptr<Renderer> old = sprite->renderer;
  sprite->SetRenderers({old, nullptr});
  // Named by its path with the scene and the sibling indices, which depend on what else the scene holds.
  EXPECT_THAT(TakeErrors(), testing::ElementsAre(testing::HasSubstr(
                                Format("精灵配置的渲染器存在空对象！[{0}]", BaseUtility::GetPath(sprite)))));
  ASSERT_EQ(sprite->Renderers().size(), 1u);
  EXPECT_TRUE(Same(sprite->Renderers()[0], old));

  // Refused before its creation, it still starts with the configured renderer.
  const Ptr<SceneObject> object = SceneObject::Create("Early");
  const Ptr<SpriteRenderer> drawn = object->AddComponent<SpriteRenderer>();
  const Ptr<CountingSprite> early = object->AddComponent<CountingSprite>([&](CountingSprite& made) {
    made.renderer = drawn;
    made.SetRenderers({nullptr});
  });
  EXPECT_THAT(TakeErrors(), testing::SizeIs(1));
  ASSERT_EQ(early->Renderers().size(), 1u);
  EXPECT_TRUE(Same(early->Renderers()[0], drawn));
}

TEST_F(SpriteScene, TheStarsOfAnIconAreDrawnWithItsSprite) {
  const Ptr<CountingSprite> sprite = AddSprite({0, 0});
  const Ptr<SpriteRenderer> star = SceneObject::Create("Star", sprite->Owner())->AddComponent<SpriteRenderer>();
  ASSERT_TRUE(SceneIconStarController::AddStarRenderers);
  SceneIconStarController::AddStarRenderers(sprite->Owner(), {star});
  ASSERT_EQ(sprite->Renderers().size(), 2u);
  EXPECT_TRUE(Same(sprite->Renderers()[0], sprite->renderer));
  EXPECT_TRUE(Same(sprite->Renderers()[1], star));
}

TEST_F(SpriteScene, ACollidersSpriteIsTheNearestMappedOne) {
  const Ptr<CountingSprite> sprite = AddSprite({0, 0});
  const Ptr<SceneObject> part = SceneObject::Create("part", sprite->Owner());
  const Ptr<BoxCollider> box = part->AddComponent<BoxCollider>();
  Run();
  EXPECT_TRUE(Same(SpriteBase::GetSprite<CountingSprite>(box), sprite));
  EXPECT_FALSE(SpriteBase::GetSprite<CountingSprite>(nullptr));

  const Ptr<SceneObject> loose = SceneObject::Create("loose");
  EXPECT_FALSE(SpriteBase::GetSprite<SpriteBase>(loose->AddComponent<BoxCollider>()));
}

TEST_F(SpriteScene, TheInteractionTriggerIsCopiedFromTheRoot) {
  const Ptr<CountingSprite> sprite = AddSprite({0, 0});
  const Ptr<BoxCollider> body = sprite->Owner()->AddComponent<BoxCollider>();
  body->SetSize({2, 3});
  body->SetUsedByEffector(true);
  SceneObject::Create("Shadow", sprite->Owner());
  Run();
  const Ptr<Collider> trigger = sprite->InteractionAttach2D();
  ASSERT_TRUE(trigger);
  EXPECT_FALSE(trigger->UsedByEffector()) << "the shape alone is copied";
  EXPECT_EQ(trigger->Owner()->Name(), "Interaction");
  EXPECT_EQ(trigger->Owner()->SiblingIndex(), 0) << "before the root's other children";
  EXPECT_TRUE(trigger->IsTrigger());
  EXPECT_EQ(Cast<BoxCollider>(trigger)->Size(), (Vec2{2, 3}));
  EXPECT_TRUE(Same(sprite->InteractionAttach2D(), trigger)) << "made once";

  sprite->SetInteractionState(false);
  EXPECT_FALSE(trigger->Enabled());
}

// A sprite's root is the lowest object that holds both it and its renderer.
TEST_F(SpriteScene, TheRootClimbsFromTheSpriteOnlyAsFarAsItsRenderer) {
  const Ptr<SceneObject> stage = SceneObject::Create("Stage");
  const Ptr<SceneObject> figure = SceneObject::Create("Figure", stage);
  const Ptr<SpriteRenderer> drawn = SceneObject::Create("Look", figure)->AddComponent<SpriteRenderer>();
  drawn->sprite = Square();
  const Ptr<CountingSprite> sprite =
      SceneObject::Create("Body", figure)->AddComponent<CountingSprite>([&](CountingSprite& made) {
        made.renderer = drawn;
      });
  const Ptr<CountingSprite> own = AddSprite({0, 0});
  own->Owner()->SetParent(stage);
  Run();
  EXPECT_TRUE(Same(sprite->Root(), figure)) << sprite->Root()->Name();
  EXPECT_TRUE(Same(own->Root(), own->Owner())) << own->Root()->Name();
}

TEST_F(SpriteScene, SkeletonsStepOnlyWhileTheirSpriteDraws) {
  const Ptr<SceneObject> object = SceneObject::Create("Figure");
  const Ptr<SceneObject> mainObject = SceneObject::Create("Main", object);
  const Ptr<SkeletonRenderer> main = mainObject->AddComponent<SkeletonRenderer>();
  // The main renderer's skeleton stands above it, and is found by the search up from it.
  const Ptr<WorldSkeleton> mainSkeleton = object->AddComponent<WorldSkeleton>();
  const Ptr<SceneObject> capeObject = SceneObject::Create("Cape", object);
  const Ptr<SkeletonRenderer> cape = capeObject->AddComponent<SkeletonRenderer>();
  const Ptr<WorldSkeleton> capeSkeleton = capeObject->AddComponent<WorldSkeleton>();
  const Ptr<CountingSprite> sprite = object->AddComponent<CountingSprite>([&](CountingSprite& made) {
    made.renderer = main;
    made.allowCheckInView = false;
  });
  sprite->SetRenderers({main, cape});
  Run();
  ASSERT_TRUE(sprite->Visible());
  EXPECT_TRUE(mainSkeleton->Enabled());
  EXPECT_TRUE(capeSkeleton->Enabled());

  sprite->SetRenderState(false);
  EXPECT_FALSE(mainSkeleton->Enabled());
  EXPECT_FALSE(capeSkeleton->Enabled());
  sprite->SetRenderState(true);
  EXPECT_TRUE(mainSkeleton->Enabled());
  EXPECT_TRUE(capeSkeleton->Enabled());

  sprite->SetEnabled(false);
  EXPECT_FALSE(sprite->Visible());
  EXPECT_FALSE(mainSkeleton->Enabled());
  EXPECT_FALSE(capeSkeleton->Enabled());
}

// A hidden sprite draws nothing whatever its render state; a shown one takes its switches anew at each SetVisible, but
// is told of a change only.
TEST_F(SpriteScene, RenderStateDrawsOnlyWhileShownAndEachSetVisibleAppliesTheSwitchesAgain) {
  const Ptr<CountingSprite> hidden = AddSprite({100, 0});
  const Ptr<CountingSprite> shown = AddSprite({1, 1});
  Run();
  ASSERT_FALSE(hidden->Visible());
  ASSERT_TRUE(shown->Visible());
  hidden->SetRenderState(false);
  hidden->SetRenderState(true);
  EXPECT_TRUE(hidden->RenderState());
  EXPECT_FALSE(hidden->renderer->Enabled());

  int told = 0;
  const Subscription heard = shown->OnVisibleChange.Subscribe([&](Ptr<SpriteBase>, bool) { ++told; });
  shown->renderer->SetEnabled(false);
  shown->SetVisible(true);
  EXPECT_TRUE(shown->renderer->Enabled());
  EXPECT_EQ(told, 0);
  EXPECT_EQ(SpriteBase::SpriteVisibleList().size(), 1u);
}

TEST_F(SpriteScene, TheKindsWithoutAFightAreMadeByName) {
  const TypeInfo* editing = TypeRegistry::Find("Project.Fight.Sprite.SpriteBuildingForEdit");
  ASSERT_TRUE(editing);
  const FieldInfo* renderState = editing->FindField("renderState");
  ASSERT_TRUE(renderState);
  const Ptr<SceneObject> object = SceneObject::Create("Building");
  object->AddComponent<PhysicsBody>();
  const Ptr<BoxCollider> body = object->AddComponent<BoxCollider>();
  const Ptr<Component> building =
      object->AddComponent(*editing, [&](Component& made) { *static_cast<bool*>(renderState->In(made)) = false; });
  EXPECT_FALSE(Cast<SpriteBase>(building)->RenderState());
  EXPECT_TRUE(body->IsTrigger());

  for (const char* name : {"Project.Fight.Sprite.SpriteNormal", "Project.Fight.Sprite.SpriteNormalDynamic"}) {
    const TypeInfo* kind = TypeRegistry::Find(name);
    ASSERT_TRUE(kind) << name;
    EXPECT_TRUE(Is<SpriteBase>(SceneObject::Create(name)->AddComponent(*kind))) << name;
  }
  Run();
  EXPECT_EQ(SpriteBase::SpriteList().size(), 3u);
}

TEST_F(SpriteScene, ASecondDriverSaysSo) {
  SceneObject::Create("Second")->AddComponent<FightUpdater>();
  // The first driver is named by its path with the sibling indices, as every such message names an object.
  EXPECT_THAT(TakeErrors(), testing::ElementsAre(testing::HasSubstr(
                                Format("战斗帧推动[{0}]只允许存在一个！", BaseUtility::GetPath(driver->Owner())))));
  EXPECT_TRUE(Same(FightUpdater::Instance(), driver));
}

TEST_F(SpriteScene, AllLeavingTheViewTellsEachSpriteInViewOnce) {
  const Ptr<CountingSprite> near = AddSprite({1, 1});
  const Ptr<CountingSprite> far = AddSprite({100, 0});
  Run();
  ASSERT_TRUE(near->InView());
  ASSERT_FALSE(far->InView());
  const int farExits = far->exited;
  SpriteBase::AllExitView(near->SceneHandle());
  EXPECT_FALSE(near->InView());
  EXPECT_EQ(near->exited, 1);
  EXPECT_EQ(far->exited, farExits) << "one out of view is not told again";
}

/// A moving sprite whose animator has two states, Idle and Walk, drawn a unit wide to begin with.
class WalkingSpriteScene : public SpriteScene {
 protected:
  void SetUp() override {
    SpriteScene::SetUp();
    content.Write("walker.controller", R"({"layers": {"Base": {"states": {
      "Idle": {"clip": {"loop": true, "length": 1}}, "Walk": {"clip": {"loop": true, "length": 1}}}}}})");
    const Ptr<SceneObject> object = SceneObject::Create("Walker");
    drawn = object->AddComponent<SpriteRenderer>();
    drawn->sprite = Square();
    animator = object->AddComponent<Animator>();
    animator->SetController(Assets::Require<AnimatorController>("walker"));
    sprite = object->AddComponent<WalkingSprite>([&](WalkingSprite& made) { made.renderer = drawn; });
    Run();
    ASSERT_EQ(sprite->CombineBounds().size.x, 1);
  }

  /// Shows a square of the given side, ten pixels a unit.
  void Draw(int pixels) const {
    drawn->sprite = Make<Sprite>(Make<Texture>(Bitmap::Filled(pixels, pixels, Rgba32{0, 0, 255, 255})),
                                 Sprite::Shape{.pixelsPerUnit = 10});
  }

  const engine::TempContent content;
  Ptr<SpriteRenderer> drawn;
  Ptr<Animator> animator;
  Ptr<WalkingSprite> sprite;
};

// A moving sprite is measured again once its animator has played a new state for a pass, when the renderer shows
// that state's image.
TEST_F(WalkingSpriteScene, AWalkingSpriteIsMeasuredAgainWhenItsAnimationChanges) {
  Draw(20);
  Run();
  EXPECT_EQ(sprite->CombineBounds().size.x, 1) << "while the state holds, the old bounds do";
  animator->Play("Walk");
  Run();
  EXPECT_EQ(sprite->CombineBounds().size.x, 2);
}

// Each change of state is measured a pass after it is first seen, not only the first one: the renderer shows the
// new state's image only by then. The first frame sees the new state, the second measures it and the third takes
// the measure into the bounds.
TEST_F(WalkingSpriteScene, EachAnimationChangeIsMeasuredAPassAfterItIsSeen) {
  const auto framesUntilMeasured = [&](const char* state, int pixels) {
    Draw(pixels);
    animator->Play(state);
    for (int frames = 1; frames <= 5; ++frames) {
      Step();
      if (sprite->CombineBounds().size.x == pixels / 10) return frames;
    }
    return 0;
  };
  EXPECT_EQ(framesUntilMeasured("Walk", 20), 3);
  EXPECT_EQ(framesUntilMeasured("Idle", 30), 3);
  EXPECT_EQ(framesUntilMeasured("Walk", 40), 3);
}

// Until its animator runs, a moving sprite's image may still change to the first state's: it stays queued and is
// measured again each pass.
TEST_F(WalkingSpriteScene, AWalkingSpriteWhoseAnimatorDoesNotRunIsMeasuredEachPass) {
  animator->SetEnabled(false);
  sprite->CalcBounds();
  Run();
  ASSERT_EQ(sprite->CombineBounds().size.x, 1);
  Draw(20);
  Run();
  EXPECT_EQ(sprite->CombineBounds().size.x, 2);
}

}  // namespace
}  // namespace project
