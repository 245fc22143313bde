#pragma once

#include "display/common.h"
#include "display/render/shader.h"

namespace display {

/// One pass of a shader, compiled for the current context.
class ShaderProgram {
 public:
  struct Uniform {
    enum class Kind { Float, Vector, Texture };

    PropertyId id;
    Kind kind;
    int location;
  };

  /// Throws with the compiler's message.
  ShaderProgram(const Shader& shader, int pass);
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;
  ~ShaderProgram();

  void Use(Vec2 targetSize) const;
  /// The properties that the shader reads.
  std::span<const Uniform> Uniforms() const { return m_Uniforms; }

 private:
  void ListUniforms();

  unsigned m_Program;
  int m_TargetSizeLocation;
  std::vector<Uniform> m_Uniforms;
};

}  // namespace display
