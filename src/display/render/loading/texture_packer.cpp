/*
 * Lays textures out in rows on shared pages and tells each texture where its copy lies.
 * PackTextures drops what cannot be packed, sorts the rest by height and gives each a place.
 * Whenever a page is full, and once more at the end, MakePage draws the places gathered so far
 * into one bitmap, which becomes the page's texture.
 */
#include "display/render/loading/texture_packer.h"

namespace display {
namespace {

/// The least that OpenGL ES 3 promises.
constexpr int kPageSide = 2048;
/// Each copy is framed by a repeat of its edge, so that filtering never reaches a neighbour.
constexpr int kFrame = 1;

// The lower left of the picture itself, inside its frame. The pointer is borrowed: the list in
// PackTextures keeps the texture alive until its page is made.
struct PagePlace {
  Texture* texture;
  int x;
  int y;
};

// With a frame on both sides, the longest side that fits is 2046. This limit also means that a
// texture always fits on an empty page.
bool CanBePacked(const Texture& texture) {
  return texture.Pixels().Height() > 0 && texture.Pixels().GetFormat() == PixelFormat::Rgba &&
         texture.wrap == TextureWrap::Clamp && texture.filter == TextureFilter::Linear &&
         std::max(texture.Width(), texture.Height()) + 2 * kFrame <= kPageSide;
}

void PasteFramed(Bitmap& page, const Bitmap& pixels, int left, int bottom) {
  page.Paste(pixels, left, bottom);
  const int width = pixels.Width(), height = pixels.Height();
  // Clamping maps a place in the frame to the nearest pixel of the picture: (-1, -1) repeats pixel
  // (0, 0).
  const auto repeatEdge = [&](int x, int y) {
    page.SetPixel(left + x, bottom + y, pixels.Pixel(std::clamp(x, 0, width - 1), std::clamp(y, 0, height - 1)));
  };
  // The rows take in the four corners, so the columns below need not.
  for (int x = -1; x <= width; ++x) repeatEdge(x, -1), repeatEdge(x, height);
  for (int y = 0; y < height; ++y) repeatEdge(-1, y), repeatEdge(width, y);
}

void MakePage(std::span<const PagePlace> places) {
  // The page is only as large as its contents: a lone 100 by 50 texture, placed at (1, 1), makes a
  // page of 102 by 52.
  int width = 1, height = 1;
  for (const auto& [texture, x, y] : places) {
    width = std::max(width, x + texture->Width() + kFrame);
    height = std::max(height, y + texture->Height() + kFrame);
  }
  Bitmap pixels(width, height);
  for (const auto& [texture, x, y] : places) PasteFramed(pixels, texture->Pixels(), x, y);

  const Ref<Texture> page = Make<Texture>(std::move(pixels));
  for (const auto& [texture, x, y] : places) {
    const Vec2 corner = ToVec2({x, y}) / page->Size(), size = texture->Size() / page->Size();
    texture->SetPackedAt({page, {corner.x, corner.y, size.x, size.y}});
  }
}

}  // namespace

void PackTextures(std::vector<Ref<Texture>> textures) {
  std::unordered_set<const Texture*> seen;
  // A texture listed twice would otherwise take up two places.
  std::erase_if(textures,
                [&](const auto& texture) { return !CanBePacked(*texture) || !seen.insert(&*texture).second; });
  std::ranges::stable_sort(textures, std::greater(), [](const auto& texture) { return texture->Height(); });

  // Shelves, from the tallest up: the first texture of each sets its height.
  std::vector<PagePlace> places;
  int x = 0, shelfBottom = 0, shelfTop = 0;
  for (const Ref<Texture>& texture : textures) {
    const int width = texture->Width() + 2 * kFrame, height = texture->Height() + 2 * kFrame;
    // Three textures of 1000 by 600 take 1002 by 602 each. Two fill the first shelf up to 2004,
    // and the third starts a new one at height 602.
    if (x + width > kPageSide) {
      x = 0;
      shelfBottom = shelfTop;
    }
    // Only reached above the first shelf, so there are always places to make a page of.
    if (shelfBottom + height > kPageSide) {
      MakePage(std::exchange(places, {}));
      x = shelfBottom = shelfTop = 0;
    }
    places.push_back({texture.Get(), x + kFrame, shelfBottom + kFrame});
    x += width;
    shelfTop = std::max(shelfTop, shelfBottom + height);
  }
  if (!places.empty()) MakePage(places);
}

}  // namespace display
