// One isometric diamond drawn as a mesh, with the pool that shares equal meshes and the merge of all of them.
#pragma once

#include "display/render/components/mesh_renderer.h"
#include "engine/frame/application.h"
#include "project/common.h"

namespace project {

/// A filled diamond with an optional outline band, on its object's mesh renderer, in the object's local space. Meshes
/// of equal shape, colour and outline are shared between grids and never change once filled. Main thread.
class BuildGridForIsometric : public Component {
  REFLECTED(BuildGridForIsometric);

 public:
  /// The enabled grids, in the order they were enabled.
  static const std::vector<Weak<BuildGridForIsometric>>& Instances() {
    Application::ExpectMainThread("BuildGridForIsometric.Instances");
    return s_Instances;
  }
  /// Whether the grids' meshes are merged into one mesh per sorting layer, order and material.
  static bool AllowMergeMesh() { return s_AllowMergeMesh; }
  static void SetAllowMergeMesh(bool allow);
  /// Merges the grids' meshes in the next frame; any number of calls in a frame give one merge.
  static void Combine();
  /// Every mesh made so far, in the order they were made.
  static size_t SharedMeshCount() { return s_SharedMeshList.size(); }
  /// The merged objects, one per key.
  static size_t CombinedObjectCount() { return s_SharedMeshCombine.size(); }

  /// Gives the grid a mesh of that diamond, in its colours and outline: a pooled one when one matches.
  void BuildMesh(Vec3 left, Vec3 right, Vec3 top, Vec3 bottom);
  void ReBuild() { DrawIsometric(); }
  /// The one-cell diamond standing on its bottom vertex at the origin, then OnRebuild, then OnRebuildEvent.
  void DrawIsometric();
  Ref<SharedMesh> Mesh() const;

  /// Half-width and half-height of one cell.
  Vec2 gridSize;
  Rgba gridColor = Rgba::White();
  int32_t sortingLayer = 0;

  /// The owner's redraw, which may replace the one-cell diamond in the same call.
  Action OnRebuild;
  Event<> OnRebuildEvent;
  /// Only the merge reads it.
  bool Visible = true;
  float OutlineWidth = 0;
  Rgba OutlineColor = Rgba::White();

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnFirstFrame() override { DrawIsometric(); }
  void OnDisabled() override;

 private:
  struct Pooled {
    Ref<SharedMesh> mesh;
    std::array<Vec3, 4> corners;
    Rgba fill;
    float outlineWidth = 0;
    Rgba outline;
  };
  struct CombineKey {
    int32_t sortingLayer = 0;
    int32_t sortingOrder = 0;
    Ref<Material> material;
  };

  bool Matches(const Pooled& pooled, const std::array<Vec3, 4>& corners) const;
  static void Merge();

  static inline std::vector<Weak<BuildGridForIsometric>> s_Instances;
  static inline bool s_AllowMergeMesh = false;
  static inline bool s_SharedMeshCombineState = false;
  static inline std::vector<std::pair<CombineKey, Weak<MeshRenderer>>> s_SharedMeshCombine;
  static inline std::vector<std::pair<Weak<BuildGridForIsometric>, Ref<SharedMesh>>> s_SharedMeshCombineMap;
  static inline std::vector<Pooled> s_SharedMeshList;

  Weak<MeshRenderer> m_Renderer;
};

}  // namespace project
