/*
 * Checks how tilemap layers line up behind one another, turn the ground under them into outline
 * polygons, hold back while merges or loads are unfinished, and get the navigation mesh built. A
 * typical test adds a layer, sets its fields in the AddComponent callback, builds ground from a
 * body, a composite and a polygon, then calls Initialize or steps frames and reads
 * TriggerPolygons, which tests false until outlines have been built. The list of layers and the
 * scene hooks are static and shared by the tests, so a test that swaps a hook puts the old one
 * back.
 */
#include "project/tilemap/tilemap_collider_combine.h"
#include "display/navigation/navigation_surface.h"
#include "display/physics/colliders.h"
#include "display/physics/composite_collider.h"
#include "display/physics/physics_body.h"
#include "display/tilemap/tilemap_renderer.h"
#include "orvanta/utility/base_utility.h"
#include "project/common.h"
#include "project/tilemap/collider_combine_2d.h"
#include "support/engine/engine_test.h"
#include "support/orvanta/deferred_calls.h"
#include "toolkit/asset/asset_load_by_in_view.h"
#include "toolkit/utility/engine_life_state_utility.h"

namespace project {

/// A merge that is always over and keeps no outline of its own.
class FinishedMerge : public ColliderCombine2D {
  REFLECTED(FinishedMerge);

 public:
  bool LoadOver() const override { return true; }
  Ptr<PolygonCollider> OwnCollider() const override { return nullptr; }
};
DESCRIBE(FinishedMerge, "Tests");

/// A merge whose load the test ends by hand, without an outline of its own.
class PendingMerge : public ColliderCombine2D {
  REFLECTED(PendingMerge);

 public:
  // Starts as still loading. Setting it raises no event, so a layer learns of the change only when
  // it asks LoadOver again.
  bool over = false;
  bool LoadOver() const override { return over; }
  Ptr<PolygonCollider> OwnCollider() const override { return nullptr; }
};
DESCRIBE(PendingMerge, "Tests");

/// A loader whose load the test begins and ends by hand.
class HeldLoad : public toolkit::AssetLoadByInView {
  REFLECTED(HeldLoad);

 public:
  void Begin() { BeginLoad(true); }
  void End() { EndLoad(); }

 private:
  // Empty, so that coming into view starts no load here; the tests start it through Begin.
  void OnEnterView() override {}
};
DESCRIBE(HeldLoad, "Tests");

namespace {

using Layer = TilemapColliderCombine2D;
using testing::ElementsAre;

class TilemapLayers : public EngineTest {
 protected:
  TilemapLayers() { orvanta::ServeDeferredCalls(); }

  /// Made asleep, so that the fields are set before it wakes.
  Ptr<Layer> Make(const std::string& name, Ptr<Layer> front = nullptr) {
    const Ptr<SceneObject> object = SceneObject::Create(name);
    object->SetActive(false);
    // The layer's object is still asleep on return. The test wakes it, and so chooses the order in
    // which several layers wake.
    return object->AddComponent<Layer>([&](Layer& layer) { layer.frontTilemapColliderCombine2D = front; });
  }
  static std::vector<std::string> Listed() {
    std::vector<std::string> names;
    // Keeps the order of the static list, so that a test checks the order of the layers as well as
    // which ones are listed.
    for (const Weak<Layer>& layer : Layer::InstanceList()) names.push_back(layer->Owner()->Name());
    return names;
  }
  /// Under `root`: ground on layer 8 and, on `mergeLayer` under the ground, a merge still loading with a body of its
  /// own on layer 8.
  static Ptr<PendingMerge> AddGroundWithLoadingMerge(Ptr<SceneObject> root, int32_t mergeLayer) {
    // Builds two bodies, one inside the other and both on layer 8: the ground with a 4 by 4
    // square, and the merge's Body with a 2 by 2 square. Only the layer of the merge object
    // between them varies, which is what decides whether the merge is waited for.
    const Ptr<SceneObject> ground = SceneObject::Create("Ground", root);
    ground->SetLayer(8);
    ground->AddComponent<PhysicsBody>();
    ground->AddComponent<CompositeCollider>();
    const Ptr<SceneObject> shape = SceneObject::Create("Shape", ground);
    const auto square = shape->AddComponent<PolygonCollider>();
    square->SetPaths({{{-2, -2}, {2, -2}, {2, 2}, {-2, 2}}});
    square->SetUsedByComposite(true);
    const Ptr<SceneObject> mergeObject = SceneObject::Create("Merge", ground);
    mergeObject->SetLayer(mergeLayer);
    const Ptr<PendingMerge> merge = mergeObject->AddComponent<PendingMerge>();
    const Ptr<SceneObject> body = SceneObject::Create("Body", mergeObject);
    body->SetLayer(8);
    body->AddComponent<PhysicsBody>();
    // With a composite of its own, Body gathers the small square itself, apart from the ground's
    // composite.
    body->AddComponent<CompositeCollider>();
    const Ptr<SceneObject> part = SceneObject::Create("Part", body);
    const auto piece = part->AddComponent<PolygonCollider>();
    piece->SetPaths({{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}});
    piece->SetUsedByComposite(true);
    return merge;
  }
};

TEST_F(TilemapLayers, EachLayerTakesItsPlaceBehindTheOneInFront) {
  const Ptr<Layer> a = Make("A"), b = Make("B", a), c = Make("C", b);
  int called = 0;
  // Registered before any layer is awake. C wakes first below, so it is the one passed in,
  // although it stands last in the order of layers.
  Layer::AddInitializeCallback(c->GetScene(), [&](Ptr<Layer> first) {
    ++called;
    EXPECT_TRUE(Same(first, c));
  });
  // The key 5 appears twice on purpose: the later entry wins, so the map gives 9 and not 7.
  c->layerMappings = {{5, 7}, {5, 9}};
  // Woken out of order, C before the layers in front of it, to show that the index comes from the
  // front links and not from the order of waking.
  for (const Ptr<Layer>& layer : {c, a, b}) layer->Owner()->SetActive(true);

  EXPECT_EQ(called, 1) << "only the first layer of the scene to wake serves the callbacks";
  EXPECT_EQ(std::vector({a->LayerIndex(), b->LayerIndex(), c->LayerIndex()}), std::vector<uint32_t>({0, 1, 2}));
  // Each place further back adds 64000: -32768 + 64000 = 31232, and 31232 + 64000 = 95232.
  EXPECT_EQ(std::vector({a->SortingOrderStart(), b->SortingOrderStart(), c->SortingOrderStart()}),
            std::vector({-32768, 31232, 95232}));
  EXPECT_THAT(Listed(), ElementsAre("A", "B", "C"));
  EXPECT_EQ(c->LayerMappingMap().GetOr(5), 9);

  // Destroying a layer must also take it out of the static list, which outlives it.
  DestroyNow(c->Owner());
  EXPECT_THAT(Listed(), ElementsAre("A", "B"));
}

TEST_F(TilemapLayers, ALoopOfFrontLinksIsReportedAndTheCountStops) {
  const Ptr<Layer> a = Make("A"), b = Make("B", a);
  // Closes the ring, A behind B and B behind A, while both are asleep, so that the links are in
  // place when A wakes and counts.
  a->frontTilemapColliderCombine2D = b;
  a->Owner()->SetActive(true);
  // From A the count passes B, which makes 1, then comes back to A and stops there.
  EXPECT_EQ(a->LayerIndex(), 1u);
  EXPECT_THAT(log.Errors(), ElementsAre("地形合并器层级关系配置死循环[" + BaseUtility::GetPath(a->Owner()) + "]！"))
      << "once, with the layer that came round";
  log.Clear();
}

TEST_F(TilemapLayers, TheGroundGivesItsOutlinesInSceneCoordinatesAndMarksTheHoles) {
  const Ptr<SceneObject> root = SceneObject::Create("Layer");
  root->SetActive(false);
  // A bit mask, while SetLayer takes an index: 1u << 8 selects layer 8 alone.
  const auto layer = root->AddComponent<TilemapColliderCombineForPolygonCollider2D>(
      [](TilemapColliderCombineForPolygonCollider2D& polygons) { polygons.triggerLayer = 1u << 8; });
  const Ptr<SceneObject> ground = SceneObject::Create("Ground", root);
  ground->SetLayer(8);
  // Moves the ground off the origin, so that scene coordinates can be told from local ones in the
  // check of the hole.
  ground->GetTransform()->SetPosition({10, 0, 0});
  ground->AddComponent<PhysicsBody>();
  ground->AddComponent<CompositeCollider>();
  const Ptr<SceneObject> shape = SceneObject::Create("Shape", ground);
  shape->SetLayer(8);
  const auto ring = shape->AddComponent<PolygonCollider>();
  // The second path runs the opposite way round inside the first and cuts a 2 by 2 hole out of the
  // 4 by 4 square, so the composite yields two outlines.
  ring->SetPaths({{{-2, -2}, {2, -2}, {2, 2}, {-2, 2}}, {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}}});
  ring->SetUsedByComposite(true);
  // A collider of its own beside the ground, off the trigger layers: no trigger of the layer.
  SceneObject::Create("Fence", ground)->AddComponent<PolygonCollider>()->SetPaths({{{6, 6}, {7, 6}, {7, 7}}});
  EXPECT_FALSE(layer->TriggerPolygons()) << "not initialised yet";

  root->SetActive(true);
  layer->Initialize();
  ASSERT_TRUE(layer->TriggerPolygons());
  ASSERT_EQ(layer->TriggerPolygons()->size(), 2u);
  const int32_t hole = layer->InnerPolygonIndexes().at(0);
  EXPECT_EQ(layer->InnerPolygonIndexes().size(), 1u);
  // The hole's corners lie at x = 9 and 11, a distance of 1 from 10. The outer ring would give 2,
  // and local coordinates, with x = -1 and 1, would give 11 and 9.
  for (const Vec2 point : layer->TriggerPolygons()->at(hole)) EXPECT_NEAR(std::abs(point.x - 10), 1, 1e-3);
  EXPECT_THAT(Listed(), ElementsAre("Layer"));
  EXPECT_TRUE(layer->TriggerColliderList().size() == 1 && Same(layer->TriggerColliderList()[0].Get(), ring));

  layer->Initialize();
  EXPECT_EQ(layer->TriggerColliderList().size(), 1u) << "listed once";
  // With the ground asleep, initialising again must keep the two outlines found before rather than
  // replace them with an empty list.
  ground->SetActive(false);
  layer->Initialize();
  EXPECT_EQ(layer->TriggerPolygons()->size(), 2u) << "the outlines stay while the ground sleeps";
}

// The tilemaps under the layer move into its sorting range on its first initialisation, and only then: a later one
// would push them a whole range further back.
TEST_F(TilemapLayers, TheTilemapsTakeTheLayersSortingOnce) {
  const Ptr<SceneObject> root = SceneObject::Create("Layer");
  const auto layer = root->AddComponent<TilemapColliderCombineForPolygonCollider2D>(
      [](TilemapColliderCombineForPolygonCollider2D& polygons) { polygons.sortingLayer = 3; });
  const auto renderer = SceneObject::Create("Tiles", root)->AddComponent<TilemapRenderer>();
  renderer->sortingOrder = 5;
  StepFrames(1);
  // Repeated to catch a shift that adds up. With a start of -32768, an order of 5 becomes -32763
  // after one shift and would be -65531 after two.
  for (int i = 0; i < 3; ++i) layer->Initialize();
  EXPECT_EQ(renderer->sortingLayer, 3);
  EXPECT_EQ(renderer->sortingOrder, 5 + layer->SortingOrderStart());
  EXPECT_EQ(renderer->chunkSize, Vec3i(8, 8, 8));
  EXPECT_EQ(renderer->maxChunkCount, 12);
}

TEST_F(TilemapLayers, AMergePlacedOnTheLayerBuildsItsOutlinesAgain) {
  const Ptr<SceneObject> root = SceneObject::Create("Layer");
  const auto layer = root->AddComponent<TilemapColliderCombineForPolygonCollider2D>(
      [](TilemapColliderCombineForPolygonCollider2D& polygons) { polygons.triggerLayer = 1u << 8; });
  const Ptr<FinishedMerge> merge = SceneObject::Create("Merge", root)->AddComponent<FinishedMerge>();
  StepFrames(1);  // it starts
  layer->Initialize();
  ASSERT_TRUE(layer->TriggerPolygons());
  // An empty list differs from none: the layer has built its outlines and found no ground, which
  // is why the assertion before this one holds.
  EXPECT_TRUE(layer->TriggerPolygons()->empty());

  const Ptr<SceneObject> ground = SceneObject::Create("Ground", root);
  ground->SetLayer(8);
  ground->AddComponent<PhysicsBody>();
  ground->AddComponent<CompositeCollider>();
  const Ptr<SceneObject> shape = SceneObject::Create("Shape", ground);
  const auto square = shape->AddComponent<PolygonCollider>();
  square->SetPaths({{{-2, -2}, {2, -2}, {2, 2}, {-2, 2}}});
  square->SetUsedByComposite(true);
  // Initialize is not called again after the ground is added, so the new outline can only come
  // through this event.
  merge->OnCombine.Raise();
  EXPECT_EQ(layer->TriggerPolygons()->size(), 1u) << "the merge's news reaches the layer";
  EXPECT_THAT(Listed(), ElementsAre("Layer"));
}

// The outline is placed by the offset of the scene that its body lies in, which need not be the layer's.
TEST_F(TilemapLayers, AnOutlineIsPlacedByTheOffsetOfItsBodysScene) {
  // Made active first, so that the layer below is created in this scene and not in the one that
  // holds the merge.
  Scene::SetActive(Scene::Create("home"));
  const Ptr<Scene> elsewhere = Scene::Create("elsewhere");
  // Static, because the lambda below captures nothing and so can reach the handle only through a
  // variable that needs no capture.
  static int32_t s_Elsewhere = 0;
  s_Elsewhere = elsewhere->Handle();
  const auto offsets = std::exchange(Layer::SceneOffsetOf,
                                     [](int32_t handle) { return handle == s_Elsewhere ? Vec3{100, 0, 0} : Vec3{}; });
  // Restores the hook on every way out, including the early return of a failed ASSERT.
  const ScopeExit restore([&] { Layer::SceneOffsetOf = offsets; });

  const auto layer = SceneObject::Create("Layer")->AddComponent<TilemapColliderCombineForPolygonCollider2D>(
      [](TilemapColliderCombineForPolygonCollider2D& polygons) { polygons.triggerLayer = 1u << 8; });
  const Ptr<SceneObject> mergeObject = SceneObject::Create("Merge");
  mergeObject->MoveToScene(elsewhere);
  mergeObject->SetLayer(8);
  // Equals the offset of the merge's own scene, so the two cancel.
  mergeObject->GetTransform()->SetPosition({100, 0, 0});
  mergeObject->AddComponent<PhysicsBody>();
  mergeObject->AddComponent<CompositeCollider>();
  const Ptr<SceneObject> shape = SceneObject::Create("Shape", mergeObject);
  const auto square = shape->AddComponent<PolygonCollider>();
  square->SetPaths({{{-2, -2}, {2, -2}, {2, 2}, {-2, 2}}});
  square->SetUsedByComposite(true);
  const Ptr<FinishedMerge> merge = mergeObject->AddComponent<FinishedMerge>();
  StepFrames(1);

  // The merge is not under the layer and so is handed over directly; the outlines are there
  // afterwards without a call to Initialize.
  layer->SetCombine(merge);
  ASSERT_TRUE(layer->TriggerPolygons());
  ASSERT_EQ(layer->TriggerPolygons()->size(), 1u);
  // 100 less the offset of 100 leaves x at -2 and 2. With the home scene's offset of zero the
  // points would stay at 98 and 102.
  for (const Vec2 point : layer->TriggerPolygons()->front()) EXPECT_NEAR(std::abs(point.x), 2, 1e-3);
  DestroyNow(mergeObject);
}

// A body's own merge that is still loading holds the layer back while it sits on the body's layer; one on another layer
// merges something else and is not waited for.
TEST_F(TilemapLayers, TheLayerWaitsForABodysOwnMergeOnlyOnTheBodysLayer) {
  // 8 is the layer of the merge's body, 0 is another one.
  for (const int32_t mergeLayer : {8, 0}) {
    SCOPED_TRACE(mergeLayer);
    const Ptr<SceneObject> root = SceneObject::Create("Layer");
    const auto layer = root->AddComponent<TilemapColliderCombineForPolygonCollider2D>(
        [](TilemapColliderCombineForPolygonCollider2D& polygons) { polygons.triggerLayer = 1u << 8; });
    const Ptr<PendingMerge> merge = AddGroundWithLoadingMerge(root, mergeLayer);
    StepFrames(1);
    layer->Initialize();
    // On layer 8 the unfinished merge leaves the layer without outlines; on layer 0 they are built
    // at this first call.
    EXPECT_EQ(static_cast<bool>(layer->TriggerPolygons()), mergeLayer != 8);
    merge->over = true;
    layer->Initialize();
    ASSERT_TRUE(layer->TriggerPolygons());
    EXPECT_FALSE(layer->TriggerPolygons()->empty());
    // Clears the first round's layer, ground and merge away before the second round builds its
    // own.
    DestroyNow(root);
  }
}

// What the test above asks for by hand, the frames do: the layer builds a frame after it starts, and while the merge
// loads it looks again at each frame's end.
TEST_F(TilemapLayers, TheLayerBuildsOfItselfOnceTheMergeThatHeldItBackIsOver) {
  const Ptr<SceneObject> root = SceneObject::Create("Layer");
  const auto layer = root->AddComponent<TilemapColliderCombineForPolygonCollider2D>(
      [](TilemapColliderCombineForPolygonCollider2D& polygons) { polygons.triggerLayer = 1u << 8; });
  const Ptr<PendingMerge> merge = AddGroundWithLoadingMerge(root, 8);
  // More frames than the layer needs to build by itself, so that missing outlines are due to the
  // merge and not to stopping too early.
  StepFrames(3);
  EXPECT_FALSE(layer->TriggerPolygons()) << "held back by the merge";
  merge->over = true;
  // One frame is enough, because the waiting layer looks again at the end of each.
  StepFrames(1);
  ASSERT_TRUE(layer->TriggerPolygons());
  EXPECT_EQ(layer->TriggerPolygons()->size(), 1u) << "the ground's square, the body's merge being its own";
  EXPECT_THAT(Listed(), ElementsAre("Layer"));
}

// A marked object that has woken once no longer holds the layer back, even if it went to sleep before it started.
TEST_F(TilemapLayers, OnlyAMarkedObjectThatNeverWokeHoldsTheLayerBack) {
  const Ptr<SceneObject> root = SceneObject::Create("Layer");
  root->SetActive(false);
  const auto layer = root->AddComponent<TilemapColliderCombineForPolygonCollider2D>(
      [](TilemapColliderCombineForPolygonCollider2D& polygons) { polygons.triggerLayer = 1u << 8; });
  const Ptr<SceneObject> mergeObject = SceneObject::Create("Merge", root);
  // Its load stays unfinished to the end of the test, yet the layer builds in the last step, so
  // this merge is not what holds it back before.
  const Ptr<PendingMerge> merge = mergeObject->AddComponent<PendingMerge>();
  const Ptr<SceneObject> ground = SceneObject::Create("Ground", mergeObject);
  ground->SetLayer(8);
  ground->AddComponent<PhysicsBody>();
  ground->AddComponent<CompositeCollider>();
  const auto square = SceneObject::Create("Shape", ground)->AddComponent<PolygonCollider>();
  square->SetPaths({{{-2, -2}, {2, -2}, {2, 2}, {-2, 2}}});
  square->SetUsedByComposite(true);
  root->SetActive(true);

  const Ptr<SceneObject> unwoken = SceneObject::Create("Unwoken", root);
  unwoken->SetActive(false);
  unwoken->SetLayer(8);
  // This component is the mark. It is added while the object sleeps, so it never wakes, and the
  // object sits on layer 8, which the layer collects.
  unwoken->AddComponent<toolkit::EngineLifeStateUtility>();
  layer->SetCombine(merge);
  EXPECT_FALSE(layer->TriggerPolygons()) << "held back by one that never woke";

  // Must be gone at once: still there, it would go on holding the layer back and hide the effect
  // of the sleeper.
  DestroyNow(unwoken);
  const Ptr<SceneObject> sleeper = SceneObject::Create("Sleeper", root);
  sleeper->SetLayer(8);
  const auto life = sleeper->AddComponent<toolkit::EngineLifeStateUtility>();
  // Put to sleep before a frame has passed, so the component has woken but not started, the state
  // that the next line makes sure of.
  sleeper->SetActive(false);
  ASSERT_TRUE(life->IsAwake() && !life->IsStart());
  layer->Initialize();
  ASSERT_TRUE(layer->TriggerPolygons()) << "it has woken";
  EXPECT_EQ(layer->TriggerPolygons()->size(), 1u);
}

/// The layer's scene is the current one, and the test says when a change into it has happened.
class SceneChanges : public TilemapLayers {
 protected:
  // Swaps both hooks in while the members are built and keeps the old values for the destructor.
  SceneChanges()
      : m_Event(std::exchange(Layer::SceneChangeEvent, &m_Change)),
        m_Current(std::exchange(Layer::CurrentSceneOf, [] { return Scene::Active()->Handle(); })) {}
  // The hook is put back in the destructor's body, which runs before m_Change is destroyed, so the
  // static pointer does not outlive the event it points to.
  ~SceneChanges() override {
    Layer::SceneChangeEvent = m_Event;
    Layer::CurrentSceneOf = m_Current;
  }

  // Stays declared ahead of m_Event: members are built in this order, and the initialiser of
  // m_Event hands out the address of m_Change.
  Event<> m_Change;
  Event<>* m_Event;
  int32_t (*m_Current)();
};

TEST_F(SceneChanges, TheNavigationMeshWaitsForLoadsWaitingAndUnderWay) {
  const Ptr<NavigationSurface> surface = SceneObject::Create("Navigation")->AddComponent<NavigationSurface>();
  const Ptr<Layer> layer = Make("Layer");
  layer->Owner()->SetActive(true);

  const Ptr<SceneObject> waitingObject = SceneObject::Create("Waiting");
  waitingObject->SetActive(false);
  waitingObject->AddComponent<HeldLoad>();
  const Ptr<SceneObject> underWayObject = SceneObject::Create("UnderWay");
  // Stays asleep throughout, so this loader never joins the waiting set and counts only as a load
  // under way.
  underWayObject->SetActive(false);
  const Ptr<HeldLoad> underWay = underWayObject->AddComponent<HeldLoad>();

  waitingObject->SetActive(true);
  ASSERT_FALSE(toolkit::AssetLoadByInView::WaitLoadSet().Empty());
  // Raised just once. The request for a mesh has to outlast both waits below, as nothing asks for
  // it again.
  m_Change.Raise();
  StepFrames(3);
  EXPECT_FALSE(surface->IsBuilding()) << "a load waits";

  // Begun before the waiting one is withdrawn, so that there is no moment without a load in which
  // the mesh could be built.
  underWay->Begin();
  waitingObject->SetActive(false);
  ASSERT_TRUE(toolkit::AssetLoadByInView::WaitLoadSet().Empty());
  ASSERT_EQ(toolkit::AssetLoadByInView::LoadingCount(), 1);
  StepFrames(3);
  EXPECT_FALSE(surface->IsBuilding()) << "a load is under way";

  underWay->End();
  StepFrames(1);
  EXPECT_TRUE(Same(layer->GetNavigationSurface(), surface)) << "the scene's surface is found";
  // The build may still be running or already be done after one frame, so either state passes; the
  // last check steps on until there is data.
  EXPECT_TRUE(surface->IsBuilding() || surface->HasData()) << "no load left: the mesh is built";
  EXPECT_TRUE(surface->hideEditorLogs);
  EXPECT_TRUE(StepUntil([&] { return surface->HasData(); }));
  DestroyNow(waitingObject);
}

}  // namespace
}  // namespace project
