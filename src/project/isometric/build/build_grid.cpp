/*
 * Draws grid diamonds and lets grids that look alike share one mesh. DrawIsometric works out the
 * corners and BuildMesh takes a matching mesh from the static pool or fills and adds a new one.
 * When merging is switched on, SetAllowMergeMesh redraws the enabled grids and records their
 * meshes in a static map; Combine then schedules Merge for the next frame, which bakes the
 * recorded meshes into one object per sorting layer, order and material. The pool, the map and the
 * merged objects are shared by the whole class, so a change to one of them reaches other grids.
 */
#include "project/isometric/build/build_grid.h"

#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "orvanta/utility/routine_utility.h"
#include "project/fight/sprite/sprite_base.h"

namespace project {
namespace {

constexpr float kSame = 0.01f;

// Compares by distance over the four channels together, so small differences add up: 0.006 in both
// red and green gives about 0.0085 and passes, 0.008 in both gives about 0.0113 and fails.
bool Near(Rgba a, Rgba b) {
  const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
  return std::sqrt(dr * dr + dg * dg + db * db + da * da) < kSame;
}

// Corners come in order around the diamond: left, top, right, bottom. Both index lists below
// depend on that order.
void Fill(display::Mesh& mesh, const std::array<Vec3, 4>& corners, Rgba fill, float width, Rgba outline) {
  const auto& [left, top, right, bottom] = corners;
  const Rgba32 inner = Rgba32::From(fill), band = Rgba32::From(outline);
  mesh.Clear();
  if (width <= 0) {
    for (const Vec3 corner : corners) mesh.AddVertex({corner, {}, inner});
    mesh.indices = {0, 1, 2, 0, 2, 3};
    return;
  }
  // Moving the side corners by the width and the upper and lower ones by half of it keeps the
  // band's edges parallel on a diamond twice as wide as high. With corners (-2, 1) and (0, 2) and
  // width 0.2 the inset ones are (-1.8, 1) and (0, 1.9), still a slope of one half.
  const std::array<Vec3, 4> inset{left + Vec3{width, 0, 0}, top + Vec3{0, -width / 2, 0}, right - Vec3{width, 0, 0},
                                  bottom + Vec3{0, width / 2, 0}};
  for (const Vec3 corner : inset) mesh.AddVertex({corner, {}, inner});
  for (const Vec3 corner : corners) mesh.AddVertex({corner, {}, band});
  for (const Vec3 corner : inset) mesh.AddVertex({corner, {}, band});
  // Vertices 0-3 are the inset in the fill colour, 4-7 the outer corners and 8-11 the inset again
  // in the band colour. The inset is stored twice because colour belongs to the vertex; sharing it
  // would blend fill into band.
  mesh.indices = {0, 1, 2, 0, 2, 3, 8, 4, 5, 8, 9, 5, 9, 5, 6, 9, 10, 6, 10, 6, 7, 10, 11, 7, 11, 7, 4, 11, 8, 4};
}

}  // namespace

void BuildGridForIsometric::OnCreated() { m_Renderer = Owner()->FindComponent<MeshRenderer>(); }

void BuildGridForIsometric::OnEnabled() { s_Instances.emplace_back(this); }

void BuildGridForIsometric::OnDisabled() {
  std::erase_if(s_Instances, [this](const Weak<BuildGridForIsometric>& each) { return !each || each.Is(this); });
  // With merging off the map is empty already, so there is nothing to take out or merge again.
  if (!s_AllowMergeMesh) return;
  std::erase_if(s_SharedMeshCombineMap, [this](const auto& each) { return !each.first || each.first.Is(this); });
  Combine();
}

Ref<SharedMesh> BuildGridForIsometric::Mesh() const {
  const Ptr<MeshRenderer> renderer = m_Renderer;
  return renderer ? renderer->mesh : nullptr;
}

bool BuildGridForIsometric::Matches(const Pooled& pooled, const std::array<Vec3, 4>& corners) const {
  // Outlined meshes are told apart by their width and band colour as well, so that a plain grid never takes an
  // outlined mesh, nor an outlined one a plain mesh.
  const bool outlined = OutlineWidth > 0;
  if ((pooled.outlineWidth > 0) != outlined) return false;
  if (outlined && (std::abs(pooled.outlineWidth - OutlineWidth) >= 1e-4f || !Near(pooled.outline, OutlineColor))) {
    return false;
  }
  if (!Near(pooled.fill, gridColor)) return false;
  for (size_t i = 0; i < corners.size(); ++i) {
    if ((pooled.corners[i] - corners[i]).Length() >= kSame) return false;
  }
  return true;
}

void BuildGridForIsometric::BuildMesh(Vec3 left, Vec3 right, Vec3 top, Vec3 bottom) {
  const Ptr<MeshRenderer> renderer = m_Renderer;
  if (!renderer) return;
  // The parameters pair left with right, but the array runs around the diamond, as Fill and the
  // pool entries expect.
  const std::array<Vec3, 4> corners{left, top, right, bottom};
  for (const Pooled& pooled : s_SharedMeshList) {
    if (!Matches(pooled, corners)) continue;
    // The bounds follow the mesh, so a grid given another pooled mesh needs nothing more.
    if (!Same(pooled.mesh, renderer->mesh)) renderer->mesh = pooled.mesh;
    return;
  }
  Ref<SharedMesh> mesh = Make<SharedMesh>();
  Fill(mesh->Edit(), corners, gridColor, OutlineWidth, OutlineColor);
  s_SharedMeshList.push_back({mesh, corners, gridColor, OutlineWidth, OutlineColor});
  renderer->mesh = std::move(mesh);
}

void BuildGridForIsometric::DrawIsometric() {
  const Ptr<MeshRenderer> renderer = m_Renderer;
  if (!renderer) return;
  renderer->sortingLayer = sortingLayer;
  // A gridSize of (1, 0.5) gives left (-1, 0.5), right (1, 0.5), top (0, 1) and bottom (0, 0). The
  // mesh is set before OnRebuild, so an owner that builds a larger diamond there has the last
  // word, and event subscribers see the result.
  BuildMesh({-gridSize.x, gridSize.y, 0}, {gridSize.x, gridSize.y, 0}, {0, 2 * gridSize.y, 0}, {});
  OnRebuild();
  OnRebuildEvent.Raise();
}

void BuildGridForIsometric::SetAllowMergeMesh(bool allow) {
  if (s_AllowMergeMesh == allow) return;
  s_AllowMergeMesh = allow;
  if (!allow) {
    // An empty map leaves the coming merge without groups, and it then destroys the merged
    // objects.
    s_SharedMeshCombineMap.clear();
    Combine();
    return;
  }
  // Walks a copy, since the redraw runs callbacks that may enable or disable grids and so change
  // the list.
  for (const Weak<BuildGridForIsometric>& each : std::vector(s_Instances)) {
    if (!each) continue;
    each->DrawIsometric();
    if (Ref<SharedMesh> mesh = each->Mesh()) {
      // Replaces an earlier entry of the same grid, which would otherwise be appended to the
      // merged mesh twice.
      std::erase_if(s_SharedMeshCombineMap, [&](const auto& entry) { return entry.first == each; });
      s_SharedMeshCombineMap.emplace_back(each, std::move(mesh));
    }
  }
  Combine();
}

void BuildGridForIsometric::Combine() {
  if (s_SharedMeshCombineState) return;
  s_SharedMeshCombineState = true;
  RoutineUtility::DelayOneFrame(nullptr, &BuildGridForIsometric::Merge, "BuildGridForIsometric.Combine");
}

void BuildGridForIsometric::Merge() {
  struct Group {
    CombineKey key;
    display::Mesh merged;
  };
  auto same = [](const CombineKey& a, const CombineKey& b) {
    return a.sortingLayer == b.sortingLayer && a.sortingOrder == b.sortingOrder && Same(a.material, b.material);
  };
  std::vector<Group> groups;
  for (const auto& [grid, mesh] : s_SharedMeshCombineMap) {
    if (!grid || !mesh || !grid->Visible) continue;
    const Ptr<MeshRenderer> renderer = grid->m_Renderer;
    if (!renderer) continue;
    const CombineKey key{renderer->sortingLayer, renderer->sortingOrder, renderer->SharedMaterial()};
    auto group = std::ranges::find_if(groups, [&](const Group& each) { return same(each.key, key); });
    if (group == groups.end()) group = groups.insert(groups.end(), Group{key, {}});
    if (const Ptr<SpriteBase> sprite = grid->Owner()->FindComponent<SpriteBase>()) sprite->SetVisible(false);
    // Vertices are baked in world space, so a grid that moves later shows at its new place only
    // after another merge.
    group->merged.Append(mesh->Read(), grid->GetTransform()->LocalToWorld());
  }
  std::erase_if(s_SharedMeshCombine, [&](const auto& entry) {
    if (std::ranges::any_of(groups, [&](const Group& each) { return same(each.key, entry.first); })) return false;
    if (const Ptr<MeshRenderer> merged = entry.second) DestroyNow(merged->Owner());
    return true;
  });
  for (Group& group : groups) {
    auto found =
        std::ranges::find_if(s_SharedMeshCombine, [&](const auto& entry) { return same(entry.first, group.key); });
    // The key can outlive its renderer, which is held weakly. A new object then takes over the
    // existing entry, keeping one entry per key.
    Ptr<MeshRenderer> renderer = found != s_SharedMeshCombine.end() ? Ptr<MeshRenderer>(found->second) : nullptr;
    if (!renderer) {
      const Ptr<SceneObject> object = SceneObject::Create("BuildGridForIsometric");
      renderer = object->AddComponent<MeshRenderer>();
      renderer->SetSharedMaterial(group.key.material);
      renderer->sortingLayer = group.key.sortingLayer;
      renderer->sortingOrder = group.key.sortingOrder;
      if (const int layer = Layers::Find("Display"); layer >= 0) object->SetLayer(layer);
      object->MoveToScene(Scene::Persistent());
      if (found != s_SharedMeshCombine.end()) {
        found->second = renderer;
      } else {
        s_SharedMeshCombine.emplace_back(group.key, renderer);
      }
    }
    renderer->mesh = Make<SharedMesh>(std::move(group.merged));
  }
  s_SharedMeshCombineState = false;
}

DESCRIBE(BuildGridForIsometric, "Project.Scene")
    .With(Requires<MeshRenderer>())
    .Field(FIELD(gridSize))
    .Field(FIELD(gridColor))
    .Field(FIELD(sortingLayer));

}  // namespace project
