// Whether an area drawn as a polygon collider is occupied by a sprite, or lies inside an interaction zone clear of its
// walls. Each is computed again only when the area's collider moves.
#include "display/physics/colliders.h"
#include "project/bound/general/provider_space.h"
#include "project/fight/sprite/interaction_tag.h"
#include "project/fight/sprite/sprite_base.h"
#include "project/utility/polygon_utility.h"

namespace project {
namespace {

using Polygon = PolygonUtility::Polygon;

/// The collider's paths in the world that have at least 3 vertices.
Contours UsablePaths(Ptr<const PolygonCollider> collider) {
  Contours paths = collider ? PolygonUtility::BuildPolygon(collider) : Contours{};
  std::erase_if(paths, [](const Contour& path) { return path.size() < 3; });
  return paths;
}

bool RangesOverlap(Polygon a, Polygon b) {
  const auto overlap = [](Vec2 first, Vec2 second) { return first.x <= second.y && second.x <= first.y; };
  return overlap(PolygonUtility::GetRangeX(a), PolygonUtility::GetRangeX(b)) &&
         overlap(PolygonUtility::GetRangeY(a), PolygonUtility::GetRangeY(b));
}

bool AllInside(Polygon polygon, Polygon path) {
  return std::ranges::all_of(path, [&](Vec2 point) { return PolygonUtility::IsInInner(polygon, point); });
}

/// Every vertex of the path inside one of the polygons whose ranges meet its own.
bool IsContained(const Contour& path, const Contours& polygons) {
  if (path.size() < 4) return false;
  return std::ranges::any_of(
      polygons, [&](const Contour& polygon) { return RangesOverlap(polygon, path) && AllInside(polygon, path); });
}

/// No vertex of the path in a wall, and none of a wall in the path.
bool IsClear(const Contour& path, const Contours& walls) {
  if (path.size() < 4) return false;
  return std::ranges::none_of(walls, [&](const Contour& wall) {
    if (!RangesOverlap(wall, path)) return false;
    const auto inside = [](Polygon polygon, Polygon points) {
      return std::ranges::any_of(points, [&](Vec2 point) { return PolygonUtility::IsInInner(polygon, point); });
    };
    return inside(wall, path) || inside(path, wall);
  });
}

/// Whether a sprite lies in or touches the area path, by its size collider.
bool SpriteCounts(const Contour& area, const SpriteBase& sprite) {
  const Ptr<Collider> size = sprite.Size();
  if (!size) {
    // Without a size collider the sprite is its position, taken in the world like the area.
    const Vec3 position = sprite.GetTransform()->Position();
    return PolygonUtility::IsInInner(area, position.XY());
  }
  if (const Ptr<PolygonCollider> polygon = As<PolygonCollider>(size)) {
    for (const Contour& path : UsablePaths(polygon)) {
      if (std::ranges::any_of(path, [&](Vec2 point) { return PolygonUtility::IsInInner(area, point); })) return true;
    }
    return false;
  }
  if (const Ptr<CircleCollider> circle = As<CircleCollider>(size)) {
    const Vec3 scale = circle->GetTransform()->Scale();
    const Vec2 centre = circle->GetTransform()->Position().XY() +
                        Vec2{std::abs(scale.x) * circle->Offset().x, std::abs(scale.y) * circle->Offset().y};
    return std::ranges::any_of(area, [&](Vec2 point) { return (point - centre).Length() <= circle->Radius(); });
  }
  return false;
}

/// Recomputes once a frame when the collider has moved.
template <class Test>
void WhenMoved(Ptr<const PolygonCollider> collider, std::optional<Vec3>& last, Ptr<Boolean> value, Test test) {
  if (!collider || !value) return;
  const Vec3 position = collider->GetTransform()->Position();
  if (last && *last == position) return;
  last = position;
  // Written only on a change: every assignment, even of the same value, is announced to whoever records them.
  if (const bool now = test(); now != value->Value()) value->SetValue(now);
}

}  // namespace

/// Whether a sprite of the scene lies in or touches the area.
class DPAreaCheckForContainSprite : public DataProviderOf<Boolean> {
  REFLECTED(DPAreaCheckForContainSprite);

  Weak<PolygonCollider> polygonCollider;
  std::optional<Vec3> m_Position;

  Ref<Object> Initialize() override { return Boolean::New(polygonCollider && IsOutOfPolygon()); }
  void OnUpdate() override {
    WhenMoved(polygonCollider, m_Position, Result(), [this] { return IsOutOfPolygon(); });
  }

 public:
  /// True when a sprite is in the area.
  bool IsOutOfPolygon() const {
    for (const Contour& area : UsablePaths(polygonCollider)) {
      for (const Ptr<SpriteBase>& sprite : SpriteBase::SpriteList()) {
        if (sprite && SpriteCounts(area, *sprite)) return true;
      }
    }
    return false;
  }
};
DESCRIBE(DPAreaCheckForContainSprite, kProviderSpace).Field(FIELD(polygonCollider));

/// Whether the area lies wholly inside a zone of the interaction tag and touches none of its walls: the zone is a tag's
/// own polygon, the walls those of the matching tags directly below it.
class DPAreaCheckForInteractionTag : public DataProviderOf<Boolean> {
  REFLECTED(DPAreaCheckForInteractionTag);

  Weak<PolygonCollider> sourceCollider;
  int64_t interactionTagId = 0;
  std::optional<Vec3> m_Position;
  /// Each group's zone first, then its walls; found once.
  std::vector<std::vector<Weak<PolygonCollider>>> m_Colliders;

  Ref<Object> Initialize() override {
    if (!sourceCollider) return Boolean::New(false);
    if (m_Colliders.empty()) FindZones();
    return Boolean::New(IsInPolygonInner());
  }
  void OnUpdate() override {
    if (m_Colliders.empty()) return;
    WhenMoved(sourceCollider, m_Position, Result(), [this] { return IsInPolygonInner(); });
  }

  void FindZones() {
    std::vector<Ptr<InteractionTag>> tags;
    for (const Weak<InteractionTag>& tag : InteractionTag::All()) {
      if (tag && tag->interactionTagId == interactionTagId) tags.push_back(tag);
    }
    const auto isTag = [&](Ptr<SceneObject> object) {
      return object && std::ranges::any_of(tags, [&](Ptr<InteractionTag> tag) { return Same(tag->Owner(), object); });
    };
    for (const Ptr<InteractionTag>& tag : tags) {
      if (isTag(tag->Owner()->Parent())) continue;
      std::vector<Weak<PolygonCollider>> group{tag->Owner()->FindComponent<PolygonCollider>()};
      for (const Ptr<SceneObject>& child : tag->Owner()->Children()) {
        if (isTag(child)) group.push_back(child->FindComponent<PolygonCollider>());
      }
      m_Colliders.push_back(std::move(group));
    }
  }

 public:
  /// True when the area is well placed.
  bool IsInPolygonInner() const {
    if (!sourceCollider) return false;
    const Contours source = UsablePaths(sourceCollider);
    for (const auto& group : m_Colliders) {
      if (group.empty() || !group.front()) continue;
      const Contours zone = UsablePaths(group.front());
      if (std::ranges::none_of(source, [&](const Contour& path) { return IsContained(path, zone); })) continue;
      const bool clear = std::ranges::all_of(group.begin() + 1, group.end(), [&](const Weak<PolygonCollider>& wall) {
        const Contours walls = UsablePaths(wall);
        return std::ranges::all_of(source, [&](const Contour& path) { return IsClear(path, walls); });
      });
      if (clear) return true;
    }
    return false;
  }
};
DESCRIBE(DPAreaCheckForInteractionTag, kProviderSpace).Field(FIELD(sourceCollider)).Field(FIELD(interactionTagId));

}  // namespace project
