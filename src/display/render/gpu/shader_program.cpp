/*
 * Builds a program from the fixed vertex stage and a fragment stage joined from the prelude, the
 * pass number and the shader's source, then lists the uniforms that a paint must fill. Use has to
 * come before their values are set, since OpenGL gives them to the program in use.
 */
#include "display/render/gpu/shader_program.h"

#include <GLES3/gl3.h>

namespace display {
namespace {

// The locations 0 to 2 match the attributes that GraphicsDevice sets. The tint comes out
// premultiplied: red 1 at alpha 0.5 becomes 0.5.
constexpr char kVertexStage[] = R"(#version 300 es
  layout(location = 0) in vec2 cornerPosition;
  layout(location = 1) in vec2 cornerUv;
  layout(location = 2) in vec4 cornerColor;
  uniform vec4 _Color;
  out vec2 uv;
  out vec4 tint;

  void main() {
    vec4 color = cornerColor * _Color;
    tint = vec4(color.rgb, 1.0) * clamp(color.a, 0.0, 1.0);
    uv = cornerUv;
    gl_Position = vec4(cornerPosition, 0.0, 1.0);
  })";

// The shader's source must define Shade, and can read what is declared here and PASS.
constexpr char kFragmentPrelude[] = R"(#version 300 es
  precision highp float;
  uniform sampler2D _MainTex;
  uniform vec2 _TargetSize;
  in vec2 uv;
  in vec4 tint;
  out vec4 shaded;

  vec4 Shade();
  void main() { shaded = Shade(); }
)";

/// Returns what the compiler has to say.
std::string AttachStage(GLuint program, GLenum kind, const std::string& source) {
  const GLuint stage = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(stage, 1, &text, nullptr);
  glCompileShader(stage);
  char message[1024] = "";
  glGetShaderInfoLog(stage, sizeof message, nullptr, message);
  glAttachShader(program, stage);
  // Only marks the stage, which lives on while it is attached to the program.
  glDeleteShader(stage);
  return message;
}

}  // namespace

ShaderProgram::ShaderProgram(const Shader& shader, int pass) : m_Program(glCreateProgram()) {
  const std::string fragmentStage =
      Format("{0}const int PASS = {1};\n#line 1\n{2}", kFragmentPrelude, pass, shader.source);
  std::string messages = AttachStage(m_Program, GL_VERTEX_SHADER, kVertexStage);
  messages += AttachStage(m_Program, GL_FRAGMENT_SHADER, fragmentStage);
  glLinkProgram(m_Program);

  GLint linked = GL_FALSE;
  glGetProgramiv(m_Program, GL_LINK_STATUS, &linked);
  if (!linked) {
    // The destructor does not run when the constructor throws.
    glDeleteProgram(m_Program);
    throw Error(Format("the shader \"{0}\" does not compile: {1}", shader.name, messages));
  }
  m_TargetSizeLocation = glGetUniformLocation(m_Program, "_TargetSize");
  ListUniforms();
}

ShaderProgram::~ShaderProgram() { glDeleteProgram(m_Program); }

void ShaderProgram::Use(Vec2 targetSize) const {
  glUseProgram(m_Program);
  glUniform2f(m_TargetSizeLocation, targetSize.x, targetSize.y);
}

void ShaderProgram::ListUniforms() {
  GLint count = 0;
  glGetProgramiv(m_Program, GL_ACTIVE_UNIFORMS, &count);
  for (GLint i = 0; i < count; ++i) {
    char name[128];
    GLint size;
    GLenum type;
    glGetActiveUniform(m_Program, i, sizeof name, nullptr, &size, &type, name);
    const int location = glGetUniformLocation(m_Program, name);
    // _TargetSize, a vec2, matches none of these and is left to Use.
    if (type == GL_FLOAT) m_Uniforms.push_back({name, Uniform::Kind::Float, location});
    if (type == GL_FLOAT_VEC4) m_Uniforms.push_back({name, Uniform::Kind::Vector, location});
    if (type == GL_SAMPLER_2D) m_Uniforms.push_back({name, Uniform::Kind::Texture, location});
  }
}

}  // namespace display
