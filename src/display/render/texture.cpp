/*
 * Makes textures in main memory and lends render textures from a shared pool. No call gives one
 * back: the pool goes by the reference count, so a texture is free again once the pool's own
 * reference is the last. Temporary hands out a free texture of the same size or adds a new one,
 * and TrimPool drops those that stay free for long.
 */
#include "display/render/texture.h"

#include "display/render/gpu/graphics_device.h"

namespace display {
namespace {

// TrimPool compares with greater-than, so a texture goes at the 61st trim in a row that finds it
// free.
constexpr int kFramesInPool = 60;

struct PooledTarget {
  Ref<RenderTexture> texture;
  int idleFrames = 0;

  bool IsFree() const { return texture->RefCount() == 1; }
};

std::vector<PooledTarget> s_PooledTargets;

}  // namespace

DESCRIBE(Texture, "Engine");
DESCRIBE(RenderTexture, "Engine");
DESCRIBE_ENUM(TextureFilter, "Engine", Linear, Nearest);
DESCRIBE_ENUM(TextureWrap, "Engine", Clamp, Repeat);

Texture::Texture(Bitmap pixels) : Texture(pixels.Width(), pixels.Height()) { m_Pixels = std::move(pixels); }

Texture::Texture(int width, int height)
    : m_Width(std::clamp(width, 1, Bitmap::kMaxSide)), m_Height(std::clamp(height, 1, Bitmap::kMaxSide)) {}

const Ref<Texture>& Texture::White() {
  static const Ref<Texture> texture = Make<Texture>(Bitmap::Filled(1, 1, Rgba32::White()));
  return texture;
}

const Ref<Texture>& Texture::Black() {
  static const Ref<Texture> texture = Make<Texture>(Bitmap::Filled(1, 1, {0, 0, 0, 255}));
  return texture;
}

Ref<Texture> Texture::NewPlaceholder() {
  constexpr int kSide = 32;
  constexpr int kCell = 8;
  Bitmap pixels(kSide, kSide);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      // With cells of 8 pixels, (0, 0) sums to 0 and is magenta, while (8, 0) sums to 1 and is
      // black.
      pixels.SetPixel(x, y, (x / kCell + y / kCell) % 2 ? Rgba32{0, 0, 0, 255} : Rgba32{255, 0, 255, 255});
    }
  }
  return Make<Texture>(std::move(pixels));
}

void Texture::Paste(const Bitmap& pixels, int x, int y) {
  m_Pixels.Paste(pixels, x, y);
  m_Handle.MarkStale(y, y + pixels.Height());
  // A copy in an atlas still shows the old pixels, so drawing must stop using it.
  m_Packing = {};
}

Ref<RenderTexture> RenderTexture::Temporary(int width, int height) {
  // Pooled textures have clamped sides, so a request beyond the limits would match none of them
  // and add another each time.
  width = std::clamp(width, 1, Bitmap::kMaxSide);
  height = std::clamp(height, 1, Bitmap::kMaxSide);
  for (PooledTarget& pooled : s_PooledTargets) {
    if (!pooled.IsFree() || pooled.texture->Width() != width || pooled.texture->Height() != height) continue;
    pooled.idleFrames = 0;
    // The former borrower may have changed it.
    pooled.texture->filter = TextureFilter::Linear;
    return pooled.texture;
  }
  return s_PooledTargets.emplace_back(Make<RenderTexture>(width, height)).texture;
}

void RenderTexture::TrimPool() {
  for (PooledTarget& pooled : s_PooledTargets) pooled.idleFrames = pooled.IsFree() ? pooled.idleFrames + 1 : 0;
  std::erase_if(s_PooledTargets, [](const PooledTarget& pooled) { return pooled.idleFrames > kFramesInPool; });
}

void RenderTexture::Clear(Rgba color) {
  if (GraphicsDevice* device = GraphicsDevice::Current()) device->Clear(*this, color);
}

Bitmap RenderTexture::Read() const {
  GraphicsDevice* device = GraphicsDevice::Current();
  return device ? device->Read(*this) : Bitmap(Width(), Height());
}

}  // namespace display
