#pragma once

#include "display/common.h"
#include "display/render/shader_properties.h"

namespace display {

/// A kind of material. There is one object of each kind, so kinds are compared by address.
struct Shader {
  /// The built-in kinds: "sprite", "vertex_color", "grey", "circle_wipe", "outline", "copy" and "blur".
  /// Throws for any other name.
  static const Shader& Named(std::string_view name);

  std::string_view name;
  /// GLSL ES 3 that declares its properties as uniforms and defines `vec4 Shade()`: a colour multiplied by its
  /// alpha, as all textures are. It is given `uv`, `tint` (the vertex colour times "_Color"), `_MainTex`,
  /// `_TargetSize` in pixels, and the constant `PASS`.
  std::string_view source;
  /// What a new material starts with, besides a white "_Color".
  void (*setDefaults)(ShaderProperties&) = nullptr;
  int passCount = 1;
  /// False to replace what is in the target.
  bool blends = true;
  /// Whether it looks at nothing but the texel under `uv`, and so may be given an atlas page for its texture.
  bool acceptsAtlas = false;
};

}  // namespace display
