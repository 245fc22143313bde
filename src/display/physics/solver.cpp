/*
 * Turns a collider's shape into Box2D fixtures and places bodies by their transforms. AddFixtures
 * checks the measures first, then a FixtureMaker adds discs, walls and area in that order, all
 * from one shared fixture definition. Unusable input is logged and adds or moves nothing.
 */
#include "display/physics/solver.h"

namespace display {
namespace {

// Box2D asserts that nothing is smaller than about this.
constexpr float kLeastPieceArea = 1e-6f;
// Discs below this are skipped in AddDisc.
constexpr float kLeastDiscRadius = 1e-4f;
// Slightly above the slop, since a chain's neighbouring points must lie further apart than that.
constexpr float kLeastWallLength = 1.01f * b2_linearSlop;

// Made for one shape and used once, because AddArea may change the shared definition for good.
class FixtureMaker {
 public:
  FixtureMaker(b2Body& body, Collider& collider) : m_Body(body) {
    // ColliderOf reads this pointer back, so the collider must stay at its address for as long as
    // the fixtures are used.
    m_Definition.userData.pointer = reinterpret_cast<uintptr_t>(&collider);
    m_Definition.isSensor = collider.IsTrigger();
    m_Definition.density = 1;
    // The comparison also turns a friction that is not a number into 0.
    m_Definition.friction = collider.Surface().friction > 0 ? collider.Surface().friction : 0;
    m_Definition.restitution = collider.Surface().bounciness > 0 ? Clamp01(collider.Surface().bounciness) : 0;
  }

  std::vector<b2Fixture*> Make(const ColliderShape& shape) && {
    for (const ColliderShape::Disc& disc : shape.discs) AddDisc(disc);
    for (const Contour& wall : shape.walls) {
      AddLoop(wall);
      // A chain is solid from one side only, so a second one runs backwards to stop bodies from
      // inside as well. A trigger needs just one.
      if (!m_Definition.isSensor) AddLoop({wall.rbegin(), wall.rend()});
    }
    // Must come last: AddArea may switch the definition to a sensor, which would make sensors of
    // discs and walls added after it.
    AddArea(Outlines(shape.area), shape.rounding);
    return std::move(m_Fixtures);
  }

 private:
  void Add(const b2Shape& shape) {
    m_Definition.shape = &shape;
    // CreateFixture clones the shape, so callers may pass a local one.
    m_Fixtures.push_back(m_Body.CreateFixture(&m_Definition));
  }

  void AddDisc(const ColliderShape::Disc& disc) {
    b2CircleShape circle;
    circle.m_p = ToSolver(disc.center);
    circle.m_radius = disc.radius;
    if (disc.radius >= kLeastDiscRadius) Add(circle);
  }

  /// Solid from its right: from outside, when it runs counter-clockwise.
  void AddLoop(const Contour& path) {
    std::vector<b2Vec2> points;
    for (Vec2 point : WithoutClosePoints(path, kLeastWallLength)) points.push_back(ToSolver(point));
    if (points.empty()) return;
    b2ChainShape chain;
    chain.CreateLoop(points.data(), static_cast<int>(points.size()));
    Add(chain);
  }

  /// Filled in by hand, since b2PolygonShape::Set welds the corners of thin pieces together.
  void AddConvex(const Contour& path, float rounding) {
    // Also turns away empty paths and clockwise ones, whose area is negative.
    if (SignedArea(path) < kLeastPieceArea) return;
    b2PolygonShape polygon;
    polygon.m_count = static_cast<int>(path.size());
    // Added to, not set, since the shape starts out with Box2D's own skin radius.
    polygon.m_radius += rounding;
    for (size_t i = 0; i < path.size(); ++i) {
      const Vec2 edge = path[(i + 1) % path.size()] - path[i];
      polygon.m_vertices[i] = ToSolver(path[i]);
      // Points outwards on a counter-clockwise path: edge (1,0) gives (0,-1). Close points must be
      // gone by now, or the length could be 0.
      polygon.m_normals[i] = ToSolver(Vec2{edge.y, -edge.x} / edge.Length());
      polygon.m_centroid += ToSolver(path[i] / static_cast<float>(path.size()));
    }
    Add(polygon);
  }

  void AddArea(const Contours& outlines, float rounding) {
    // One convex outline with few enough corners becomes a single polygon, the only case in which
    // `rounding` is applied.
    if (outlines.size() == 1 && outlines[0].size() <= b2_maxPolygonVertices && IsConvex(outlines[0])) {
      return AddConvex(WithoutClosePoints(outlines[0], kDirectionlessLength), rounding);
    }
    // A body that slides along a wall would catch on the seams between pieces. So what stands still is solid by its
    // outlines, and its pieces are only there for triggers and queries.
    if (m_Body.GetType() == b2_staticBody && !m_Definition.isSensor) {
      // The loops must be added before the flag is set, or they would not be solid. The choice
      // follows the body's type at this moment; fixtures are not remade here if it changes later.
      for (const Contour& outline : outlines) AddLoop(outline);
      m_Definition.isSensor = true;
    }
    for (const Contour& piece : ConvexPieces(outlines)) AddConvex(piece, 0);
  }

  b2Body& m_Body;
  b2FixtureDef m_Definition;
  std::vector<b2Fixture*> m_Fixtures;
};

}  // namespace

void PlaceAt(b2Body& body, const Transform& transform) {
  const Vec2 position = transform.Position().XY();
  const float angle = transform.Angles().z;
  // Tested before SetTransform, so a bad pose leaves the body where it was.
  if (!IsUsableMeasure(position) || !IsUsableMeasure(angle)) {
    return Log::Error("{0} has no usable pose for physics: {1}, {2} degrees", *transform.Owner(), position, angle);
  }
  body.SetTransform(ToSolver(position), angle * kRadiansPerDegree);
}

std::vector<b2Fixture*> AddFixtures(b2Body& body, Collider& collider, const ColliderShape& shape) {
  if (shape.IsUsable()) return FixtureMaker(body, collider).Make(shape);
  Log::Error("{0} has no usable shape", collider);
  return {};
}

}  // namespace display
