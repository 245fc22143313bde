#include "fight_scene/component/barrier_prober_2d.h"
#include "fight_scene/common.h"

#include "display/physics/colliders.h"
#include "display/physics/physics.h"
#include "display/physics/physics_body.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "support/engine/engine_test.h"

namespace fight_scene::component {
namespace {

Ptr<SceneObject> Wall(std::string name, Vec2 at, Vec2 size) {
  auto wall = SceneObject::Create(std::move(name))->AddComponent<BoxCollider>();
  wall->SetSize(size);
  wall->GetTransform()->SetLocalPosition({at.x, at.y, 0});
  wall->Owner()->AddComponent<PhysicsBody>()->SetType(BodyType::Static);
  return wall->Owner();
}

// A ball of radius 0.5 at the origin carries the prober.
class BarrierProber2DTest : public EngineTest {
 protected:
  void MakeProbe() {
    auto probe = SceneObject::Create("probe");
    probe->AddComponent<CircleCollider>()->SetRadius(0.5f);
    body = probe->AddComponent<PhysicsBody>();
    prober = probe->AddComponent<BarrierProber2D>();
    StepFrames();
  }
  /// One physics step, the normal named after it (its wall in `barrier`), then a frame.
  std::optional<Vec2> Probe(Ptr<Collider>& barrier) {
    Physics::Step(0.02f);
    const std::optional<Vec2> normal = prober->GetNormal(barrier);
    StepFrames();
    return normal;
  }
  std::optional<Vec2> ProbeAt(Vec2 at) {
    body->Owner()->GetTransform()->SetPosition({at.x, at.y, 0});
    Ptr<Collider> barrier;
    return Probe(barrier);
  }

  Ptr<PhysicsBody> body;
  Ptr<BarrierProber2D> prober;
};

// Its collider meets walls as a solid one, whatever it was authored as.
TEST_F(BarrierProber2DTest, ItsColliderIsMadeSolidOnItsFirstFrame) {
  auto probe = SceneObject::Create("probe");
  const Ptr<CircleCollider> collider = probe->AddComponent<CircleCollider>();
  collider->SetTrigger(true);
  collider->SetUsedByEffector(true);
  probe->AddComponent<PhysicsBody>();
  probe->AddComponent<BarrierProber2D>();
  StepFrames();
  EXPECT_FALSE(collider->IsTrigger());
  EXPECT_FALSE(collider->UsedByEffector());
}

// Pressed into a corner, the normal turns from one wall to the other a frame at a time, so that a walk slides out.
TEST_F(BarrierProber2DTest, InACornerTheNormalTurnsThroughItsWalls) {
  Wall("right", {0.55f, 0}, {0.2f, 4});
  Wall("top", {0, 0.55f}, {4, 0.2f});
  MakeProbe();
  std::vector<Vec2> normals;
  for (int frame = 0; frame < 3; ++frame) {
    body->SetVelocity({1, 1});
    Ptr<Collider> barrier;
    if (const std::optional<Vec2> normal = Probe(barrier)) normals.push_back(*normal);
  }
  ASSERT_EQ(normals.size(), 3u);
  EXPECT_NE(normals[0], normals[1]);
  EXPECT_EQ(normals[0], normals[2]);
}

// Pressed into a dead end, it turns through every wall of it, one a frame, before it names the first again.
TEST_F(BarrierProber2DTest, InADeadEndTheNormalTurnsThroughEachOfItsWalls) {
  Wall("right", {0.55f, 0}, {0.2f, 4});
  Wall("top", {0, 0.55f}, {4, 0.2f});
  Wall("left", {-0.55f, 0}, {0.2f, 4});
  MakeProbe();
  std::vector<Vec2> normals;
  for (int frame = 0; frame < 4; ++frame) {
    body->SetVelocity({0, 1});
    Ptr<Collider> barrier;
    if (const std::optional<Vec2> normal = Probe(barrier)) normals.push_back(*normal);
  }
  ASSERT_EQ(normals.size(), 4u);
  EXPECT_TRUE(normals[0] != normals[1] && normals[1] != normals[2] && normals[2] != normals[0]);
  EXPECT_EQ(normals[3], normals[0]);
}

// Back in a corner after a frame in the open, the prober names one of the corner's walls, the one it met before too.
TEST_F(BarrierProber2DTest, BackInACornerAfterAFrameInTheOpenTheNormalIsAWalls) {
  Wall("right", {0.55f, 0}, {0.2f, 4});
  MakeProbe();
  EXPECT_TRUE(ProbeAt({}));
  EXPECT_FALSE(ProbeAt({-5, 0}));
  Wall("top", {0, 0.55f}, {4, 0.2f});
  EXPECT_TRUE(ProbeAt({}));
}

// When the walls about it change from one frame to the next, the prober holds to the wall it named, if it still meets
// it: the normal and the wall it belongs to.
TEST_F(BarrierProber2DTest, AmongChangedWallsTheNormalStaysOnTheWallItNamed) {
  std::map<std::string, Ptr<SceneObject>> walls = {{"right", Wall("right", {0.55f, 0}, {0.2f, 4})},
                                                   {"top", Wall("top", {0, 0.55f}, {4, 0.2f})}};
  MakeProbe();
  Ptr<Collider> first;
  const std::optional<Vec2> named = Probe(first);
  ASSERT_TRUE(named && first);
  const std::string kept = first->Owner()->Name();
  DestroyNow(walls[kept == "right" ? "top" : "right"]);
  if (kept == "right") {
    Wall("bottom", {0, -0.55f}, {4, 0.2f});
  } else {
    Wall("left", {-0.55f, 0}, {0.2f, 4});
  }
  Ptr<Collider> second;
  const std::optional<Vec2> normal = Probe(second);
  ASSERT_TRUE(normal);
  EXPECT_EQ(*normal, *named);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->Owner()->Name(), kept);
}

// Normals count as one only while they differ by less than 1e-5. A floor's corner moved by that much exactly, under a
// body pressed against it and a wall, is a change: the prober does not turn to the wall as it would among unchanged
// contacts.
TEST_F(BarrierProber2DTest, AContactWhoseNormalMovedByTheToleranceItselfHasChanged) {
  // A floor whose top right corner is at (0, 0.25), so that the corner's normal is exact: straight up while the
  // probe's centre is above the corner, and (1e-5, 1) with the centre 2.5e-6 to its right and 0.25 above it.
  auto floor = SceneObject::Create("floor")->AddComponent<BoxCollider>();
  floor->SetSize({2, 0.5f});
  floor->SetOffset({-1, 0});
  floor->Owner()->AddComponent<PhysicsBody>()->SetType(BodyType::Static);
  Wall("right", {0.4f, 1}, {0.2f, 2});
  MakeProbe();
  const std::optional<Vec2> first = ProbeAt({0, 0.5f});
  ASSERT_TRUE(first);
  const std::optional<Vec2> moved = ProbeAt({2.5e-6f, 0.5f});
  ASSERT_TRUE(moved);
  EXPECT_NEAR(moved->x, first->x, 2e-5f);
  EXPECT_NEAR(moved->y, first->y, 2e-5f);
}

}  // namespace
}  // namespace fight_scene::component
