/*
 * Carries draw lists to the card through OpenGL ES and reads pictures back. Draw binds the target,
 * uploads all corners and indices at once, then sets paint and scissor for each batch. Card
 * storage is made on first use, when a handle's device number differs from m_Serial, and changed
 * rows go up when the texture is bound. Destroyed handles only queue their names, which
 * CollectGarbage frees later. Colours on the card are premultiplied, and blending, clearing,
 * uploading and reading all rely on that.
 */
#include "display/render/gpu/graphics_device.h"

#include <GLES3/gl3.h>

namespace display {
namespace {

GraphicsDevice* s_CurrentDevice = nullptr;
// Numbers start at 1, since 0 marks a handle without a device.
int s_DevicesMade = 0;

/// The names that destroyed textures leave for the main thread to free.
struct Garbage {
  struct Names {
    int device;
    GLuint texture;
    GLuint framebuffer;
  };

  /// Never destroyed: textures may outlive any static.
  static Garbage& Instance() {
    static auto* garbage = new Garbage;
    return *garbage;
  }

  std::mutex mutex;
  std::vector<Names> names;
};

void SetAttribute(GLuint index, GLint size, GLenum type, size_t offset) {
  glEnableVertexAttribArray(index);
  glVertexAttribPointer(index, size, type, type == GL_UNSIGNED_BYTE, sizeof(DrawList::Corner),
                        reinterpret_cast<void*>(offset));
}

void SetEnabled(GLenum feature, bool enabled) { enabled ? glEnable(feature) : glDisable(feature); }

/// The card holds colours multiplied by their alpha: filtering those leaves no dark fringes.
void Premultiply(std::span<uint8_t> rgba) {
  for (uint8_t *pixel = rgba.data(), *end = pixel + rgba.size(); pixel != end; pixel += 4) {
    if (pixel[3] == 255) continue;
    // Adding 127 rounds to nearest: 201 at alpha 128 gives (25728 + 127) / 255 = 101, where plain
    // division gives 100.
    for (int channel = 0; channel < 3; ++channel) pixel[channel] = (pixel[channel] * pixel[3] + 127) / 255;
  }
}

void Unpremultiply(std::span<uint8_t> rgba) {
  for (uint8_t *pixel = rgba.data(), *end = pixel + rgba.size(); pixel != end; pixel += 4) {
    if (pixel[3] == 255 || pixel[3] == 0) continue;
    for (int channel = 0; channel < 3; ++channel) {
      // A channel greater than its alpha would pass 255, hence the limit. 101 at alpha 128 gives
      // 201 again.
      pixel[channel] = std::min(255, (pixel[channel] * 255 + pixel[3] / 2) / pixel[3]);
    }
  }
}

void SetScissor(const std::optional<Rect>& clip, Vec2 targetSize) {
  SetEnabled(GL_SCISSOR_TEST, clip.has_value());
  if (!clip) return;
  const auto pixel = [](float at, float size) { return RoundToInt32(Clamp01((at + 1) / 2) * size); };
  // Rounds edges rather than sizes, so that clips which share an edge meet without a gap. At 800
  // pixels, 0.5 becomes 600.
  const int left = pixel(clip->x, targetSize.x), right = pixel(clip->x + clip->width, targetSize.x);
  const int bottom = pixel(clip->y, targetSize.y), top = pixel(clip->y + clip->height, targetSize.y);
  glScissor(left, bottom, std::max(right - left, 0), std::max(top - bottom, 0));
}

}  // namespace

TextureHandle::~TextureHandle() {
  if (device == 0) return;
  const std::lock_guard lock(Garbage::Instance().mutex);
  Garbage::Instance().names.push_back({device, texture, framebuffer});
}

void TextureHandle::MarkStale(int firstRow, int endRow) {
  // An empty range is replaced, not widened, or row 0 would always be included: 0 to 0 marked with
  // 5 to 8 gives 5 to 8.
  staleFirst = staleFirst < staleEnd ? std::min(staleFirst, firstRow) : firstRow;
  staleEnd = std::max(staleEnd, endRow);
}

GraphicsDevice::GraphicsDevice() : m_Serial(++s_DevicesMade) {
  // Thrown before the assignment, so the first device stays current; the destructor does not run
  // for this one.
  if (s_CurrentDevice) throw Error("there is a graphics device already");
  s_CurrentDevice = this;

  glGenVertexArrays(1, &m_VertexArray);
  glGenBuffers(1, &m_VertexBuffer);
  glGenBuffers(1, &m_IndexBuffer);
  glBindVertexArray(m_VertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, m_VertexBuffer);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_IndexBuffer);
  SetAttribute(0, 2, GL_FLOAT, offsetof(DrawList::Corner, position));
  SetAttribute(1, 2, GL_FLOAT, offsetof(DrawList::Corner, uv));
  SetAttribute(2, 4, GL_UNSIGNED_BYTE, offsetof(DrawList::Corner, color));

  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_DITHER);
  // Alpha bitmaps have one byte per pixel, so their rows need not be multiples of the usual four.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

// What is on the card goes with the context.
GraphicsDevice::~GraphicsDevice() { s_CurrentDevice = nullptr; }

GraphicsDevice* GraphicsDevice::Current() { return s_CurrentDevice; }

void GraphicsDevice::Clear(RenderTexture& target, Rgba color) {
  BindTarget(target);
  glClearColor(color.r * color.a, color.g * color.a, color.b * color.a, color.a);
  glClear(GL_COLOR_BUFFER_BIT);
}

void GraphicsDevice::Draw(const DrawList& list, RenderTexture& target) {
  if (list.Indices().empty()) return;
  BindTarget(target);
  // The vertex array remembers the index buffer but not GL_ARRAY_BUFFER, which has to be bound
  // again for the upload.
  glBindVertexArray(m_VertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, m_VertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, list.Corners().size_bytes(), list.Corners().data(), GL_STREAM_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, list.Indices().size_bytes(), list.Indices().data(), GL_STREAM_DRAW);

  for (const DrawList::Batch& batch : list.Batches()) {
    // A camera may see a picture of its own target, which cannot be read while it is written.
    if (batch.paint.texture == &target) continue;
    UsePaint(batch.paint, target);
    SetScissor(batch.clip, target.Size());
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(batch.firstIndex * sizeof(uint32_t)));
    ++m_DrawCallCount;
  }
}

Bitmap GraphicsDevice::Read(const RenderTexture& target) {
  BindTarget(target);
  Bitmap bitmap(target.Width(), target.Height());
  glReadPixels(0, 0, target.Width(), target.Height(), GL_RGBA, GL_UNSIGNED_BYTE, bitmap.Row(0).data());
  for (int y = 0; y < bitmap.Height(); ++y) Unpremultiply(bitmap.Row(y));
  return bitmap;
}

void GraphicsDevice::CopyToWindow(const RenderTexture& picture) {
  // Binds the picture for reading and turns off the scissor, which blits obey; only the drawing
  // side then moves to the window.
  BindTarget(picture);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  const int width = picture.Width(), height = picture.Height();
  glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

void GraphicsDevice::CollectGarbage() {
  const std::lock_guard lock(Garbage::Instance().mutex);
  for (const Garbage::Names& names : Garbage::Instance().names) {
    // Names of an earlier device went with its context, and here the same numbers may belong to
    // live textures.
    if (names.device != m_Serial) continue;
    glDeleteFramebuffers(1, &names.framebuffer);
    glDeleteTextures(1, &names.texture);
  }
  Garbage::Instance().names.clear();
}

void GraphicsDevice::Finish() { glFinish(); }

void GraphicsDevice::BindTarget(const RenderTexture& target) {
  TextureHandle& handle = target.m_Handle;
  // Allocate also zeroes the framebuffer name, so a target from an earlier device gets a new one
  // below.
  if (handle.device != m_Serial) Allocate(target);
  if (handle.framebuffer == 0) {
    glGenFramebuffers(1, &handle.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, handle.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, handle.texture, 0);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, handle.framebuffer);
  glViewport(0, 0, target.Width(), target.Height());
  // A scissor left from the last batch would also cut glClear.
  glDisable(GL_SCISSOR_TEST);
}

void GraphicsDevice::BindTexture(const Texture& texture, int unit) {
  // Comes first, as Allocate and glBindTexture work on the active unit.
  glActiveTexture(GL_TEXTURE0 + unit);
  if (texture.m_Handle.device != m_Serial) Allocate(texture);
  glBindTexture(GL_TEXTURE_2D, texture.m_Handle.texture);
  UploadStaleRows(texture);

  // Set at each bind, so that changes to the texture's public fields take effect without an
  // upload.
  const GLint filter = texture.filter == TextureFilter::Linear ? GL_LINEAR : GL_NEAREST;
  const GLint wrap = texture.wrap == TextureWrap::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

void GraphicsDevice::Allocate(const Texture& texture) {
  TextureHandle& handle = texture.m_Handle;
  handle.device = m_Serial;
  handle.framebuffer = 0;
  // All rows count as changed, so that BindTexture uploads them; a texture without pixels has
  // none.
  handle.MarkStale(0, texture.Pixels().Height());
  glGenTextures(1, &handle.texture);
  glBindTexture(GL_TEXTURE_2D, handle.texture);

  const bool isAlpha = texture.Pixels().GetFormat() == PixelFormat::Alpha;
  glTexStorage2D(GL_TEXTURE_2D, 1, isAlpha ? GL_R8 : GL_RGBA8, texture.Width(), texture.Height());
  if (isAlpha) {
    // The one channel is read as all four, which makes an alpha texture premultiplied white.
    for (const GLenum channel : {GL_TEXTURE_SWIZZLE_G, GL_TEXTURE_SWIZZLE_B, GL_TEXTURE_SWIZZLE_A}) {
      glTexParameteri(GL_TEXTURE_2D, channel, GL_RED);
    }
  }
  // Storage starts with undefined contents, and without pixels no upload would follow to fill it.
  if (texture.Pixels().Height() == 0) {
    const Bitmap blank(texture.Width(), texture.Height());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, blank.Width(), blank.Height(), GL_RGBA, GL_UNSIGNED_BYTE,
                    blank.Row(0).data());
  }
}

void GraphicsDevice::UploadStaleRows(const Texture& texture) {
  const int first = std::exchange(texture.m_Handle.staleFirst, 0);
  const int count = std::exchange(texture.m_Handle.staleEnd, 0) - first;
  if (count <= 0) return;

  const std::span<const uint8_t> firstRow = texture.Pixels().Row(first);
  // A copy, since premultiplying works in place and the texture keeps its own colours. The rows
  // must lie in memory without gaps.
  std::vector<uint8_t> rows(firstRow.data(), firstRow.data() + firstRow.size() * count);
  const bool isAlpha = texture.Pixels().GetFormat() == PixelFormat::Alpha;
  if (!isAlpha) Premultiply(rows);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, texture.Width(), count, isAlpha ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE,
                  rows.data());
}

void GraphicsDevice::UsePaint(const Paint& paint, const RenderTexture& target) {
  const Shader& shader = paint.material->GetShader();
  const ShaderProgram& program = m_Programs.try_emplace({&shader, paint.pass}, shader, paint.pass).first->second;
  program.Use(target.Size());
  SetEnabled(GL_BLEND, shader.blends);

  int unit = 0;
  for (const auto& [id, kind, location] : program.Uniforms()) {
    // Chosen for each uniform: a property that the paint lacks falls back to the material.
    const ShaderProperties& values =
        paint.properties && paint.properties->Has(id) ? *paint.properties : *paint.material;
    if (kind == ShaderProgram::Uniform::Kind::Texture) {
      // The paint's texture has already been settled by the DrawList, which may have put an atlas
      // page in its place.
      const Texture* texture = id == PropertyId::MainTexture() ? paint.texture : values.GetTexture(id);
      BindTexture(texture ? *texture : *Texture::White(), unit);
      glUniform1i(location, unit++);
    } else if (kind == ShaderProgram::Uniform::Kind::Vector) {
      const Vec4 value = values.GetVector(id);
      glUniform4f(location, value.x, value.y, value.z, value.w);
    } else {
      glUniform1f(location, values.GetFloat(id));
    }
  }
}

}  // namespace display
