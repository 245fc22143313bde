#pragma once

#include "display/common.h"
#include "display/render/bitmap.h"
#include "display/render/gpu/texture_handle.h"
#include "engine/assets/asset.h"

namespace display {

enum class TextureFilter { Linear, Nearest };
enum class TextureWrap { Clamp, Repeat };

/// A picture to draw with. Its pixels stay in memory and go to the graphics card when they are first drawn, so a
/// texture can be made and measured where nothing is ever drawn. Texture coordinates (0, 0) are its lower left.
class Texture : public Asset {
  REFLECTED(Texture);

 public:
  explicit Texture(Bitmap pixels);

  static const Ref<Texture>& White();
  static const Ref<Texture>& Black();
  /// The chequer that stands for what could not be loaded.
  static Ref<Texture> NewPlaceholder();

  int Width() const { return m_Width; }
  int Height() const { return m_Height; }
  Vec2 Size() const { return {static_cast<float>(m_Width), static_cast<float>(m_Height)}; }

  /// Empty for a render texture.
  const Bitmap& Pixels() const { return m_Pixels; }
  /// Replaces the pixels from (x, y) on. Only the rows touched are sent to the card again.
  void Paste(const Bitmap& pixels, int x, int y);

  /// Where an atlas keeps a copy of this texture. Drawing switches to the copy by itself, so sprites and the meshes
  /// made from them never need to know.
  struct Packing {
    Ref<Texture> page;
    Rect uv;
  };
  const Packing& PackedAt() const { return m_Packing; }
  void SetPackedAt(Packing packing) { m_Packing = std::move(packing); }

  TextureFilter filter = TextureFilter::Linear;
  TextureWrap wrap = TextureWrap::Clamp;

 protected:
  Texture(int width, int height);

 private:
  friend class GraphicsDevice;

  int m_Width;
  int m_Height;
  Bitmap m_Pixels;
  Packing m_Packing;
  mutable TextureHandle m_Handle;
};

/// A texture to draw into, transparent at first. Without a graphics device it has a size and nothing else.
class RenderTexture : public Texture {
  REFLECTED(RenderTexture);

 public:
  /// Sides are kept within what can be drawn.
  RenderTexture(int width, int height) : Texture(width, height) {}

  /// One from a pool, with whatever was last drawn into it. It goes back when the last reference is dropped.
  static Ref<RenderTexture> Temporary(int width, int height);
  /// Frees the pooled textures that nobody has asked for in a while. Once a frame.
  static void TrimPool();

  void Clear(Rgba color);
  /// What has been drawn. Slow: it waits for the card.
  Bitmap Read() const;
};

}  // namespace display
