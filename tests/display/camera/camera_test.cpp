#include <random>

#include "display/camera/camera_brain.h"
#include "display/camera/confiner.h"
#include "display/common.h"
#include "display/physics/colliders.h"
#include "display/render/components/camera.h"
#include "display/render/screen.h"
#include "engine/assets/scenes.h"
#include "support/engine/engine_test.h"
#include "support/engine/temp_content.h"

namespace display {
namespace {

class CameraTest : public EngineTest {
 protected:
  CameraTest() {
    Screen::SetSize(800, 400);  // an aspect of 2
    const Ptr<SceneObject> main = SceneObject::Create("Main Camera");
    main->SetTag(std::string(Camera::kMainTag));
    camera = main->AddComponent<Camera>();
    brain = main->AddComponent<CameraBrain>();
  }
  ~CameraTest() override { Screen::SetSize(m_Screen.x, m_Screen.y); }

  Ptr<VirtualCamera> AddVirtualCamera(std::string name, int priority = 10) {
    const Ptr<VirtualCamera> virtualCamera = SceneObject::Create(std::move(name))->AddComponent<VirtualCamera>();
    virtualCamera->priority = priority;
    return virtualCamera;
  }

  Vec3 CameraPosition() const { return camera->GetTransform()->Position(); }

  Ptr<Camera> camera;
  Ptr<CameraBrain> brain;

 private:
  Vec2i m_Screen{RoundToInt32(Screen::Size().x), RoundToInt32(Screen::Size().y)};
};

TEST_F(CameraTest, TheBrainFollowsTheRunningVirtualCameraOfHighestPriorityTheLatestOnATie) {
  const Ptr<VirtualCamera> low = AddVirtualCamera("Low", 5);
  const Ptr<VirtualCamera> first = AddVirtualCamera("First");
  const Ptr<VirtualCamera> second = AddVirtualCamera("Second");
  low->GetTransform()->SetPosition({1, 0, -10});
  first->GetTransform()->SetPosition({2, 0, -10});
  second->GetTransform()->SetPosition({3, 0, -10});
  second->lens.orthographicSize = 3;

  const auto active = [&] { return brain->ActiveVirtualCamera() ? brain->ActiveVirtualCamera()->Owner()->Name() : ""; };
  EXPECT_EQ(active(), "Second");
  StepFrames(1);
  EXPECT_EQ(CameraPosition(), (Vec3{3, 0, -10}));
  EXPECT_EQ(camera->orthographicSize, 3);
  EXPECT_EQ(brain->CurrentCameraState().FinalPosition(), (Vec3{3, 0, -10}));

  first->SetEnabled(false);
  first->SetEnabled(true);
  EXPECT_EQ(active(), "First");
  low->priority = 20;
  EXPECT_EQ(active(), "Low");
  low->Owner()->SetActive(false);
  EXPECT_EQ(active(), "First");
  StepFrames(1);
  EXPECT_EQ(CameraPosition(), (Vec3{2, 0, -10}));
  EXPECT_EQ(camera->orthographicSize, 5);

  // Switched off, the brain leaves the camera where it is.
  brain->SetEnabled(false);
  first->GetTransform()->SetPosition({9, 9, -10});
  StepFrames(1);
  EXPECT_EQ(CameraPosition(), (Vec3{2, 0, -10}));
  brain->SetEnabled(true);
  StepFrames(1);
  EXPECT_EQ(CameraPosition(), (Vec3{9, 9, -10}));

  first->SetEnabled(false);
  second->SetEnabled(false);
  EXPECT_EQ(active(), "");
}

/// Moves its object in the late pass, as a player's late follow-up would.
class LateMover : public Component {
  REFLECTED(LateMover);

  void OnLateUpdate() override { GetTransform()->SetPosition(GetTransform()->Position() + Vec3{1, 0, 0}); }
};
DESCRIBE(LateMover, "Test");

TEST_F(CameraTest, ATransposerFollowsWithItsOffsetAndDamping) {
  const Ptr<SceneObject> player = SceneObject::Create("Player");
  const Ptr<VirtualCamera> virtualCamera = AddVirtualCamera("Follow");
  const Ptr<Transposer> body = virtualCamera->Owner()->AddComponent<Transposer>();
  body->followOffset = {0, 1, -10};
  body->damping = {0, 0, 0};
  virtualCamera->follow = player->GetTransform();

  // Moved in the late pass, and followed in the same frame.
  player->AddComponent<LateMover>();
  StepFrames(1);
  EXPECT_EQ(CameraPosition(), (Vec3{1, 1, -10}));
  EXPECT_EQ(virtualCamera->GetTransform()->Position(), (Vec3{1, 1, -10}));
  DestroyNow(player->FindComponent<LateMover>());

  // With damping, all but a hundredth of a jump is made up in the damping time; an update of no time jumps.
  body->damping = {1, 0.5f, 0};
  player->GetTransform()->SetPosition({11, 10, 0});
  StepSeconds(0.5);
  EXPECT_NEAR(CameraPosition().x, 11 - 10 * 0.1f, 1e-2f);
  EXPECT_NEAR(CameraPosition().y, 11 - 10 * 0.01f, 1e-2f);
  player->GetTransform()->SetPosition({30, 0, 0});
  virtualCamera->UpdateCameraState(brain->defaultWorldUp, 0);
  EXPECT_EQ(virtualCamera->State().rawPosition, (Vec3{30, 1, -10}));
  EXPECT_EQ(virtualCamera->State().referenceUp, (Vec3{0, 1, 0}));
  // No damping, whatever the sign of its zero, follows at once.
  body->damping = {-0.f, -0.f, -0.f};
  player->GetTransform()->SetPosition({5, 6, 7});
  StepFrames(1);
  EXPECT_EQ(CameraPosition(), (Vec3{5, 7, -3}));

  // Without a transposer, a follow target moves nothing.
  DestroyNow(body);
  virtualCamera->GetTransform()->SetPosition({0, 0, -10});
  StepFrames(1);
  EXPECT_EQ(CameraPosition(), (Vec3{0, 0, -10}));
}

// A damped camera that takes over again cuts to where it should be, and does not glide there from where it was left.
TEST_F(CameraTest, ACameraThatTakesOverAgainCutsToItsPlace) {
  const Ptr<SceneObject> player = SceneObject::Create("Player");
  const Ptr<VirtualCamera> follow = AddVirtualCamera("Follow");
  const Ptr<Transposer> body = follow->Owner()->AddComponent<Transposer>();
  body->followOffset = {0, 0, -10};
  body->damping = {1, 1, 0};
  follow->follow = player->GetTransform();
  StepFrames(1);
  EXPECT_EQ(CameraPosition(), (Vec3{0, 0, -10}));

  const Ptr<VirtualCamera> overview = AddVirtualCamera("Overview", 20);
  overview->GetTransform()->SetPosition({0, 50, -10});
  StepFrames(1);
  EXPECT_EQ(CameraPosition(), (Vec3{0, 50, -10}));
  player->GetTransform()->SetPosition({10, 0, 0});
  overview->SetEnabled(false);
  StepFrames(1);
  EXPECT_EQ(CameraPosition(), (Vec3{10, 0, -10}));
  player->GetTransform()->SetPosition({20, 0, 0});
  StepFrames(1);
  EXPECT_LT(CameraPosition().x, 19) << "and damps again from there";
}

// Hung under the camera that it leads, a virtual camera is not carried along when the camera moves to it: one that
// follows nothing holds the camera where it was put.
TEST_F(CameraTest, AVirtualCameraUnderItsCameraHoldsItWhereItWasPut) {
  const Ptr<SceneObject> player = SceneObject::Create("Player");
  const Ptr<VirtualCamera> virtualCamera = AddVirtualCamera("Follow");
  virtualCamera->Owner()->SetParent(camera->Owner());
  virtualCamera->Owner()->AddComponent<Transposer>()->followOffset = {0, 0, -10};
  virtualCamera->follow = player->GetTransform();
  player->GetTransform()->SetPosition({3, 1, 0});
  StepSeconds(1);
  EXPECT_EQ(CameraPosition(), (Vec3{3, 1, -10}));

  virtualCamera->follow = nullptr;
  virtualCamera->UpdateCameraState(brain->defaultWorldUp, 0);
  virtualCamera->ForceCameraPosition({40, 7, -10}, {});
  StepFrames(5);
  EXPECT_EQ(CameraPosition(), (Vec3{40, 7, -10}));
  EXPECT_EQ(virtualCamera->GetTransform()->Position(), (Vec3{40, 7, -10}));
}

// Hung anywhere else, even under a turned and scaled rig, it is not written at all: a round trip of its pose through
// the world would wear it down.
TEST_F(CameraTest, AVirtualCameraThatTheCameraDoesNotCarryKeepsItsPoseToTheBit) {
  const Ptr<SceneObject> rig = SceneObject::Create("Rig");
  rig->GetTransform()->SetLocalPosition({0.3f, 1.7f, 0});
  rig->GetTransform()->SetLocalAngles({0, 0, 33.3f});
  rig->GetTransform()->SetLocalScale({3, 0.7f, 1});
  const Ptr<Transform> led = SceneObject::Create("Lead", rig)->AddComponent<VirtualCamera>()->GetTransform();
  led->SetLocalPosition({0.1f, 0.7f, -3.3f});
  led->SetLocalAngles({0, 0, 0.2f});
  StepFrames(3);
  EXPECT_EQ(CameraPosition(), led->Position());
  const auto exactly = [](Vec3 v) { return std::array{v.x, v.y, v.z}; };  // a vector's == allows for rounding
  EXPECT_EQ(exactly(led->LocalPosition()), exactly({0.1f, 0.7f, -3.3f}));
  EXPECT_EQ(exactly(led->LocalAngles()), exactly({0, 0, 0.2f}));
}

TEST_F(CameraTest, AForcedPositionHoldsExactlyAndDampingGoesOnFromThere) {
  const Ptr<SceneObject> player = SceneObject::Create("Player");
  player->GetTransform()->SetPosition({4, 5, 0});
  const Ptr<VirtualCamera> virtualCamera = AddVirtualCamera("Follow");
  virtualCamera->Owner()->AddComponent<Transposer>()->followOffset = {0, 0, -10};
  virtualCamera->follow = player->GetTransform();
  virtualCamera->lookAt = player->GetTransform();
  StepSeconds(1);

  // The snap of a player that arrives: one update without time, then the forced position.
  player->GetTransform()->SetPosition({40, 50, 0});
  virtualCamera->UpdateCameraState(brain->defaultWorldUp, 0);
  const Vec3 snapped{40, 50, virtualCamera->State().rawPosition.z};
  virtualCamera->ForceCameraPosition(snapped, {});
  EXPECT_EQ(virtualCamera->State().rawPosition, snapped);
  StepFrames(1);
  EXPECT_EQ(CameraPosition(), snapped);
  EXPECT_EQ(camera->GetTransform()->Angles(), Vec3{});

  // Forced away from its target: it glides back from the forced place.
  virtualCamera->ForceCameraPosition({0, 50, -10}, {0, 0, 30});
  EXPECT_EQ(virtualCamera->GetTransform()->Position(), (Vec3{0, 50, -10}));
  EXPECT_EQ(virtualCamera->GetTransform()->Angles(), (Vec3{0, 0, 30}));
  StepFrames(1);
  EXPECT_GT(CameraPosition().x, 0);
  EXPECT_LT(CameraPosition().x, 10);
  EXPECT_EQ(camera->GetTransform()->Angles(), (Vec3{0, 0, 30}));
}

class ConfinerTest : public CameraTest {
 protected:
  ConfinerTest() {
    virtualCamera = AddVirtualCamera("Virtual");
    virtualCamera->lens.orthographicSize = 2;  // a view of 8 by 4
    confiner = virtualCamera->Owner()->AddComponent<Confiner2D>();
  }

  Ptr<PolygonCollider> Bounds(Contours paths) {
    const Ptr<PolygonCollider> shape = SceneObject::Create("CameraBounds")->AddComponent<PolygonCollider>();
    shape->SetPaths(std::move(paths));
    confiner->boundingShape = shape;
    confiner->InvalidateCache();
    return shape;
  }

  Vec3 ViewAt(Vec3 position) {
    virtualCamera->GetTransform()->SetPosition(position);
    StepFrames(1);
    return CameraPosition();
  }

  Ptr<VirtualCamera> virtualCamera;
  Ptr<Confiner2D> confiner;
};

TEST_F(ConfinerTest, TheViewStaysInsideTheShapeAndCentredWhereTheShapeIsSmaller) {
  const Contour rectangle{{-10, -5}, {10, -5}, {10, 5}, {-10, 5}};
  // An L: the wide bottom arm, and a tall arm on the left.
  const Contour ell{{0, 0}, {30, 0}, {30, 6}, {10, 6}, {10, 30}, {0, 30}};
  const Contour narrow{{-3, -20}, {3, -20}, {3, 20}, {-3, 20}};
  struct Case {
    std::string name;
    Contour shape;
    Vec3 from, to;
  };
  const std::vector<Case> cases = {
      {"inside", rectangle, {1, 1, -10}, {1, 1, -10}},
      {"past the right", rectangle, {50, 0, -10}, {6, 0, -10}},
      {"past a corner", rectangle, {-50, -50, -3}, {-6, -3, -3}},
      {"in the bottom arm", ell, {20, 3, -10}, {20, 3, -10}},
      {"past the inner corner", ell, {20, 20, -10}, {6, 20, -10}},
      {"up the tall arm", ell, {1, 25, -10}, {4, 25, -10}},
      {"narrower than the view", narrow, {10, 2, -10}, {0, 2, -10}},
      {"smaller every way", {{0, 0}, {4, 0}, {4, 2}, {0, 2}}, {10, 10, -10}, {2, 1, -10}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Bounds({test.shape});
    EXPECT_EQ(ViewAt(test.from), test.to);
    // Only the view moves: the virtual camera stays where it was put.
    EXPECT_EQ(virtualCamera->GetTransform()->Position(), test.from);
    EXPECT_EQ(virtualCamera->State().rawPosition, test.from);
    EXPECT_EQ(brain->CurrentCameraState().FinalPosition(), test.to);
  }
}

TEST_F(ConfinerTest, AForcedPositionInsideTheConfinerIsKeptAndOneOutsideIsConfined) {
  Bounds({{{-10, -5}, {10, -5}, {10, 5}, {-10, 5}}});
  const Ptr<SceneObject> player = SceneObject::Create("Player");
  virtualCamera->Owner()->AddComponent<Transposer>();
  virtualCamera->follow = player->GetTransform();

  for (const Vec3 place : {Vec3{3, -2, 0}, Vec3{40, 0, 0}}) {
    player->GetTransform()->SetPosition(place);
    virtualCamera->UpdateCameraState(brain->defaultWorldUp, 0);
    virtualCamera->ForceCameraPosition(place + Vec3{0, 0, virtualCamera->State().rawPosition.z}, {});
    StepFrames(1);
    EXPECT_EQ(virtualCamera->GetTransform()->Position(), (place + Vec3{0, 0, -10}));
    EXPECT_EQ(CameraPosition(), (Vec3{std::min(place.x, 6.f), place.y, -10}));
  }
}

TEST_F(ConfinerTest, TheShapeIsReadAgainOnlyOnceItsCacheIsInvalidated) {
  const Ptr<BoxCollider> box = SceneObject::Create("Box")->AddComponent<BoxCollider>();
  box->SetSize({20, 10});
  confiner->boundingShape = box;
  EXPECT_EQ(ViewAt({50, 0, -10}), (Vec3{6, 0, -10}));
  box->SetSize({40, 10});
  EXPECT_EQ(ViewAt({50, 0, -10}), (Vec3{6, 0, -10}));
  confiner->InvalidateCache();
  EXPECT_EQ(ViewAt({50, 0, -10}), (Vec3{16, 0, -10}));

  // A larger lens is a larger view, kept inside as well.
  virtualCamera->lens.orthographicSize = 4;
  EXPECT_EQ(ViewAt({50, 0, -10}), (Vec3{12, 0, -10}));
  EXPECT_EQ(camera->orthographicSize, 4);

  // Without a shape, or switched off, nothing is confined.
  confiner->SetEnabled(false);
  EXPECT_EQ(ViewAt({50, 0, -10}), (Vec3{50, 0, -10}));
  confiner->SetEnabled(true);
  confiner->boundingShape = nullptr;
  EXPECT_EQ(ViewAt({50, 0, -10}), (Vec3{50, 0, -10}));
}

TEST_F(CameraTest, AConfinedFollowCameraComesFromASceneFile) {
  const TempContent content;
  content.Write("bay.scene", R"({"objects": {
    "Player": {"position": [30, 1]},
    "Follow Camera": {"components": {
      "VirtualCamera": {"priority": 12, "follow": "/Player", "lookAt": "/Player", "lens": {"orthographicSize": 2}},
      "Transposer": {"followOffset": [0, 0, -10], "damping": [0, 0, 0]},
      "Confiner2D": {"boundingShape": "/CameraBounds"}}},
    "CameraBounds": {"components": {"PolygonCollider": {"paths": [[[-20, -10], [20, -10], [20, 10], [-20, 10]]]}}}}})");
  Scenes::Load("bay");
  StepFrames(1);
  EXPECT_EQ(brain->ActiveVirtualCamera()->priority, 12);
  EXPECT_EQ(CameraPosition(), (Vec3{16, 1, -10}));
  EXPECT_EQ(camera->orthographicSize, 2);
}

bool InsideByBruteForce(const Contour& ring, Vec2 point) {
  bool inside = false;
  for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const Vec2 a = ring[i], b = ring[j];
    if ((a.y > point.y) != (b.y > point.y) && point.x < a.x + (point.y - a.y) / (b.y - a.y) * (b.x - a.x))
      inside = !inside;
  }
  return inside;
}

float DistanceToOutline(const Contour& ring, Vec2 point) {
  float best = std::numeric_limits<float>::infinity();
  for (size_t i = 0; i < ring.size(); ++i) {
    const Vec2 a = ring[i], b = ring[(i + 1) % ring.size()];
    const float t = Clamp01(Dot(point - a, b - a) / (b - a).LengthSquared());
    best = std::min(best, (a + (b - a) * t - point).Length());
  }
  return best;
}

// The grid that makes large shapes cheap must agree with a plain walk over every edge, inside and out.
TEST_F(ConfinerTest, ALargeShapeConfinesAsAPlainWalkOverItsEdgesWould) {
  Contour star;
  for (int i = 0; i < 2'000; ++i) {
    const float angle = 2 * std::numbers::pi_v<float> * i / 2'000;
    const float radius = 20 + 6 * std::sin(angle * 7) + (i % 2) * 0.5f;
    star.push_back({radius * std::cos(angle), radius * std::sin(angle)});
  }
  Bounds({star});
  std::mt19937 random(7);
  std::uniform_real_distribution<float> coordinate(-30, 30);
  constexpr Vec2 kTinyView{1e-4f, 1e-4f};  // so that the sharp corners lose next to nothing
  int inside = 0;
  for (int i = 0; i < 2'000; ++i) {
    const Vec2 point{coordinate(random), coordinate(random)};
    const Vec2 confined = confiner->Confine({point.x, point.y, 0}, kTinyView).XY();
    if (InsideByBruteForce(star, point) && DistanceToOutline(star, point) > 1e-2f) {
      ++inside;
      EXPECT_EQ(confined, point);
    } else if (DistanceToOutline(star, point) > 1e-2f) {
      EXPECT_NEAR((confined - point).Length(), DistanceToOutline(star, point), 1e-2f) << point.x << ", " << point.y;
    }
  }
  EXPECT_GT(inside, 500);
}

// The finer a shape, the more cells its grid has along each side: from one to dozens, each read to its last row.
TEST_F(ConfinerTest, ShapesOfEveryFinenessConfineAsTheirOutlinesSay) {
  constexpr Vec2 kTinyView{1e-4f, 1e-4f};
  constexpr Vec2 kOutside{30, 5};
  for (int corners = 3; corners <= 400; ++corners) {
    Contour ring;
    for (int i = 0; i < corners; ++i) {
      const float angle = 2 * std::numbers::pi_v<float> * i / corners;
      ring.push_back({10 * std::cos(angle), 10 * std::sin(angle)});
    }
    Bounds({ring});
    EXPECT_EQ(confiner->Confine({1, 2, 0}, kTinyView).XY(), (Vec2{1, 2})) << corners << " corners";
    const Vec2 confined = confiner->Confine({kOutside.x, kOutside.y, 0}, kTinyView).XY();
    EXPECT_NEAR((confined - kOutside).Length(), DistanceToOutline(ring, kOutside), 1e-2f) << corners << " corners";
  }
}

// A staircase's treads lie along the grid's rows; a view level with one, farther along, is inside and stays put.
TEST_F(ConfinerTest, AViewLevelWithAStepsTreadFartherAlongStaysWhereItIs) {
  constexpr int kSteps = 60;
  Contour stairs{{0, 0}, {kSteps, 0}};
  for (int k = kSteps; k >= 1; --k) {
    stairs.push_back({static_cast<float>(k), static_cast<float>(k)});
    stairs.push_back({static_cast<float>(k - 1), static_cast<float>(k)});
  }
  Bounds({stairs});
  constexpr Vec2 kTinyView{1e-4f, 1e-4f};
  int checked = 0;
  for (int k = 1; k < kSteps - 1; ++k) {
    // Straight above a tread, the view comes down onto it: the height of the tread as the confiner reads it.
    const float tread = confiner->Confine({k - 0.5f, k + 0.3f, 0}, kTinyView).y;
    ASSERT_NEAR(tread, k, 1e-3f);
    for (float x = k + 0.5f; x < kSteps - 0.5f; x += 0.37f, ++checked) {
      EXPECT_EQ(confiner->Confine({x, tread, 0}, kTinyView).XY(), (Vec2{x, tread})) << "step " << k << " at " << x;
    }
  }
  EXPECT_GT(checked, 1'000);
}

// Detail no deeper than a thousandth of the view is left out, a dent of just that depth too; the view is grown by as
// much instead.
TEST_F(ConfinerTest, ADentAsDeepAsTheDetailLeftOutIsLeftOut) {
  Contour dented{{0, 0}};
  for (float x = 1'000; x < 10'000; x += 1'000) dented.push_back({x, x == 5'000 ? 1.f : 0.f});
  for (const Vec2 corner : {Vec2{10'000, 0}, Vec2{10'000, 4'000}, Vec2{0, 4'000}}) dented.push_back(corner);
  Bounds({dented});
  constexpr Vec2 kHalfView{1'000, 500};  // the detail left out: 1
  EXPECT_NEAR(confiner->Confine({5'000, 0, 0}, kHalfView).y, 501, 0.01);
}

// A view taller than the shape is centred on its middle height. The detail left out grows it only across: grown up and
// down too, it would be held that much off a level edge at that height.
TEST_F(ConfinerTest, AViewTallerThanTheShapeIsNotGrownUpOrDown) {
  Contour ell{{0, 0}};
  for (float x = 1'000; x <= 10'000; x += 1'000) ell.push_back({x, 0});
  for (const Vec2 corner : {Vec2{10'000, 2'000}, Vec2{3'000, 2'000}, Vec2{3'000, 4'000}, Vec2{0, 4'000}})
    ell.push_back(corner);
  Bounds({ell});
  constexpr Vec2 kHalfView{1'000, 3'000};  // the detail left out: 1
  EXPECT_NEAR(confiner->Confine({8'000, 3'500, 0}, kHalfView).y, 2'000, 0.01);
}

// A smooth shape of many points is read with less detail; the view must still stay wholly inside it.
TEST_F(ConfinerTest, AViewConfinedByAFineShapeStaysWhollyInsideIt) {
  Contour ring;
  for (int i = 0; i < 5'000; ++i) {
    const float angle = 2 * std::numbers::pi_v<float> * i / 5'000;
    const float radius = 25 + 2 * std::sin(angle * 12);
    ring.push_back({radius * std::cos(angle), radius * std::sin(angle)});
  }
  Bounds({ring});
  std::mt19937 random(11);
  std::uniform_real_distribution<float> coordinate(-40, 40);
  constexpr Vec2 kHalfView{6, 3};
  for (int i = 0; i < 300; ++i) {
    const Vec2 point{coordinate(random), coordinate(random)};
    const Vec2 confined = confiner->Confine({point.x, point.y, 0}, kHalfView).XY();
    for (int step = 0; step < 40; ++step) {
      const float t = step / 10.f;
      const Vec2 offset = step < 10   ? Vec2{-1 + 2 * t, -1}
                          : step < 20 ? Vec2{1, -1 + 2 * (t - 1)}
                          : step < 30 ? Vec2{1 - 2 * (t - 2), 1}
                                      : Vec2{-1, 1 - 2 * (t - 3)};
      const Vec2 edge = confined + offset * kHalfView;
      ASSERT_TRUE(InsideByBruteForce(ring, edge)) << point.x << ", " << point.y;
    }
    if (InsideByBruteForce(ring, point) && DistanceToOutline(ring, point) > 7) EXPECT_EQ(confined, point);
  }
}

}  // namespace
}  // namespace display
