#pragma once

#include "display/common.h"
#include "display/render/drawable.h"
#include "display/render/sorting_layer.h"
#include "engine/scene/scene_object.h"

namespace display {

/// The base of the components that draw something in the world. A subclass gives its bounds, and draws with PaintOf.
class Renderer : public Component, public Drawable {
  REFLECTED(Renderer);

 public:
  /// The id of one of kSortingLayers.
  int32_t sortingLayer = 0;
  int32_t sortingOrder = 0;

  virtual Bounds LocalBounds() const = 0;
  /// Also while it is disabled.
  Bounds WorldBounds() const { return TransformBounds(ToWorld(), LocalBounds()); }
  /// Whether it is running and in the view of a camera, as things stand now.
  bool IsVisible() const;

  // A renderer has one material in each of its slots; most have one slot. None means the default material.

  Ref<Material> SharedMaterial() const { return m_Materials.empty() ? nullptr : m_Materials.front(); }
  const std::vector<Ref<Material>>& SharedMaterials() const { return m_Materials; }
  /// Leaves the other slots as they are.
  void SetSharedMaterial(Ref<Material> material);
  void SetSharedMaterials(std::vector<Ref<Material>> materials) { m_Materials = std::move(materials); }

  /// These first replace shared materials by copies, so that changing them shows on this renderer alone.
  Ref<Material> OwnMaterial() { return OwnMaterials().front(); }
  const std::vector<Ref<Material>>& OwnMaterials();

  /// Values that take the place of the materials', without copying those. Empty ones put an end to that.
  const ShaderProperties& Properties() const { return m_Properties; }
  void SetProperties(ShaderProperties properties) { m_Properties = std::move(properties); }
  /// The same for one slot, which then ignores those of the whole renderer.
  void SetProperties(int slot, ShaderProperties properties);

  bool ShowsIn(const View& view) const override;
  DrawOrder Order() const override;

 protected:
  void OnEnabled() override { SetListed(true); }
  void OnDisabled() override { SetListed(false); }

  /// From the space of LocalBounds to the world.
  virtual const Affine& ToWorld() const { return GetTransform()->LocalToWorld(); }
  /// At least 1.
  int SlotCount() const { return std::max(static_cast<int>(m_Materials.size()), 1); }
  Paint PaintOf(int slot, const Texture* texture = nullptr) const;

 private:
  std::vector<Ref<Material>> m_Materials;
  /// The copies that OwnMaterials has made.
  std::vector<Ref<Material>> m_OwnMaterials;
  ShaderProperties m_Properties;
  std::map<int, ShaderProperties> m_SlotProperties;
};

}  // namespace display
