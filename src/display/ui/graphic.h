#pragma once

#include "display/common.h"
#include "display/render/draw_list.h"
#include "display/ui/rect_transform.h"

namespace display {

/// Something that a canvas draws and that pointers can hit; an object has at most one. It keeps its mesh, in local
/// space, until it is marked dirty: moving, fading and changing the material or texture rebuild nothing.
/// A subclass that overrides a hook calls the base's.
class Graphic : public UIComponent {
  REFLECTED(Graphic);

 public:
  Rgba Color() const { return m_Color; }
  void SetColor(Rgba color);
  /// Multiplies the colours as they are drawn. It is not authored: controls show their state with it.
  Rgba Tint() const { return m_Tint; }
  void SetTint(Rgba tint) { m_Tint = tint; }

  /// Its own, or else the default one. Setting none goes back to that.
  const Ref<Material>& GetMaterial() const { return m_Material ? m_Material : Material::Default(); }
  void SetMaterial(Ref<Material> material) { m_Material = std::move(material); }
  /// Null for the material's main texture.
  virtual const Texture* MainTexture() const { return nullptr; }

  /// Whether pointers hit its rectangle, however transparent it is.
  bool RaycastTarget() const { return m_RaycastTarget; }
  void SetRaycastTarget(bool target) { m_RaycastTarget = target; }
  /// Asked for the points of its rectangle that a pointer is over.
  virtual bool AcceptsPoint(Vec2 localPoint) const { return true; }

  /// A culled graphic is neither drawn nor hit. It keeps running, and keeps its room in layouts.
  bool IsCulled() const { return m_Culled; }
  void SetCulled(bool culled) { m_Culled = culled; }
  /// Whether its canvas draws it as things stand: not hidden, culled, faded out by a group or wholly masked.
  bool IsShown() const;

  Ptr<Canvas> GetCanvas() const;
  /// Its canvas's scale factor. The mesh is rebuilt when that changes.
  float CanvasScale() const;

  /// The mesh is rebuilt once, after layout and before drawing.
  void SetMeshDirty();
  /// For a graphic that is a layout element: its sizes have changed.
  void SetLayoutDirty();
  /// Raised by SetLayoutDirty, while the graphic is running.
  Event<> OnLayoutDirty;

  /// Rebuilds the mesh now, if it is dirty.
  const Mesh& GetMesh();
  /// Around its rectangle and its last mesh, in local space.
  Rect DrawnRect() const;
  /// Adds the graphic to the picture. A graphic with several textures overrides it. Must not change the scene.
  virtual void Submit(DrawList& list, const Affine& toWorld, Rgba tint);

 protected:
  Graphic() = default;

  /// Fills an empty mesh. By default: the rectangle, in Color.
  virtual void BuildMesh(Mesh& mesh);

  void OnEnabled() override;
  void OnDisabled() override;
  void OnParentChanged() override { SetMeshDirty(); }
  void OnFieldsChanged() override;
  void OnRectChanged() override { SetMeshDirty(); }

 private:
  friend class UIUpdate;

  Rgba m_Color = Rgba::White();
  Ref<Material> m_Material;
  bool m_RaycastTarget = true;

  bool m_Culled = false;
  bool m_MeshDirty = true;
  bool m_Queued = false;
  Rgba m_Tint = Rgba::White();
  Mesh m_Mesh;
  Rect m_MeshBounds;
};

/// Changes the mesh of the graphic on its object after each build, in the order of the components.
class MeshEffect : public UIComponent {
  REFLECTED(MeshEffect);

 public:
  virtual void Modify(Mesh& mesh) const = 0;

 protected:
  void SetMeshDirty();

  void OnEnabled() override { SetMeshDirty(); }
  void OnDisabled() override { SetMeshDirty(); }
  void OnFieldsChanged() override { SetMeshDirty(); }
};

}  // namespace display
