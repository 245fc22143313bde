/*
 * Builds materials from a shader and its default values, copies them, and draws one texture over a
 * whole target through a material. The shorter Blit goes through the longer one with a material
 * that does not blend.
 */
#include "display/render/material.h"

#include "display/render/draw_list.h"
#include "display/render/gpu/graphics_device.h"

namespace display {

DESCRIBE(Material, "Engine");

Material::Material(const Shader& shader) : m_Shader(&shader) {
  SetMainColor(Rgba::White());
  // Runs after the white main colour is set, so a shader may choose another.
  if (shader.setDefaults) shader.setDefaults(*this);
}

const Ref<Material>& Material::Default() {
  static const Ref<Material> material = Make<Material>(Shader::Named("sprite"));
  return material;
}

Ref<Material> Material::Copy() const {
  Ref<Material> copy = Make<Material>(*m_Shader);
  // Assigns the property values alone, replacing the defaults that the constructor has just set.
  // Textures are shared with the original, not duplicated.
  static_cast<ShaderProperties&>(*copy) = *this;
  copy->SetName(Name());
  return copy;
}

void Blit(const Texture& source, RenderTexture& target) {
  // Static because the material keeps the shader's address.
  static constexpr Shader kReplace{
      .name = "replace", .source = "vec4 Shade() { return texture(_MainTex, uv); }", .blends = false};
  static const Ref<Material> replace = Make<Material>(kReplace);
  Blit(source, target, *replace);
}

void Blit(const Texture& source, RenderTexture& target, const Material& material, int pass) {
  // Checked before the device, so a bad pass throws even where nothing can be drawn.
  if (pass < 0 || pass >= material.GetShader().passCount) ThrowBadIndex(pass, material.GetShader().passCount);
  GraphicsDevice* device = GraphicsDevice::Current();
  if (!device) return;

  static DrawList list;
  constexpr Rect kWhole{0, 0, 1, 1};
  list.Clear();
  list.SetView(kWhole);
  list.AddQuad(kWhole, kWhole, Affine(), {.material = &material, .texture = &source, .pass = pass});
  device->Draw(list, target);
}

}  // namespace display
