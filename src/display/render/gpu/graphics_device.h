#pragma once

#include "display/common.h"
#include "display/render/draw_list.h"
#include "display/render/gpu/shader_program.h"

namespace display {

/// The engine's one user of OpenGL ES. It lives as long as the window's context; logic tests and the server have none.
/// Main thread only.
class GraphicsDevice {
 public:
  /// A context must be current.
  GraphicsDevice();
  ~GraphicsDevice();

  /// Null where nothing is drawn.
  static GraphicsDevice* Current();

  void Clear(RenderTexture& target, Rgba color);
  void Draw(const DrawList& list, RenderTexture& target);
  Bitmap Read(const RenderTexture& target);
  /// Copies a picture to the window's own buffer.
  void CopyToWindow(const RenderTexture& picture);

  /// Frees what destroyed textures have left on the card.
  void CollectGarbage();
  /// Returns when the card has done all it was given.
  void Finish();
  /// Since the device was made.
  int64_t DrawCallCount() const { return m_DrawCallCount; }

 private:
  void BindTarget(const RenderTexture& target);
  void BindTexture(const Texture& texture, int unit);
  void Allocate(const Texture& texture);
  void UploadStaleRows(const Texture& texture);
  void UsePaint(const Paint& paint, const RenderTexture& target);

  const int m_Serial;
  unsigned m_VertexArray = 0;
  unsigned m_VertexBuffer = 0;
  unsigned m_IndexBuffer = 0;
  std::map<std::pair<const Shader*, int>, ShaderProgram> m_Programs;
  int64_t m_DrawCallCount = 0;
};

}  // namespace display
