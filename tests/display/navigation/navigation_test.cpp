/*
 * Builds navigation meshes from small scenes of box colliders and checks the paths that an agent
 * finds on them. Most tests lay a ground and an obstacle, call Build to step frames until the mesh
 * is there, and then ask RouteAcross or Plan for the way. The fixture's surface and agent are
 * shared by these helpers, so a test that replaces either must assign the member before it calls
 * them. A change to the scene or to the surface's settings shows only after another Build, while
 * moving or disabling the surface takes effect without one.
 */
#include "display/common.h"

#include <thread>
#include "display/navigation/navigation_agent.h"

#include "display/navigation/navigation_collector.h"
#include "display/navigation/navigation_modifier.h"
#include "display/navigation/navigation_surface.h"
#include "display/physics/colliders.h"
#include "display/physics/composite_collider.h"
#include "engine/assets/template.h"
#include "engine/frame/application.h"
#include "engine/frame/waiting.h"
#include "engine/scene/scene.h"
#include "support/engine/engine_test.h"
#include "support/engine/temp_content.h"

namespace display {
namespace {

using testing::IsEmpty;

/// Lays the cells it is given as ground, the way a tilemap does.
class CellProvider : public Component, public NavigationSourceProvider {
  REFLECTED(CellProvider);

 public:
  std::vector<Rect> cells;

 private:
  // Each cell becomes an outline of its own, anticlockwise from its lower left corner and mapped
  // through `space`. Cells that overlap are handed over as they are, so joining them is left to
  // the build.
  void CollectNavigationAreas(const Affine& space, Contours& areas) const override {
    for (const Rect& cell : cells) {
      areas.push_back(Mapped({{cell.Min(), {cell.Max().x, cell.y}, cell.Max(), {cell.x, cell.Max().y}}}, space)[0]);
    }
  }
};
DESCRIBE(CellProvider, "Tests");

/// Keeps the bounds that the build starts from, whatever the sources cover.
class VolumeCollector : public NavigationCollector {
  REFLECTED(VolumeCollector);

  // With an empty body, the bounds already in the state stand, and sources outside them add no
  // mesh.
  void CalculateWorldBounds(Ptr<NavigationSurface>, const std::vector<NavigationSource>&,
                            NavigationBuildState&) override {}
};
DESCRIBE(VolumeCollector, "Tests");

enum class Route { Straight, Around, None };

// Gives each test one surface and one agent in the scene, and fails a test that leaves an error in
// the log. A test that provokes an error has to clear the log itself.
class NavigationTest : public EngineTest {
 protected:
  ~NavigationTest() override {
    // The filter is static and would otherwise go on deciding which modifiers count in the tests
    // after this one.
    NavigationModifier::SetFilter({});
    EXPECT_THAT(log.Errors(), IsEmpty());
  }

  // Makes a collider that covers `area`, given in the parent's space: the object goes to the
  // area's centre and the collider takes its size. {-2, -2, 4, 4} becomes a box of 4 by 4 at (0,
  // 0).
  static Ptr<BoxCollider> Box(std::string name, Rect area, Ptr<SceneObject> parent = nullptr) {
    const auto box = SceneObject::Create(std::move(name), parent)->AddComponent<BoxCollider>();
    box->GetTransform()->SetLocalPosition(ToVec3(area.Center()));
    box->SetSize(area.Size());
    return box;
  }

  // Turns an object into an obstacle. Both fields are needed: the area counts only when it
  // overrides, and area 1 is the one that these tests use for ground that can't be walked.
  static Ptr<NavigationModifier> Block(Ptr<SceneObject> object) {
    const auto modifier = object->AddComponent<NavigationModifier>();
    modifier->overrideArea = true;
    modifier->area = 1;
    return modifier;
  }

  // Steps frames until the build is done, because its result is handed back in a frame. A failed
  // ASSERT leaves only this helper, so the calling test runs on.
  static void Build(Ptr<NavigationSurface> surface) {
    const Ref<Operation> build = surface->BuildAsync();
    ASSERT_TRUE(StepUntil([&] { return build->IsDone(); }));
    ASSERT_FALSE(build->Failed()) << build->ErrorText();
  }

  /// The corners from `from` to `to`, or none when the agent is off the mesh or finds no path.
  std::vector<Vec3> Plan(Vec3 from, Vec3 to) const {
    // Asking for a plan moves the agent: it is warped to `from` first, as a path starts where the
    // agent stands. A partial path has corners too, so a test that cares has to look at the status
    // itself.
    NavigationPath path;
    if (!agent->Warp(from) || !agent->CalculatePath(to, path)) return {};
    return path.Corners();
  }

  /// Whether the corners from (-8, 0) to (8, 0) go straight, around the middle, or nowhere.
  Route RouteAcross(Vec3 offset = {}) const {
    const std::vector<Vec3> corners = Plan(Vec3{-8, 0, 0} + offset, Vec3{8, 0, 0} + offset);
    if (corners.empty()) return Route::None;
    // The ends must match exactly, so both points have to lie on the mesh itself; a point that was
    // pulled onto its edge would fail here.
    EXPECT_EQ(corners.front(), Vec3(-8, 0, 0) + offset);
    EXPECT_EQ(corners.back(), Vec3(8, 0, 0) + offset);
    // A straight way has just its two ends as corners; each bend adds one.
    return corners.size() == 2 ? Route::Straight : Route::Around;
  }

  Ptr<NavigationSurface> surface = SceneObject::Create("Surface")->AddComponent<NavigationSurface>();
  Ptr<NavigationAgent> agent = SceneObject::Create("Walker")->AddComponent<NavigationAgent>();
};

/// The distance from `point` to the segment from `a` to `b`.
float DistanceToSegment(Vec2 point, Vec2 a, Vec2 b) {
  const Vec2 along = b - a;
  // The projection onto the line is clamped to 0..1 so that the nearest point stays within the
  // segment. For the point (0, 2) and a segment from (-2, 2.5) to (2, 2.5), t is 8 / 16 = 0.5, the
  // nearest point is (0, 2.5) and the distance 0.5. The ends must differ, since their squared
  // distance is the divisor.
  const float t = Clamp01(Dot(point - a, along) / along.LengthSquared());
  return Distance(point, a + along * t);
}

TEST_F(NavigationTest, PathGoesAroundABuildingAndKeepsTheAgentsRadiusFromIt) {
  const TempContent content;
  content.Write("village.template", R"({"components": {
      "NavigationSurface": {"collectObjects": "Children", "agentRadius": 0.5}}, "children": {
      "Ground": {"components": {"BoxCollider": {"size": [20, 10]}}},
      "Inn": {"components": {"BoxCollider": {"size": [4, 4]},
                             "NavigationModifier": {"overrideArea": true, "area": 1}}}}})");
  // The template brings a surface of its own, so the fixture's goes and the member is pointed at
  // the new one.
  DestroyNow(surface->Owner());
  surface = Assets::Require<Template>("village")->Instantiate()->FindComponent<NavigationSurface>();
  Build(surface);
  ASSERT_TRUE(surface->HasData());

  const std::vector<Vec3> corners = Plan({-8, 0.5f, 0}, {8, 0.5f, 0});
  ASSERT_GE(corners.size(), 3u);
  EXPECT_EQ(corners.front(), Vec3(-8, 0.5f, 0));
  EXPECT_EQ(corners.back(), Vec3(8, 0.5f, 0));
  for (size_t i = 0; i + 1 < corners.size(); ++i) {
    const Vec2 a = corners[i].XY(), b = corners[i + 1].XY();
    // Any point of the building's face is at least about the radius away from the way.
    for (const Vec2 face : {Vec2{-2, -2}, Vec2{2, -2}, Vec2{2, 2}, Vec2{-2, 2}, Vec2{0, 2}, Vec2{0, -2}}) {
      // The limit is 0.15 under the radius of 0.5, which leaves room for a mesh that only comes
      // close to a round corner.
      EXPECT_GT(DistanceToSegment(face, a, b), 0.35f) << Format("from {0} to {1} by {2}", a, b, face);
    }
  }
  // The building's inside is no ground; a target on it is reached as near as the mesh comes.
  EXPECT_FALSE(agent->Warp({0, 0, 0}));
  NavigationPath path;
  ASSERT_TRUE(agent->Warp({-8, 0, 0}));
  // The target is first moved to the nearest place on the mesh, so the path counts as complete
  // although it ends short of what was asked. The building's top face is at y = 2 and the radius
  // adds 0.5, hence 2.5.
  ASSERT_TRUE(agent->CalculatePath({0, 1.5f, 0}, path));
  EXPECT_EQ(path.Status(), PathStatus::Complete);
  EXPECT_NEAR(path.Corners().back().y, 2.5f, 0.2f);

  // An agent of no width passes close by the face in a straight line.
  EXPECT_GE(Plan({-8, 2.2f, 0}, {8, 2.2f, 0}).size(), 3u);
  // At y = 2.2 the line runs 0.2 above the face: too near for a radius of 0.5, free for a radius
  // of 0. The new radius needs a new build, since it is worked into the mesh.
  surface->agentRadius = 0;
  Build(surface);
  EXPECT_EQ(Plan({-8, 2.2f, 0}, {8, 2.2f, 0}).size(), 2u);
}

TEST_F(NavigationTest, ABuildingsRoundedEdgeWidensWhatThePathKeepsClearOf) {
  const TempContent content;
  // The ground is 12 high so that a way past the wider obstacle remains: the mesh reaches up to y
  // = 5.5, while box, rim and radius take the space up to 3.5.
  content.Write("village.template", R"({"components": {
      "NavigationSurface": {"collectObjects": "Children", "agentRadius": 0.5}}, "children": {
      "Ground": {"components": {"BoxCollider": {"size": [20, 12]}}},
      "Inn": {"components": {"BoxCollider": {"size": [4, 4], "edgeRadius": 1},
                             "NavigationModifier": {"overrideArea": true, "area": 1}}}}})");
  DestroyNow(surface->Owner());
  surface = Assets::Require<Template>("village")->Instantiate()->FindComponent<NavigationSurface>();
  Build(surface);
  ASSERT_TRUE(surface->HasData());

  const std::vector<Vec3> corners = Plan({-8, 0.5f, 0}, {8, 0.5f, 0});
  ASSERT_GE(corners.size(), 3u);
  for (size_t i = 0; i + 1 < corners.size(); ++i) {
    const Vec2 a = corners[i].XY(), b = corners[i + 1].XY();
    // The rim of 1 adds to the agent's radius all round the box, corners included.
    for (const Vec2 face : {Vec2{-2, -2}, Vec2{2, -2}, Vec2{2, 2}, Vec2{-2, 2}, Vec2{0, 2}, Vec2{0, -2}}) {
      // The rim of 1 and the radius of 0.5 make 1.5, less the same 0.15 of leeway.
      EXPECT_GT(DistanceToSegment(face, a, b), 1.35f) << Format("from {0} to {1} by {2}", a, b, face);
    }
  }
  // A target inside the rim is reached only as near as the rim and the agent's radius let it.
  NavigationPath path;
  ASSERT_TRUE(agent->Warp({-8, 0, 0}));
  ASSERT_TRUE(agent->CalculatePath({0, 2.5f, 0}, path));
  // The top face at 2, the rim of 1 and the radius of 0.5 add up to 3.5.
  EXPECT_NEAR(path.Corners().back().y, 3.5f, 0.2f);
}

// Each case changes a fresh ground and building before the build and names the route that must
// come out. The building stands in the middle of the way, so Straight means that it was taken as
// ground or left out, and Around that it blocked.
TEST_F(NavigationTest, ModifiersAndTheFilterDecideWhatABuildingIs) {
  struct Case {
    const char* name;
    std::function<void(NavigationSurface& surface, SceneObject& ground, SceneObject& building)> setUp;
    Route route;
  };
  const std::vector<Case> cases = {
      {"without a modifier, it is ground of the default area", [](auto&, auto&, auto&) {}, Route::Straight},
      {"a modifier that overrides its area blocks", [](auto&, auto&, auto& building) { Block(&building); },
       Route::Around},
      {"an area that does not override is not used",
       [](auto&, auto&, auto& building) { building.template AddComponent<NavigationModifier>()->area = 1; },
       Route::Straight},
      {"a modifier on a parent counts for its children",
       [](auto&, auto&, auto& building) {
         const auto parent = SceneObject::Create("Block");
         Block(parent);
         building.SetParent(parent);
       },
       Route::Around},
      {"the nearest modifier wins",
       [](auto&, auto&, auto& building) {
         const auto parent = SceneObject::Create("Block");
         Block(parent);
         building.SetParent(parent);
         // This modifier keeps its default area, which is walkable, and so overrides the blocking
         // one on the parent.
         building.template AddComponent<NavigationModifier>()->overrideArea = true;
       },
       Route::Straight},
      {"a disabled modifier does not count", [](auto&, auto&, auto& building) { Block(&building)->SetEnabled(false); },
       Route::Straight},
      {"one that the filter refuses does not count",
       [](auto&, auto&, auto& building) {
         Block(&building);
         NavigationModifier::SetFilter([](const Component&) { return false; });
       },
       Route::Straight},
      {"one that the filter accepts counts",
       [](auto&, auto&, auto& building) {
         Block(&building);
         NavigationModifier::SetFilter(
             [](const Component& modifier) { return modifier.Owner()->Name() == "Building"; });
       },
       Route::Around},
      {"a building left out of the build is no obstacle",
       [](auto&, auto&, auto& building) { Block(&building)->ignoreFromBuild = true; }, Route::Straight},
      {"with a default area of 1, only what is told to be ground is",
       [](auto& surface, auto& ground, auto&) {
         surface.defaultArea = 1;
         // With everything blocked by default, the ground needs a modifier that overrides with the
         // walkable area; the building has none and stays an obstacle.
         ground.template AddComponent<NavigationModifier>()->overrideArea = true;
       },
       Route::Around},
      {"ground left out of the build leaves nothing",
       [](auto&, auto& ground, auto&) { ground.template AddComponent<NavigationModifier>()->ignoreFromBuild = true; },
       Route::None},
      {"a trigger is neither ground nor obstacle",
       [](auto&, auto& ground, auto& building) {
         // Both colliders become triggers, since the ground has to go as well for the route to be
         // None.
         building.template FindComponent<BoxCollider>()->SetTrigger(true);
         ground.template FindComponent<BoxCollider>()->SetTrigger(true);
       },
       Route::None},
      {"a trigger told to block blocks",
       [](auto&, auto&, auto& building) {
         // Without a modifier a trigger is passed over; one with an overriding area is taken in
         // like a solid collider.
         building.template FindComponent<BoxCollider>()->SetTrigger(true);
         Block(&building);
       },
       Route::Around},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    const auto ground = Box("Ground", {-10, -5, 20, 10});
    const auto building = Box("Building", {-2, -2, 4, 4});
    each.setUp(*surface, *ground->Owner(), *building->Owner());
    Build(surface);
    EXPECT_EQ(RouteAcross(), each.route);

    // The filter and the default area outlive a case, so both go back to their defaults before the
    // next one.
    NavigationModifier::SetFilter({});
    surface->defaultArea = 0;
    // Some cases put the building under a parent; destroying the root takes that parent and its
    // modifier along. Without a parent, the root is the building itself.
    DestroyNow(building->Owner()->Root());
    DestroyNow(ground->Owner());
  }
}

TEST_F(NavigationTest, EachSceneCountsOnlyTheModifiersThatTheFilterLetsIn) {
  // Two scenes side by side, each with its own surface and a building; only the modifiers of the current one count.
  const Ptr<Scene> current = surface->GetScene();
  const auto home = SceneObject::Create("Home");
  const Ptr<Scene> other = Scene::Create("other");
  const auto otherRoot = SceneObject::Create("Other");
  otherRoot->MoveToScene(other);
  // The distance of 100 keeps the two meshes out of each other's reach, so each agent finds only
  // the one beside it.
  otherRoot->GetTransform()->SetPosition({100, 0, 0});
  const auto otherSurface = SceneObject::Create("Surface", otherRoot)->AddComponent<NavigationSurface>();
  const auto otherAgent = SceneObject::Create("Walker", otherRoot)->AddComponent<NavigationAgent>();
  for (const Ptr<SceneObject> root : {home, otherRoot}) {
    Box("Ground", {-10, -5, 20, 10}, root);
    Block(Box("Building", {-2, -2, 4, 4}, root)->Owner());
  }
  // The filter compares scenes, so the building in the other scene loses its modifier and turns
  // into plain ground.
  NavigationModifier::SetFilter([current](const Component& modifier) { return Same(modifier.GetScene(), current); });
  Build(surface);
  Build(otherSurface);
  EXPECT_EQ(RouteAcross(), Route::Around);

  NavigationPath path;
  ASSERT_TRUE(otherAgent->Warp({92, 0, 0}));
  ASSERT_TRUE(otherAgent->CalculatePath({108, 0, 0}, path));
  // The way from 92 to 108 leads right through the building at 98 to 102; two corners mean that it
  // did not block.
  EXPECT_EQ(path.CornerCount(), 2);
  EXPECT_EQ(NavigationSurface::ActiveSurfaces().size(), 2u);
}

TEST_F(NavigationTest, ARequestDuringABuildGivesOneMoreBuildFromWhatIsThereWhenTheFirstEnds) {
  Box("Ground", {-10, -5, 20, 10});
  const Ref<Operation> first = surface->BuildAsync();
  // The first build has already collected its sources, so this building can only show up in the
  // next one.
  Block(Box("Building", {-2, -2, 4, 4})->Owner());
  const Ref<Operation> second = surface->BuildAsync();
  EXPECT_FALSE(Same(first, second));
  // A further request while one is already waiting joins it and gets the same operation back, so
  // requests don't pile up.
  EXPECT_TRUE(Same(surface->UpdateAsync(), second));
  EXPECT_FALSE(surface->HasData());
  EXPECT_FALSE(agent->Warp({-8, 0, 0}));

  ASSERT_TRUE(StepUntil([&] { return first->IsDone(); }));
  // The second build starts only when the first one ends, and collects its sources then. Until it
  // is done, the agent walks on the first mesh.
  EXPECT_FALSE(second->IsDone());
  EXPECT_TRUE(surface->IsBuilding());
  EXPECT_EQ(RouteAcross(), Route::Straight) << "the first build saw no building";

  ASSERT_TRUE(StepUntil([&] { return second->IsDone(); }));
  EXPECT_FALSE(second->Failed());
  EXPECT_FALSE(surface->IsBuilding());
  EXPECT_EQ(RouteAcross(), Route::Around);
  StepFrames(3);
  EXPECT_FALSE(surface->IsBuilding()) << "no queue of builds";
}

TEST_F(NavigationTest, ABuildThatCannotEndFailsAndSaysWhy) {
  Box("Ground", {-10, -5, 20, 10});
  surface->agentRadius = -1;
  // A negative radius is refused within the call, so the operation has failed before any frame is
  // stepped. The log names the surface's object.
  const Ref<Operation> refused = surface->BuildAsync();
  EXPECT_TRUE(refused->Failed());
  EXPECT_THAT(refused->ErrorText(), testing::HasSubstr("agent radius"));
  EXPECT_THAT(log.Errors(), testing::ElementsAre(testing::HasSubstr("Surface")));
  // The error was expected; left in the log, it would fail the fixture's check at the end.
  log.Clear();

  surface->agentRadius = 0.5f;
  const Ref<Operation> orphaned = surface->BuildAsync();
  // Destroying the surface settles the operation at once. The frames after it give a result that
  // still comes from the worker the chance to arrive with no surface to take it.
  DestroyNow(surface->Owner());
  EXPECT_TRUE(orphaned->Failed());
  StepFrames(3);

  // A build that the worker has finished, whose surface goes before the frame hands it back.
  surface = SceneObject::Create("Surface")->AddComponent<NavigationSurface>();
  const Ref<Operation> finishedAlone = surface->BuildAsync();
  // No frame is stepped during the sleep, so a build that the worker finishes meanwhile stays
  // waiting to be handed back.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  DestroyNow(surface->Owner());
  StepFrames(3);
  EXPECT_TRUE(finishedAlone->Failed());
}

// Shutting down stops the worker and settles its builds at once: no frame is coming to hand them back.
TEST_F(NavigationTest, ShutdownLeavesNoBuildWaiting) {
  Box("Ground", {-10, -5, 20, 10});
  surface->BuildAsync();
  Application::Shutdown();
  EXPECT_THAT(Waiting::List(), testing::Not(testing::Contains(testing::HasSubstr("navigation mesh"))));

  // The worker takes builds again for whatever runs on in the process.
  surface = SceneObject::Create("Surface")->AddComponent<NavigationSurface>();
  agent = SceneObject::Create("Walker")->AddComponent<NavigationAgent>();
  Box("Ground", {-10, -5, 20, 10});
  Build(surface);
  EXPECT_EQ(RouteAcross(), Route::Straight);
}

TEST_F(NavigationTest, AMovedSurfaceTakesItsMeshAlong) {
  const auto island = SceneObject::Create("Island");
  // The surface, its ground and the building all hang under the island, so one move of the island
  // carries them together.
  surface->Owner()->SetParent(island);
  Box("Ground", {-10, -5, 20, 10}, island);
  Block(Box("Building", {-2, -2, 4, 4}, island)->Owner());
  Build(surface);
  const std::vector<Vec3> before = Plan({-8, 0, 0}, {8, 0, 0});
  ASSERT_GE(before.size(), 3u);

  const Vec3 slot{100, 50, 0};
  island->GetTransform()->SetPosition(slot);
  // The mesh has left its former place, so a warp there finds nothing within reach.
  EXPECT_FALSE(agent->Warp({-8, 0, 0}));
  const std::vector<Vec3> after = Plan(Vec3{-8, 0, 0} + slot, Vec3{8, 0, 0} + slot);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i], before[i] + slot);
  // The move alone started no build: the mesh that was there went along with its surface.
  EXPECT_FALSE(surface->IsBuilding());
}

// Near is the surface's child and Far is not, and the way needs both. The first two cases have a
// volume from -5 to 5 that plays no part: All still reaches from -8 to 8. A volume 12 wide ends at
// x = 2, short of the target, and one 10 wide ends at x = 0, where Far only touches it.
TEST_F(NavigationTest, TheModeDecidesWhichObjectsASurfaceCollects) {
  struct Case {
    const char* name;
    CollectObjects mode;
    Rect volume;
    bool reaches;
  };
  const Case cases[] = {
      {"All takes the whole scene", CollectObjects::All, {-5, -5, 10, 10}, true},
      {"Children takes only the surface's own", CollectObjects::Children, {-5, -5, 10, 10}, false},
      {"Volume takes what overlaps its volume", CollectObjects::Volume, {-10, -5, 20, 10}, true},
      {"Volume builds inside its volume only", CollectObjects::Volume, {-10, -5, 12, 10}, false},
      {"Volume leaves out what only touches it", CollectObjects::Volume, {-10, -5, 10, 10}, false},
  };
  Box("Near", {-10, -5, 10, 10}, surface->Owner());
  Box("Far", {0, -5, 10, 10});
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    surface->collectObjects = each.mode;
    surface->center = each.volume.Center();
    surface->size = each.volume.Size();
    Build(surface);
    EXPECT_EQ(RouteAcross() == Route::Straight, each.reaches);
  }
}

// Two grounds side by side, each its own surface's: between them both meshes are within a warp's reach, and the nearer
// one is taken, whichever surface came first.
TEST_F(NavigationTest, AWarpBetweenTwoSurfacesTakesTheNearerMesh) {
  surface->collectObjects = CollectObjects::Children;
  Box("West", {-10, -5, 10, 10}, surface->Owner());
  const auto east = SceneObject::Create("East")->AddComponent<NavigationSurface>();
  east->collectObjects = CollectObjects::Children;
  Box("Ground", {0, -5, 10, 10}, east->Owner());
  Build(surface);
  Build(east);
  // The radius pulls each mesh back by 0.5 from the seam at x = 0. From -0.2 the western edge is
  // 0.3 away and the eastern 0.7; from 0.2 it is the other way round.
  for (const float x : {-0.2f, 0.2f}) {
    ASSERT_TRUE(agent->Warp({x, 0, 0}));
    EXPECT_NEAR(agent->NextPosition().x, x < 0 ? -0.5f : 0.5f, 0.05f) << x;
  }
}

TEST_F(NavigationTest, ACollectorDecidesTheBoundsOfABuild) {
  Box("Ground", {-10, -5, 20, 10});
  Build(surface);
  EXPECT_TRUE(agent->Warp({-8, 0, 0})) << "by default, the bounds are those of the sources";

  surface->Owner()->AddComponent<VolumeCollector>();
  // The collector added above leaves the surface's own volume as the bounds. With a size of 10 it
  // reaches from -5 to 5, so -8 is outside and -4 inside.
  surface->size = {10, 10};
  Build(surface);
  EXPECT_FALSE(agent->Warp({-8, 0, 0}));
  EXPECT_TRUE(agent->Warp({-4, 0, 0}));
}

// Cells far from the surface's origin bound the build alone: an empty start does not stretch it back to the origin.
TEST_F(NavigationTest, GroundThatOnlyAProviderLaysBoundsTheBuildByItsCells) {
  // The cells cover x from 20 to 30 and y from 18 to 24 together, which gives the rectangle of 10
  // by 6 at (20, 18).
  SceneObject::Create("Cells")->AddComponent<CellProvider>()->cells = {{20, 20, 10, 4}, {26, 18, 2, 2}};
  std::vector<NavigationSource> sources;
  // The two default steps are called directly, without a build, so that the bounds can be read
  // from the state.
  NavigationCollector::CollectDefault(surface, sources);
  NavigationBuildState state;
  NavigationCollector::CalculateDefault(surface, sources, state);
  EXPECT_EQ(state.worldBounds.XY(), Rect(20, 18, 10, 6));
}

TEST_F(NavigationTest, ProvidersLayGroundCellByCellAndOverlapsAddUp) {
  const auto cells = SceneObject::Create("Cells")->AddComponent<CellProvider>();
  cells->GetTransform()->SetPosition({-10, -5, 0});
  // A row of cells, a gap, and cells that overlap across the rest.
  for (int x = 0; x < 8; ++x) cells->cells.push_back({static_cast<float>(x), 3, 1, 4});
  cells->cells.push_back({8, 3, 7, 4});
  // This cell and the one before it share the stretch from 12 to 15, which must count as ground
  // and not cancel out.
  cells->cells.push_back({12, 3, 8, 4});
  Build(surface);
  EXPECT_EQ(RouteAcross(), Route::Straight);

  // Without a cell, the way is cut: the path goes as far as it can.
  cells->cells.erase(cells->cells.begin() + 5);
  Build(surface);
  NavigationPath path;
  ASSERT_TRUE(agent->Warp({-8, 0, 0}));
  ASSERT_TRUE(agent->CalculatePath({8, 0, 0}, path));
  // The target does lie on a mesh, only not on a connected one, so the request succeeds with a
  // partial path.
  EXPECT_EQ(path.Status(), PathStatus::Partial);
  EXPECT_NEAR(path.Corners().back().x, -5.5f, 0.2f);
}

TEST_F(NavigationTest, ACompositeStandsForTheCollidersThatItMerges) {
  // Two halves of the ground, merged into one outline.
  const auto merged = SceneObject::Create("Merged");
  merged->AddComponent<PhysicsBody>()->SetType(BodyType::Static);
  const auto composite = merged->AddComponent<CompositeCollider>();
  // The halves overlap from -0.5 to 0.5, so the merged outline has no seam in the middle.
  for (const Rect half : {Rect{-10, -5, 10.5f, 10}, Rect{-0.5f, -5, 10.5f, 10}}) {
    Box("Half", half, merged)->SetUsedByComposite(true);
  }
  Build(surface);
  EXPECT_EQ(RouteAcross(), Route::Straight);

  // A composite that is a trigger is no ground, and its halves don't step in for it.
  composite->SetTrigger(true);
  Build(surface);
  EXPECT_EQ(RouteAcross(), Route::None) << "the halves count only through their composite";

  composite->SetEnabled(false);
  Build(surface);
  EXPECT_EQ(RouteAcross(), Route::Straight) << "without it, each half counts on its own";
}

TEST_F(NavigationTest, APathOfManyCornersFillsWhatBufferItIsGiven) {
  // A winding way: walls from alternate sides.
  surface->agentRadius = 0.25f;
  Box("Ground", {-10, -10, 20, 20});
  // Each wall is 17 long on a ground of 20, which leaves an opening 3 wide, at the right for even
  // walls and at the left for odd ones. The last wall ends at y = 8.5, just below the target at 9.
  for (int wall = 0; wall < 6; ++wall) {
    const float y = -7.5f + static_cast<float>(wall) * 3;
    Block(Box("Wall", {wall % 2 == 0 ? -10.f : -7.f, y, 17, 1})->Owner());
  }
  Build(surface);
  NavigationPath path;
  ASSERT_TRUE(agent->Warp({0, -9, 0}));
  ASSERT_TRUE(agent->CalculatePath({0, 9, 0}, path));
  ASSERT_GT(path.CornerCount(), 8);

  std::vector<Vec3> buffer(8);
  // A buffer that is too short gets the first corners, and the count returned is what was written,
  // not what the path has.
  EXPECT_EQ(path.CopyCorners(buffer), 8);
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), path.Corners().begin()));
  buffer.resize(64);
  EXPECT_EQ(path.CopyCorners(buffer), path.CornerCount());
  EXPECT_EQ(buffer.front(), agent->NextPosition());
}

TEST_F(NavigationTest, AnAgentWarpsOntoTheMeshAndMovesItsTransformOnlyWhenAllowed) {
  Box("Ground", {-10, -5, 20, 10});
  // The place is on the ground but 0.3 above the mesh, which ends at 4.5 because of the radius.
  agent->GetTransform()->SetPosition({3, 4.8f, 0});
  EXPECT_FALSE(agent->IsOnMesh());
  Build(surface);
  EXPECT_TRUE(agent->IsOnMesh()) << "never warped, it takes the mesh nearest to its transform";
  EXPECT_NEAR(agent->NextPosition().y, 4.5f, 0.15f);
  // The transform goes to a place of its own, so that the check after the next warp can tell that
  // it was left alone.
  agent->GetTransform()->SetPosition({3, 3, 0});

  agent->updatePosition = false;
  ASSERT_TRUE(agent->Warp({-9.9f, 0, 1}));
  EXPECT_NEAR(agent->NextPosition().x, -9.5f, 0.15f) << "the mesh keeps the radius from its edge";
  // A warp corrects the position in the plane only; the depth asked for is kept.
  EXPECT_EQ(agent->NextPosition().z, 1);
  EXPECT_TRUE(agent->IsOnMesh());
  EXPECT_EQ(agent->GetTransform()->Position(), Vec3(3, 3, 0));

  agent->updatePosition = true;
  ASSERT_TRUE(agent->Warp({-9.9f, 0, 0}));
  EXPECT_EQ(agent->GetTransform()->Position(), agent->NextPosition());

  EXPECT_FALSE(agent->Warp({-20, 0, 0}));
  EXPECT_FALSE(agent->IsOnMesh());
  // A failed warp still moves the agent to the place asked for, off the mesh. It does not fall
  // back to where it stood, so the path request that follows fails and leaves the path empty.
  EXPECT_EQ(agent->NextPosition(), Vec3(-20, 0, 0));
  NavigationPath path;
  EXPECT_FALSE(agent->CalculatePath({0, 0, 0}, path));
  EXPECT_EQ(path.Status(), PathStatus::Invalid);
  EXPECT_EQ(path.CornerCount(), 0);

  surface->SetEnabled(false);
  EXPECT_FALSE(agent->Warp({0, 0, 0})) << "a disabled surface's mesh is not asked";
}

}  // namespace
}  // namespace display
