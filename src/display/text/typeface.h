#pragma once

#include "display/common.h"

struct FT_FaceRec_;
struct FT_LibraryRec_;

namespace display {

/// One glyph as it is to be rasterised.
struct GlyphRequest {
  /// A glyph can be shifted right by a fraction of a pixel, in this many steps.
  static constexpr int kPhases = 3;

  uint32_t glyph = 0;
  int pixelSize = 0;
  int phase = 0;
  bool bold = false;
  bool italic = false;

  friend auto operator<=>(const GlyphRequest&, const GlyphRequest&) = default;
};

struct GlyphBitmap {
  int width = 0;
  int height = 0;
  /// From the pen to the bitmap's upper left corner, in pixels, y up.
  int left = 0;
  int top = 0;
  /// Rows from the top down.
  std::vector<uint8_t> coverage;
};

/// An outline font file. Measures are in ems and unhinted, so that a layout holds at every scale. Main thread only.
class Typeface {
 public:
  /// What synthetic bold adds to a glyph's width.
  static constexpr float kBoldWidening = 1.0f / 28;

  /// Throws when `bytes` are not an outline font.
  explicit Typeface(std::string bytes);

  /// The system's font for Chinese and Latin text, which also fills the gaps of every other font.
  static const Typeface& Default();
  /// The default typeface if it has the character; else the first of the system's fallback fonts that has it (for
  /// Hebrew, Arabic, emoji), or the default again, to draw it as missing.
  static const Typeface& Covering(char32_t code);

  /// Never reused, so it can key a cache that outlives the typeface.
  uint32_t Id() const { return m_Id; }

  /// 0, the glyph for "missing", when the font lacks the character.
  uint32_t GlyphOf(char32_t code) const;
  float Advance(uint32_t glyph) const;
  float Kerning(uint32_t left, uint32_t right) const;
  float Ascent() const;
  /// Positive below the baseline.
  float Descent() const;

  /// Empty for a blank or damaged glyph.
  GlyphBitmap Rasterize(const GlyphRequest& request) const;

 private:
  float ToEms(long fontUnits) const;

  uint32_t m_Id;
  std::string m_Bytes;
  std::unique_ptr<FT_LibraryRec_, void (*)(FT_LibraryRec_*)> m_Library;
  FT_FaceRec_* m_Face = nullptr;  // belongs to m_Library
};

}  // namespace display
