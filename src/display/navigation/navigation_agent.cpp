/*
 * Finds where an agent stands on the active surfaces' meshes and plans paths from there. PlaceOf
 * does the searching: Warp uses its wide reach to put the agent somewhere, while Standing uses the
 * narrow one to check a position already taken. CalculatePath asks Standing for the start, plans
 * in that surface's space and converts the corners back to world space.
 */
#include "display/navigation/navigation_agent.h"

#include "display/navigation/navigation_surface.h"
#include "engine/scene/scene_object.h"

namespace display {

DESCRIBE(NavigationAgent, "Engine")
    .Field(FIELD(updatePosition))
    .Field(FIELD(updateRotation))
    .Field(FIELD(updateUpAxis));

namespace {

/// How far from a mesh a point still counts as on it: float noise, after a warp has put it there.
constexpr float kOnMesh = 0.01f;

/// How far a warp or a target looks for the mesh. The mesh keeps the agent's radius from every edge, so whoever stands
/// at an edge is that far off it.
float ReachOf(const NavigationSurface& surface) { return 2 * surface.agentRadius + 0.1f; }

}  // namespace

int NavigationPath::CopyCorners(std::span<Vec3> buffer) const {
  const size_t count = std::min(buffer.size(), m_Corners.size());
  std::copy_n(m_Corners.begin(), count, buffer.begin());
  return static_cast<int>(count);
}

void NavigationPath::Clear() {
  m_Status = PathStatus::Invalid;
  m_Corners.clear();
}

// Forgets the old position, so an agent enabled again starts from its transform.
void NavigationAgent::OnEnabled() { m_Placed = false; }

bool NavigationAgent::Warp(Vec3 position) {
  const std::optional<Place> place = PlaceOf(position, true);
  // Set even when no mesh was found: from then on Standing checks this very position instead of
  // searching around the transform.
  m_Placed = true;
  if (!place) {
    m_Position = position;
    return false;
  }
  // The mesh decides x and y; z stays the caller's.
  m_Position = ToVec3(place->surface->FromSurface(place->point).XY(), position.z);
  if (updatePosition) GetTransform()->SetPosition(m_Position);
  return true;
}

bool NavigationAgent::IsOnMesh() const { return Standing().has_value(); }

std::optional<NavigationAgent::Place> NavigationAgent::Standing() const {
  if (m_Placed) return PlaceOf(m_Position, false);
  const Vec3 position = GetTransform()->Position();
  const std::optional<Place> place = PlaceOf(position, true);
  if (!place) return std::nullopt;
  // Const callers such as IsOnMesh can get here, hence the mutable fields. A failed search leaves
  // m_Placed false, so the next call tries again.
  m_Position = ToVec3(place->surface->FromSurface(place->point).XY(), position.z);
  m_Placed = true;
  return place;
}

bool NavigationAgent::CalculatePath(Vec3 target, NavigationPath& path) const {
  path.Clear();
  const std::optional<Place> place = Standing();
  if (!place) return false;
  const NavigationSurface& surface = *place->surface;
  std::vector<Vec2> corners;
  const PathStatus status =
      surface.Mesh()->FindPath(place->point, surface.ToSurface(target), ReachOf(surface), corners);
  if (status == PathStatus::Invalid) return false;
  path.m_Status = status;
  path.m_Corners.reserve(corners.size());
  for (const Vec2 corner : corners) path.m_Corners.push_back(surface.FromSurface(corner));
  return true;
}

std::optional<NavigationAgent::Place> NavigationAgent::PlaceOf(Vec3 position, bool nearby) const {
  const Ptr<Scene> scene = GetScene();
  std::optional<Place> best;
  float bestDistance = std::numeric_limits<float>::infinity();
  // The second pass runs only if the agent's own scene offers nothing, so a nearer mesh of another
  // scene loses.
  for (const bool ownScene : {true, false}) {
    for (const Ptr<NavigationSurface> surface : NavigationSurface::ActiveSurfaces()) {
      if (!surface->HasData() || Same(surface->GetScene(), scene) != ownScene) continue;
      const Vec2 local = surface->ToSurface(position);
      // With an agent radius of 0.5, the wide reach is 1.1.
      const std::optional<Vec2> nearest = surface->Mesh()->Nearest(local, nearby ? ReachOf(*surface) : kOnMesh);
      if (!nearest) continue;
      const float distance = Distance(*nearest, local);
      if ((!nearby && distance > kOnMesh) || distance >= bestDistance) continue;
      best = Place{surface, *nearest};
      bestDistance = distance;
    }
    if (best) return best;
  }
  return std::nullopt;
}

}  // namespace display
