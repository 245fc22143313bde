#pragma once

#include "display/common.h"
#include "display/render/shader.h"

namespace display {

/// A shader and the values it draws with. Whoever shares a material sees each change to it.
class Material : public Asset, public ShaderProperties {
  REFLECTED(Material);

 public:
  explicit Material(const Shader& shader);

  /// The tinted sprite, which draws whatever has no material. Shared by all: copy it before changing it.
  static const Ref<Material>& Default();

  Ref<Material> Copy() const;
  const Shader& GetShader() const { return *m_Shader; }

  Rgba Color() const { return GetColor(PropertyId::MainColor()); }
  void SetMainColor(Rgba color) { SetColor(PropertyId::MainColor(), color); }
  Texture* MainTexture() const { return GetTexture(PropertyId::MainTexture()); }
  void SetMainTexture(Ref<Texture> texture) { SetTexture(PropertyId::MainTexture(), std::move(texture)); }

 private:
  const Shader* m_Shader;
};

/// Replaces what is in `target` by `source`, stretched to fit.
void Blit(const Texture& source, RenderTexture& target);
/// Draws `source` over all of `target` through one pass of a material.
void Blit(const Texture& source, RenderTexture& target, const Material& material, int pass = 0);

}  // namespace display
