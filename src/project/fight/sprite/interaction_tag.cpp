/*
 * Keeps the shared list of enabled interaction tags, and turns filled ground polygons into thin
 * walls. A tag joins the list on enabling if its object has a collider, which it makes a trigger.
 * GroundForOverlook builds a child with a band collider when first enabled, and from then on swaps
 * between that child and the filled colliders.
 */
#include "project/fight/sprite/interaction_tag.h"

#include "display/physics/colliders.h"
#include "display/physics/physics.h"
#include "engine/frame/application.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "project/utility/line_utility.h"

namespace project {

// The sprite's own tag lives beside the sprite (fight/sprite/sprite_alive.h), which it names.
DESCRIBE(InteractionTag, "Project.Physics").Field(FIELD(interactionTagId), "交互标签");
DESCRIBE(GroundForOverlook, "Project.Physics");

namespace {

std::vector<Weak<InteractionTag>>& Tags() {
  static std::vector<Weak<InteractionTag>> tags;
  return tags;
}

Vec2 Unit(Vec2 v) {
  const float length = v.Length();
  return length > 0 ? v / length : Vec2{};
}

}  // namespace

// The reference is to the live list, so enabling or disabling a tag while walking it changes the
// list underfoot.
const std::vector<Weak<InteractionTag>>& InteractionTag::All() {
  Application::ExpectMainThread("InteractionTag.All");
  return Tags();
}

void InteractionTag::OnEnabled() {
  Ptr<Collider> collider = Owner()->FindComponent<Collider>();
  if (!collider) return;
  Tags().emplace_back(this);
  collider->SetTrigger(true);
  collider->SetUsedByEffector(false);
  if (!Is<CapsuleCollider>(collider) && !Is<CircleCollider>(collider)) collider->SetUsedByComposite(false);
}

void InteractionTag::OnDisabled() {
  // Destroyed tags leave too, so the list never holds a stale entry.
  std::erase_if(Tags(), [this](const Weak<InteractionTag>& tag) { return tag.Is(this) || !tag; });
}

// With a width of 0.1 the unit square keeps k = 4 corners and gives 10 points: 0 to 3 the outline,
// 4 its first point again, 5 to 8 the offset corners, 9 a copy of 5. The width runs along a
// corner's bisector, so at these right angles the band is about 0.07 thick.
std::vector<Vec2> GroundForOverlook::PolygonBorder(const std::vector<Vec2>& polygon, float width) {
  const size_t count = polygon.size();
  std::vector<Vec2> kept;
  if (count == 0) return kept;
  kept.push_back(polygon[0]);
  for (size_t i = 1; i < count; ++i) {
    const Vec2 c = polygon[i];
    const Vec2 p = kept.back();
    if ((c - p).Length() < 1e-5f) continue;
    const Vec2 n = polygon[(i + 1) % count];
    const Vec2 half = (Unit(p - c) + Unit(n - c)) / 2;
    if (half.Length() < 1e-5f) continue;  // on a straight line between its neighbours
    kept.push_back(c);
  }
  const size_t k = kept.size();
  std::vector<Vec2> result(2 * k + 2);
  for (size_t i = 0; i < k; ++i) result[i] = kept[i];
  result[k] = kept[0];
  Vec2 c = result[k];
  const float reach = std::abs(width);
  for (size_t j = 1; j <= k; ++j) {
    const Vec2 b = kept[j - 1];
    const Vec2 a = kept[(k + j - 2) % k];
    const Vec2 n = kept[j % k];
    const Vec2 g = b + (Unit(a - b) + Unit(n - b)) / 2;
    const float l = (b - g).Length();
    const Vec2 inward = l > 0 ? (g - b) / l : Vec2{};
    // The bisector points into the smaller angle, which at a notch lies across the outline. If the
    // line from a tiny step along it to the previous offset point crosses the edge between them,
    // the offset flips to stay on that point's side.
    const bool crosses = l > 0 && LineUtility::IsCross(b + (g - b) * 0.0001f / l, c, b, a);
    result[k + j] = b + inward * (crosses ? -width : width);
    c = b + inward * (crosses ? -reach : reach);
  }
  result[2 * k + 1] = result[k + 1];
  return result;
}

void GroundForOverlook::OnEnabled() {
  const auto colliders = Owner()->FindComponents<PolygonCollider>();
  if (Ptr<SceneObject> ground = m_Ground.Get()) {
    // The band built earlier is reused as it is: outlines changed since then do not alter it.
    for (const auto& collider : colliders) collider->SetEnabled(false);
    ground->SetActive(true);
    return;
  }
  Ptr<SceneObject> ground = SceneObject::Create("Ground", Owner());
  ground->GetTransform()->SetLocalPosition({});
  ground->GetTransform()->SetLocalAngles({});
  ground->GetTransform()->SetLocalScale({1, 1, 1});
  ground->SetLayer(Owner()->Layer());
  Ptr<PolygonCollider> band = ground->AddComponent<PolygonCollider>();
  Contours paths;
  for (const auto& collider : colliders) {
    collider->SetEnabled(false);
    for (const Contour& path : collider->GetPaths()) paths.push_back(PolygonBorder(path, 0.01f));
  }
  band->SetPaths(std::move(paths));
  m_Ground = ground;
  // Brings the new child's transform into physics now instead of at a later sync.
  Physics::SyncTransforms();
}

void GroundForOverlook::OnDisabled() {
  Ptr<SceneObject> ground = m_Ground.Get();
  if (!ground) return;
  ground->SetActive(false);
  for (const auto& collider : Owner()->FindComponents<PolygonCollider>()) collider->SetEnabled(true);
}

}  // namespace project
