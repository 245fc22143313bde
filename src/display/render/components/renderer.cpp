/*
 * Holds what renderers have in common: visibility, draw order, and the materials and property
 * overrides that PaintOf gathers for each draw.
 */
#include "display/render/components/renderer.h"

#include "display/render/components/camera.h"

namespace display {

DESCRIBE(Renderer, "Engine")
    .Field(FIELD(sortingLayer))
    .Field(FIELD(sortingOrder))
    .Field(FIELD_AS(m_Materials, "materials"));

bool Renderer::IsVisible() const {
  return IsRunning() &&
         std::ranges::any_of(Camera::All(), [&](Ptr<Camera> camera) { return ShowsIn(camera->GetView()); });
}

void Renderer::SetSharedMaterial(Ref<Material> material) {
  // Makes sure that there is a front slot to assign.
  m_Materials.resize(SlotCount());
  m_Materials.front() = std::move(material);
}

const std::vector<Ref<Material>>& Renderer::OwnMaterials() {
  m_Materials.resize(SlotCount());
  for (Ref<Material>& material : m_Materials) {
    // Copies made earlier are kept, so repeated calls do not copy again. A shared material in two
    // slots becomes two copies.
    if (std::ranges::any_of(m_OwnMaterials, [&](const Ref<Material>& own) { return Same(own, material); })) continue;
    material = (material ? material : Material::Default())->Copy();
  }
  // Forgets copies that are no longer in a slot.
  m_OwnMaterials = m_Materials;
  return m_Materials;
}

void Renderer::SetProperties(int slot, ShaderProperties properties) {
  if (properties.IsEmpty()) {
    m_SlotProperties.erase(slot);
  } else {
    m_SlotProperties[slot] = std::move(properties);
  }
}

bool Renderer::ShowsIn(const View& view) const {
  return view.camera && view.SeesLayer(Owner()->Layer()) && view.Sees(WorldBounds());
}

DrawOrder Renderer::Order() const { return {sortingLayer, sortingOrder, GetTransform()->Position().z}; }

Paint Renderer::PaintOf(int slot, const Texture* texture) const {
  const auto own = m_SlotProperties.find(slot);
  // The paint points into this renderer's members, so it must not be used after materials or
  // properties change. A slot's properties replace the general ones whole, without merging.
  return {.material = static_cast<size_t>(slot) < m_Materials.size() ? m_Materials[slot].Get() : nullptr,
          .texture = texture,
          .properties = own == m_SlotProperties.end() ? &m_Properties : &own->second};
}

}  // namespace display
