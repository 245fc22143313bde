#pragma once

#include <filesystem>

#include "display/common.h"
#include "display/render/rgba32.h"

namespace display {

enum class PixelFormat {
  Rgba,   ///< Four bytes a pixel; colour is not multiplied by alpha.
  Alpha,  ///< One byte a pixel, drawn as white: glyphs and masks.
};

/// Pixels in memory. Like everything else in the engine they count from the lower left: row 0 is the bottom one.
/// The rows follow each other without gaps.
class Bitmap {
 public:
  /// The longest side of any bitmap or texture.
  static constexpr int kMaxSide = 8192;

  Bitmap() = default;
  /// Transparent. Throws when a side is not within 1 to kMaxSide.
  Bitmap(int width, int height, PixelFormat format = PixelFormat::Rgba);
  static Bitmap Filled(int width, int height, Rgba32 color);

  /// Reads the bytes of a PNG or SVG file, or throws. An SVG gets `svgScale` pixels to each of its units.
  static Bitmap Decode(std::string_view bytes, float svgScale = 1);
  void SavePng(const std::filesystem::path& file) const;

  int Width() const { return m_Width; }
  int Height() const { return m_Height; }
  PixelFormat GetFormat() const { return m_Format; }
  int BytesPerPixel() const { return m_Format == PixelFormat::Rgba ? 4 : 1; }

  /// Rows, and the positions of Pixel and SetPixel, throw when they lie outside.
  std::span<uint8_t> Row(int y);
  std::span<const uint8_t> Row(int y) const;
  Rgba32 Pixel(int x, int y) const;
  void SetPixel(int x, int y, Rgba32 color);

  /// Replaces the pixels from (x, y) on by `source`, which must have this format and fit.
  void Paste(const Bitmap& source, int x, int y);

 private:
  int m_Width = 0;
  int m_Height = 0;
  PixelFormat m_Format = PixelFormat::Rgba;
  std::vector<uint8_t> m_Bytes;
};

}  // namespace display
