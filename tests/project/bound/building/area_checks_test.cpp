/*
 * Checks two boolean providers about polygon areas: one tells whether an area holds a sprite, the
 * other whether an area can be placed in a tagged zone without touching its walls. Tests build
 * colliders with Area and Square, move their transforms, step frames and read the provider again.
 * Stepping matters, because a provider follows a moved area only as frames pass. Both compute anew
 * only when the watched area has moved by more than a small tolerance, so several tests choose
 * positions just around an edge to show whether a computation took place.
 */
#include "display/physics/colliders.h"
#include "project/bound/shell/shell_fixture.h"
#include "project/common.h"
#include "project/fight/sprite/interaction_tag.h"

namespace project {
namespace {

// The path is in the object's own coordinates. Objects start at the origin, so the numbers are
// also world coordinates until the object or its parent is moved or placed elsewhere.
Ptr<PolygonCollider> Area(std::string_view name, std::vector<Vec2> path, Ptr<SceneObject> parent = nullptr) {
  const Ptr<SceneObject> object = SceneObject::Create(std::string(name), parent);
  const Ptr<PolygonCollider> collider = object->AddComponent<PolygonCollider>();
  collider->SetPaths({Contour(path.begin(), path.end())});
  return collider;
}

// The point given is the lowest corner, and the corners run counterclockwise: Square(1, 1, 2)
// gives (1, 1), (3, 1), (3, 3), (1, 3).
std::vector<Vec2> Square(float x, float y, float side) {
  return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
}

using AreaChecks = ShellSpriteTest;

TEST_F(AreaChecks, ASpriteIsInTheAreaByItsPositionOrItsSizeCollider) {
  const Ptr<PolygonCollider> area = Area("Area", Square(0, 0, 4));
  enum class Size { None, Circle, Polygon, Box };
  struct Case {
    const char* what;
    Vec3 position;
    Size size;
    float extent;  // the circle's radius, the polygon's or the box's side
    bool inside;
  };
  // The area spans 0 to 4 both ways. The circle at (2, -1) of radius 1.5 reaches up to y = 0.5 and
  // so crosses the bottom edge, but the nearest corners are about 2.24 away, hence false. The
  // circle of radius 10 holds the corners. The polygon at (3, 3) has its first corner inside. The
  // box stands at (0, 0), a corner of the area, which would count by position alone; false shows
  // that an unmeasured collider does not fall back to the position.
  const Case cases[] = {
      {"a position inside", {2, 2, 0}, Size::None, 0, true},
      {"a position on the edge", {4, 2, 0}, Size::None, 0, true},
      {"a position outside", {6, 2, 0}, Size::None, 0, false},
      {"a large circle around the area", {2, 2, 0}, Size::Circle, 10, true},
      {"a circle that crosses an edge but holds no vertex", {2, -1, 0}, Size::Circle, 1.5f, false},
      {"a polygon with one corner in the area", {3, 3, 0}, Size::Polygon, 2, true},
      {"a polygon beside the area", {6, 0, 0}, Size::Polygon, 2, false},
      {"a box over the area measures nothing", {0, 0, 0}, Size::Box, 10, false},
  };
  for (const Case& each : cases) {
    const Ptr<SpriteAlive> sprite = AddSprite(1, each.position);
    const Ptr<SceneObject> owner = sprite->Owner();
    if (each.size == Size::Circle) {
      const Ptr<CircleCollider> circle = owner->AddComponent<CircleCollider>();
      circle->SetRadius(each.extent);
      sprite->SetSize(circle);
    } else if (each.size == Size::Polygon) {
      // The square starts at the sprite's own origin, so the sprite's position becomes its lowest
      // corner in the world, unlike the circle, which is centred there.
      const std::vector<Vec2> square = Square(0, 0, each.extent);
      const Ptr<PolygonCollider> polygon = owner->AddComponent<PolygonCollider>();
      polygon->SetPaths({Contour(square.begin(), square.end())});
      sprite->SetSize(polygon);
    } else if (each.size == Size::Box) {
      const Ptr<BoxCollider> box = owner->AddComponent<BoxCollider>();
      box->SetSize({each.extent, each.extent});
      sprite->SetSize(box);
    }
    Step();
    const Ptr<DataProvider> check =
        AddBound("Project.Tarnwick.DataProvider.DPAreaCheckForContainSprite", {{"polygonCollider", area}});
    EXPECT_EQ(Shown<Boolean>(check), each.inside) << each.what;
    // The provider is given no particular sprite, so one left over from an earlier case could
    // answer for the next.
    DestroyNow(owner);
    DestroyNow(check->Owner());
  }
  // Three vertices make an area; two do not.
  AddSprite(2, {0.5f, 0.5f, 0});
  Step();
  // The sprite at (0.5, 0.5) is inside, since 0.5 + 0.5 is less than the 4 of the slanted edge.
  const Ptr<PolygonCollider> triangle = Area("Triangle", {{0, 0}, {4, 0}, {0, 4}});
  EXPECT_TRUE(Shown<Boolean>(
      AddBound("Project.Tarnwick.DataProvider.DPAreaCheckForContainSprite", {{"polygonCollider", triangle}})));
  // The sprite lies exactly halfway along this segment, so the false comes from the vertex count
  // and not from the sprite being elsewhere.
  const Ptr<PolygonCollider> line = Area("Line", {{0, 0}, {1, 1}});
  EXPECT_FALSE(Shown<Boolean>(
      AddBound("Project.Tarnwick.DataProvider.DPAreaCheckForContainSprite", {{"polygonCollider", line}})));
  const Ptr<DataProvider> unset = AddBound("Project.Tarnwick.DataProvider.DPAreaCheckForContainSprite");
  EXPECT_FALSE(Shown<Boolean>(unset)) << "no area holds nothing";
  Step(2);
  EXPECT_FALSE(Shown<Boolean>(unset)) << "frame after frame";
}

// An area that moves and keeps its answer assigns nothing: each assignment, even of the same value, is announced.
TEST_F(AreaChecks, AnAreaThatMovesAndKeepsItsAnswerAssignsNothing) {
  const Ptr<PolygonCollider> area = Area("Area", Square(0, 0, 4));
  AddSprite(1, {2, 2, 0});
  Step();
  const Ptr<DataProvider> check =
      AddBound("Project.Tarnwick.DataProvider.DPAreaCheckForContainSprite", {{"polygonCollider", area}});
  ASSERT_TRUE(Shown<Boolean>(check));
  int assigned = 0;
  // The event is shared by all Boolean objects, so the handler counts only assignments to the
  // object this provider shows.
  const Subscription sets = Boolean::OnSetEvent.Subscribe(
      [&](Ptr<ObjectOf<bool>> target, bool, bool) { assigned += Same(target, check->Value()); });
  // The area now spans 0.5 to 4.5 across and still holds the sprite at x = 2.
  area->GetTransform()->SetPosition({0.5f, 0, 0});
  Step(2);
  EXPECT_TRUE(Shown<Boolean>(check));
  EXPECT_EQ(assigned, 0);
  // From x = 10 on, the area has left the sprite behind. Two frames pass, yet the change must be
  // assigned just once.
  area->GetTransform()->SetPosition({10, 0, 0});
  Step(2);
  EXPECT_FALSE(Shown<Boolean>(check));
  EXPECT_EQ(assigned, 1);
}

// A move within the engine's tolerance for equal positions is no move: the answer stays as it was computed.
TEST_F(AreaChecks, AnAreaThatMovesLessThanTheToleranceIsNotComputedAgain) {
  const Ptr<PolygonCollider> area = Area("Area", Square(0, 0, 4));
  // Exactly on the right edge, so even the smallest move to the left would turn a fresh
  // computation to false.
  AddSprite(1, {4, 2, 0});
  Step();
  const Ptr<DataProvider> check =
      AddBound("Project.Tarnwick.DataProvider.DPAreaCheckForContainSprite", {{"polygonCollider", area}});
  ASSERT_TRUE(Shown<Boolean>(check)) << "on the edge";
  Step(2);  // the first frame's check notes where the area stands
  // The edge is now at 3.999999 and the sprite strictly outside; the answer stays true only
  // because nothing is computed.
  area->GetTransform()->SetPosition({-0.000001f, 0, 0});
  Step(2);
  EXPECT_TRUE(Shown<Boolean>(check));
  // Twenty times the earlier shift and beyond the tolerance, so the provider computes again and
  // finds the sprite outside.
  area->GetTransform()->SetPosition({-0.00002f, 0, 0});
  Step(2);
  EXPECT_FALSE(Shown<Boolean>(check));
}

TEST_F(AreaChecks, AnAreaIsPlacedInsideAZoneAndClearOfItsWalls) {
  const Ptr<PolygonCollider> zone = Area("Zone", Square(0, 0, 10));
  zone->Owner()->AddComponent<InteractionTag>()->SetTag(5);
  // What makes this a wall is its place under the zone together with a tag of its own. It covers 6
  // to 8 both ways.
  const Ptr<PolygonCollider> wall = Area("Wall", Square(6, 6, 2), zone->Owner());
  wall->Owner()->AddComponent<InteractionTag>()->SetTag(5);
  const Ptr<PolygonCollider> source = Area("Source", Square(1, 1, 2));
  Step();
  const Ptr<DataProvider> placed = AddBound("Project.Tarnwick.DataProvider.DPAreaCheckForInteractionTag",
                                            {{"sourceCollider", source}, {"interactionTagId", int64_t{5}}});
  EXPECT_TRUE(Shown<Boolean>(placed));
  // The source's path starts at (1, 1), so this shift puts it at 6 to 8, exactly over the wall.
  source->GetTransform()->SetPosition({5, 5, 0});  // now it overlaps the wall
  Step();
  EXPECT_FALSE(Shown<Boolean>(placed));
  source->GetTransform()->SetPosition({20, 0, 0});  // outside the zone
  Step();
  EXPECT_FALSE(Shown<Boolean>(placed));
  source->GetTransform()->SetPosition({0, 0, 0});
  Step();
  EXPECT_TRUE(Shown<Boolean>(placed));
  source->GetTransform()->SetPosition({0.000001f, 0, 0});  // too little to look again
  // The wall now covers 0 to 2 and overlaps the source at 1 to 3. The answer still stays true,
  // because a move of the wall alone does not make the provider look again.
  wall->GetTransform()->SetPosition({-6, -6, 0});
  Step();
  EXPECT_TRUE(Shown<Boolean>(placed));

  // A wall wholly inside the area, or the area wholly inside a wall, is as much in the way.
  wall->GetTransform()->SetPosition({0, 0, 0});
  // The wall is back at 6 to 8. The wide area spans 5 to 9, so none of its corners is in the wall;
  // the small one spans 6.5 to 7.5, so none of the wall's corners is in it. Corners have to be
  // tested both ways to catch the two.
  const Ptr<PolygonCollider> wide = Area("Wide", Square(5, 5, 4));
  const Ptr<PolygonCollider> small = Area("Small", Square(6.5f, 6.5f, 1));
  Step();
  for (const auto& [area, what] : {std::pair{wide, "around the wall"}, {small, "inside the wall"}}) {
    EXPECT_FALSE(Shown<Boolean>(AddBound("Project.Tarnwick.DataProvider.DPAreaCheckForInteractionTag",
                                         {{"sourceCollider", area}, {"interactionTagId", int64_t{5}}})))
        << what;
  }
}

// A point on an edge is inside: an area flush against a wall touches it, on whichever side.
TEST_F(AreaChecks, AnAreaFlushAgainstAWallIsNotClearOfIt) {
  const Ptr<PolygonCollider> zone = Area("Zone", Square(0, 0, 10));
  zone->Owner()->AddComponent<InteractionTag>()->SetTag(5);
  Area("Wall", Square(6, 2, 2), zone->Owner())->Owner()->AddComponent<InteractionTag>()->SetTag(5);
  const Ptr<PolygonCollider> source = Area("Source", Square(0, 0, 2));
  // The source covers 1 to 3 across, leaving a gap to the wall that begins at x = 6.
  source->GetTransform()->SetPosition({1, 2, 0});
  Step();
  const Ptr<DataProvider> placed = AddBound("Project.Tarnwick.DataProvider.DPAreaCheckForInteractionTag",
                                            {{"sourceCollider", source}, {"interactionTagId", int64_t{5}}});
  ASSERT_TRUE(Shown<Boolean>(placed));
  // With a side of 2 the source touches the wall, which covers 6 to 8 by 2 to 4, on its left,
  // right, bottom and top in turn.
  for (const Vec3 flush : {Vec3{4, 2, 0}, Vec3{8, 2, 0}, Vec3{6, 0, 0}, Vec3{6, 4, 0}}) {
    source->GetTransform()->SetPosition(flush);
    Step();
    EXPECT_FALSE(Shown<Boolean>(placed)) << flush.x << " " << flush.y;
  }
}

// A zone counts only for its own tag, and only an area of four vertices or more is ever placed in one.
TEST_F(AreaChecks, AnAreaIsPlacedOnlyInAZoneOfItsTagAndNeverAsATriangle) {
  Area("Zone", Square(0, 0, 10))->Owner()->AddComponent<InteractionTag>()->SetTag(5);
  Area("Other zone", Square(20, 0, 10))->Owner()->AddComponent<InteractionTag>()->SetTag(7);
  // Each failing case differs from the passing one in one respect: the second square is wholly
  // inside a zone, but one tagged 7, and the triangle uses three corners of the square that
  // passes.
  const struct {
    const char* what;
    std::vector<Vec2> path;
    bool placed;
  } cases[] = {
      {"a square in the zone", Square(1, 1, 2), true},
      {"a square in a zone of another tag", Square(21, 1, 2), false},
      {"a triangle in the zone", {{1, 1}, {3, 1}, {1, 3}}, false},
  };
  for (const auto& each : cases) {
    // Sources of earlier cases stay in the scene; they carry no tag, so they are neither zones nor
    // walls for the next.
    const Ptr<PolygonCollider> source = Area("Source", each.path);
    Step();
    EXPECT_EQ(Shown<Boolean>(AddBound("Project.Tarnwick.DataProvider.DPAreaCheckForInteractionTag",
                                      {{"sourceCollider", source}, {"interactionTagId", int64_t{5}}})),
              each.placed)
        << each.what;
  }
}

// Only tagged objects are zones and walls: a zone may stand under any object, and an untagged child is no wall.
TEST_F(AreaChecks, AZoneUnderAnUntaggedParentCountsAndItsUntaggedChildIsNoWall) {
  const Ptr<SceneObject> island = SceneObject::Create("Island");
  const Ptr<PolygonCollider> zone = Area("Zone", Square(0, 0, 10), island);
  zone->Owner()->AddComponent<InteractionTag>()->SetTag(5);
  // It covers 0 to 4 and so lies over the whole source at 1 to 3; if it counted as a wall, the
  // answer would be false.
  Area("Flowers", Square(0, 0, 4), zone->Owner());
  const Ptr<PolygonCollider> source = Area("Source", Square(1, 1, 2));
  Step();
  const Ptr<DataProvider> placed = AddBound("Project.Tarnwick.DataProvider.DPAreaCheckForInteractionTag",
                                            {{"sourceCollider", source}, {"interactionTagId", int64_t{5}}});
  EXPECT_TRUE(Shown<Boolean>(placed));
}

}  // namespace
}  // namespace project
