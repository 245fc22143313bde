/*
 * Checks the ground band built for overlooks and the tags that mark colliders for interaction.
 * GroundForOverlook turns an outline into a thin band, builds a ground object from it and keeps
 * the authored collider disabled while it is itself enabled. InteractionTag lists enabled tags
 * that have a collider and makes that collider a trigger. No frame is stepped here, so these
 * effects must be in place as soon as a component is added or switched.
 */
#include "project/fight/sprite/interaction_tag.h"
#include "project/common.h"

#include "display/physics/colliders.h"
#include "display/physics/composite_collider.h"
#include "engine/scene/scene_object.h"
#include "support/engine/engine_test.h"

namespace project {
namespace {

class OverlookTest : public EngineTest {};

TEST_F(OverlookTest, ASquareGetsABandOfTenPointsOnItsInside) {
  const auto band = GroundForOverlook::PolygonBorder({{0, 0}, {2, 0}, {2, 2}, {0, 2}}, 0.01f);
  // Four corners give 2 * (4 + 1) points: the outline closed by its repeated first point (0 to 4),
  // then the inset ring closed the same way (5 to 9).
  ASSERT_EQ(band.size(), 10u);
  EXPECT_EQ(band[4], (Vec2{0, 0}));
  // The inset runs along the corner's diagonal, so a width of 0.01 moves each axis by about
  // 0.00707.
  const float step = 0.01f / std::sqrt(2.0f);
  EXPECT_NEAR(band[5].x, step, 1e-6);
  EXPECT_NEAR(band[5].y, step, 1e-6);
  EXPECT_NEAR(band[7].x, 2 - step, 1e-6);
  EXPECT_NEAR(band[7].y, 2 - step, 1e-6);
  EXPECT_EQ(band[9], band[5]);
}

TEST_F(OverlookTest, RepeatedAndStraightPointsAreDropped) {
  const auto band = GroundForOverlook::PolygonBorder({{0, 0}, {1, 0}, {2, 0}, {2, 0}, {2, 2}, {0, 2}}, 0.01f);
  // (1, 0) lies on a straight edge and (2, 0) comes twice, so six points fall to four corners.
  EXPECT_EQ(band.size(), 10u);
}

TEST_F(OverlookTest, AConcaveFirstCornerPutsTheBandOutside) {
  // An L whose first point is the inner corner: the band lies on the polygon's outer side there.
  const auto band = GroundForOverlook::PolygonBorder({{1, 1}, {1, 2}, {0, 2}, {0, 0}, {2, 0}, {2, 1}}, 0.01f);
  // Six corners give 2 * (6 + 1) points, and index 7 is the offset copy of the first corner.
  ASSERT_EQ(band.size(), 14u);
  EXPECT_GT(band[7].x, 1);
  EXPECT_GT(band[7].y, 1);
}

TEST_F(OverlookTest, TheGroundIsBuiltOnceAndTheAuthoredCollidersStepAside) {
  auto object = SceneObject::Create("floor");
  auto authored = object->AddComponent<PolygonCollider>();
  authored->SetPaths({{{0, 0}, {2, 0}, {2, 2}, {0, 2}}});
  auto ground = object->AddComponent<GroundForOverlook>();
  Ptr<SceneObject> built = ground->Ground();
  ASSERT_TRUE(built);
  EXPECT_EQ(built->Name(), "Ground");
  EXPECT_FALSE(authored->Enabled());
  EXPECT_EQ(built->FindComponent<PolygonCollider>()->GetPaths().size(), 1u);
  ground->SetEnabled(false);
  EXPECT_TRUE(authored->Enabled());
  EXPECT_FALSE(built->ActiveSelf());
  ground->SetEnabled(true);
  EXPECT_TRUE(Same(ground->Ground(), built));
}

TEST_F(OverlookTest, TagsRegisterWithTheirColliderAndBecomeTriggers) {
  auto box = SceneObject::Create("box");
  auto boxCollider = box->AddComponent<BoxCollider>();
  boxCollider->SetUsedByComposite(true);
  auto boxTag = box->AddComponent<InteractionTag>();
  auto circle = SceneObject::Create("circle");
  auto circleCollider = circle->AddComponent<CircleCollider>();
  circle->AddComponent<InteractionTag>();
  // Without a collider a tag is never listed, so disabling it later must leave the count alone.
  auto bare = SceneObject::Create("bare")->AddComponent<InteractionTag>();
  EXPECT_EQ(InteractionTag::All().size(), 2u);
  EXPECT_TRUE(boxCollider->IsTrigger());
  EXPECT_FALSE(boxCollider->UsedByComposite());
  EXPECT_TRUE(circleCollider->IsTrigger());
  boxTag->SetEnabled(false);
  EXPECT_EQ(InteractionTag::All().size(), 1u);
  bare->SetEnabled(false);
  EXPECT_EQ(InteractionTag::All().size(), 1u);
}

}  // namespace
}  // namespace project
