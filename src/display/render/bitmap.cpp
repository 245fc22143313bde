/*
 * Decodes PNG and SVG bytes into a pixel buffer, edits its pixels and writes it out as a PNG.
 * Decode and SavePng both go through a four-channel SDL surface, and RowFromBottom turns the row
 * order over between the two layouts. Pixel, SetPixel and Paste reach the bytes through Row, which
 * checks the row index before it computes an offset.
 */
#include "display/render/bitmap.h"

#include <SDL.h>
#include <SDL_image.h>

namespace display {
namespace {

using SurfacePointer = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// Takes ownership, so that the surface is freed even when a later step throws.
SurfacePointer CheckedSurface(SDL_Surface* surface) {
  if (!surface) throw Error(Format("not a readable PNG or SVG image: {0}", SDL_GetError()));
  return {surface, SDL_FreeSurface};
}

// The stream reads `bytes` in place, so they must stay valid during the call; the returned surface
// owns its pixels.
SurfacePointer DecodeSurface(std::string_view bytes, float svgScale) {
  const std::unique_ptr<SDL_RWops, decltype(&SDL_RWclose)> stream(
      SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), SDL_RWclose);
  // SDL gives no stream for a length of zero.
  if (!stream) throw Error("the image file is empty");
  // The format tests put the stream back where it was, so the next test or load starts at the
  // first byte.
  if (IMG_isPNG(stream.get())) return CheckedSurface(IMG_LoadPNG_RW(stream.get()));
  if (!IMG_isSVG(stream.get())) throw Error("not a PNG or SVG image");

  // The first load tells the natural size, from which the scaled one is worked out.
  SurfacePointer natural = CheckedSurface(IMG_LoadSVG_RW(stream.get()));
  if (svgScale == 1) return natural;
  const float width = std::round(natural->w * svgScale);
  const float height = std::round(natural->h * svgScale);
  // Tested as floats, before the casts, because a float beyond the range of int has no defined
  // conversion. The negated form also rejects a scale that is not a number. An image of 100 by 40
  // at 0.01 rounds to 1 by 0 and throws.
  if (!(std::min(width, height) >= 1 && std::max(width, height) <= Bitmap::kMaxSide)) {
    throw Error("the scale makes the image too large or too small");
  }
  // The first load has read to the end.
  SDL_RWseek(stream.get(), 0, RW_SEEK_SET);
  return CheckedSurface(IMG_LoadSizedSVG_RW(stream.get(), static_cast<int>(width), static_cast<int>(height)));
}

/// Surfaces count their rows from the top.
uint8_t* RowFromBottom(SDL_Surface& surface, int y) {
  // Steps by pitch, since SDL may pad its rows. With a height of 3, y = 0 gives surface row 2.
  return static_cast<uint8_t*>(surface.pixels) + static_cast<size_t>(surface.h - 1 - y) * surface.pitch;
}

}  // namespace

Bitmap::Bitmap(int width, int height, PixelFormat format) : m_Width(width), m_Height(height), m_Format(format) {
  // Comes before the resize, where a negative side would turn into a huge unsigned size.
  if (std::min(width, height) < 1 || std::max(width, height) > kMaxSide) {
    throw Error(Format("an image cannot be {0} by {1} pixels", width, height));
  }
  m_Bytes.resize(static_cast<size_t>(width) * height * BytesPerPixel());
}

Bitmap Bitmap::Filled(int width, int height, Rgba32 color) {
  Bitmap bitmap(width, height);
  for (int x = 0; x < width; ++x) bitmap.SetPixel(x, 0, color);
  // Only the bottom row is set pixel by pixel; the others are copies of it.
  for (int y = 1; y < height; ++y) std::copy_n(bitmap.Row(0).data(), bitmap.Row(0).size(), bitmap.Row(y).data());
  return bitmap;
}

Bitmap Bitmap::Decode(std::string_view bytes, float svgScale) {
  // The decoded surface is a temporary that lives until the conversion is done. RGBA32 means the
  // bytes r, g, b, a in memory on any byte order.
  const SurfacePointer surface =
      CheckedSurface(SDL_ConvertSurfaceFormat(DecodeSurface(bytes, svgScale).get(), SDL_PIXELFORMAT_RGBA32, 0));
  Bitmap bitmap(surface->w, surface->h);
  for (int y = 0; y < surface->h; ++y) std::copy_n(RowFromBottom(*surface, y), surface->w * 4, bitmap.Row(y).data());
  return bitmap;
}

void Bitmap::SavePng(const std::filesystem::path& file) const {
  const SurfacePointer surface =
      CheckedSurface(SDL_CreateRGBSurfaceWithFormat(0, m_Width, m_Height, 32, SDL_PIXELFORMAT_RGBA32));
  for (int y = 0; y < m_Height; ++y) {
    // Relies on Rgba32 being laid out as those same four bytes. Pixel widens the Alpha format, so
    // a mask is saved as white with its alpha.
    auto* row = reinterpret_cast<Rgba32*>(RowFromBottom(*surface, y));
    for (int x = 0; x < m_Width; ++x) row[x] = Pixel(x, y);
  }
  // A bare file name has no parent, and so no directory to make.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
  if (IMG_SavePNG(surface.get(), file.c_str()) != 0) {
    throw Error(Format("cannot write {0}: {1}", file.string(), SDL_GetError()));
  }
}

std::span<const uint8_t> Bitmap::Row(int y) const {
  if (y < 0 || y >= m_Height) ThrowBadIndex(y, m_Height);
  const size_t length = static_cast<size_t>(m_Width) * BytesPerPixel();
  return std::span(m_Bytes).subspan(y * length, length);
}

std::span<uint8_t> Bitmap::Row(int y) {
  // Without as_const this overload would call itself for ever.
  const auto row = std::as_const(*this).Row(y);
  return {const_cast<uint8_t*>(row.data()), row.size()};
}

Rgba32 Bitmap::Pixel(int x, int y) const {
  // The offset is widened first, so that a large x cannot overflow and land back inside the row.
  const uint8_t* pixel = &At(Row(y), static_cast<long long>(x) * BytesPerPixel());
  if (m_Format == PixelFormat::Alpha) return {255, 255, 255, *pixel};
  return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

void Bitmap::SetPixel(int x, int y, Rgba32 color) {
  const uint8_t channels[] = {color.r, color.g, color.b, color.a};
  const int count = BytesPerPixel();
  // Copies the last `count` channels: all four for Rgba, only the alpha for Alpha.
  std::copy_n(std::end(channels) - count, count, &At(Row(y), static_cast<long long>(x) * count));
}

void Bitmap::Paste(const Bitmap& source, int x, int y) {
  if (source.m_Format != m_Format) throw Error("the pasted pixels have another format");
  // Subtracting avoids an overflow in x + width. A source 10 wide on a bitmap 8 wide gives a limit
  // of -2, which even x = 0 exceeds.
  if (x < 0 || y < 0 || x > m_Width - source.m_Width || y > m_Height - source.m_Height) {
    throw Error("the pasted pixels do not fit");
  }
  for (int row = 0; row < source.m_Height; ++row) {
    std::ranges::copy(source.Row(row), Row(y + row).begin() + x * BytesPerPixel());
  }
}

}  // namespace display
