/*
 * Reads outline fonts through FreeType, measures them in ems and rasterises single glyphs. Each
 * typeface has its own library and face over font bytes that it keeps in memory. Covering picks
 * the typeface for a character, and the glyph number found there has meaning only in that same
 * typeface. Rasterize changes the size and the glyph slot of the shared face, while the measures
 * use unscaled font units and so do not depend on it.
 */
#include "display/text/typeface.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H

#include "base/system/files.h"

namespace display {
namespace {

/// From the package fonts-wqy-microhei.
constexpr char kDefaultFontPath[] = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
/// For what the default lacks, in this order: Hebrew and Arabic (fonts-dejavu-core), then emoji and other symbols
/// (fonts-symbola). One that is missing is left out.
constexpr const char* kFallbackFontPaths[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                              "/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf"};
constexpr FT_Pos kOutlineUnitsPerPixel = 64;
constexpr FT_Matrix kItalicShear{.xx = 0x10000, .xy = 0x0366A, .yx = 0, .yy = 0x10000};  // 12 degrees

// Incremented before use, so the first typeface gets 1.
std::atomic<uint32_t> s_LastTypefaceId;

FT_Library NewFontLibrary() {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) throw Error("FreeType could not be started");
  return library;
}

}  // namespace

Typeface::Typeface(std::string bytes)
    : m_Id(++s_LastTypefaceId),
      m_Bytes(std::move(bytes)),
      m_Library(NewFontLibrary(), [](FT_Library library) { FT_Done_FreeType(library); }) {
  const auto* data = reinterpret_cast<const FT_Byte*>(m_Bytes.data());
  // FreeType reads from these bytes for as long as the face lives and makes no copy. m_Bytes is
  // therefore declared before m_Library, so that it is destroyed after it.
  if (FT_New_Memory_Face(m_Library.get(), data, std::ssize(m_Bytes), 0, &m_Face) != 0) throw Error("not a font file");
  // ToEms divides by units_per_EM, so zero is refused here.
  if (!FT_IS_SCALABLE(m_Face) || m_Face->units_per_EM == 0) throw Error("not an outline font");
}

const Typeface& Typeface::Default() {
  static const Typeface typeface(ReadFile(kDefaultFontPath));
  return typeface;
}

const Typeface& Typeface::Covering(char32_t code) {
  const Typeface& first = Default();
  if (first.GlyphOf(code) != 0) return first;
  // Loaded when a character is first missing from the default, and kept from then on.
  static const std::vector<std::unique_ptr<Typeface>> fallbacks = [] {
    std::vector<std::unique_ptr<Typeface>> found;
    for (const char* path : kFallbackFontPaths) {
      if (FileExists(path)) found.push_back(std::make_unique<Typeface>(ReadFile(path)));
    }
    return found;
  }();
  for (const auto& fallback : fallbacks) {
    if (fallback->GlyphOf(code) != 0) return *fallback;
  }
  return first;
}

uint32_t Typeface::GlyphOf(char32_t code) const { return FT_Get_Char_Index(m_Face, code); }

float Typeface::Advance(uint32_t glyph) const {
  FT_Fixed advance = 0;
  return FT_Get_Advance(m_Face, glyph, FT_LOAD_NO_SCALE, &advance) == 0 ? ToEms(advance) : 0;
}

float Typeface::Kerning(uint32_t left, uint32_t right) const {
  FT_Vector kerning{};
  return FT_Get_Kerning(m_Face, left, right, FT_KERNING_UNSCALED, &kerning) == 0 ? ToEms(kerning.x) : 0;
}

float Typeface::Ascent() const { return ToEms(m_Face->ascender); }

// What the line height leaves below the ascent, so that the two add up to one line with any gap
// included: a height of 2400 and an ascender of 1900 leave 500 units.
float Typeface::Descent() const { return ToEms(m_Face->height - m_Face->ascender); }

float Typeface::ToEms(long fontUnits) const { return static_cast<float>(fontUnits) / m_Face->units_per_EM; }

GlyphBitmap Typeface::Rasterize(const GlyphRequest& request) const {
  // Light hinting sharpens horizontal strokes and leaves widths as the layout measured them.
  if (FT_Set_Pixel_Sizes(m_Face, 0, request.pixelSize) != 0) return {};
  if (FT_Load_Glyph(m_Face, request.glyph, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0) return {};

  FT_GlyphSlot slot = m_Face->glyph;
  if (request.bold) {
    // At 56 pixels this is 56 / 28 = 2 pixels, or 128 outline units; strokes grow by half as much
    // in height.
    const auto strength = static_cast<FT_Pos>(kBoldWidening * request.pixelSize * kOutlineUnitsPerPixel);
    FT_Outline_EmboldenXY(&slot->outline, strength, strength / 2);
  }
  if (request.italic) FT_Outline_Transform(&slot->outline, &kItalicShear);
  // Phase 1 moves the outline by 64 / 3 = 21 units, about a third of a pixel. All changes to the
  // outline must come before rendering, which replaces it with a bitmap.
  FT_Outline_Translate(&slot->outline, request.phase * kOutlineUnitsPerPixel / GlyphRequest::kPhases, 0);
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return {};

  GlyphBitmap bitmap{.width = static_cast<int>(slot->bitmap.width),
                     .height = static_cast<int>(slot->bitmap.rows),
                     .left = slot->bitmap_left,
                     .top = slot->bitmap_top};
  for (int y = 0; y < bitmap.height; ++y) {
    // Rows can be padded, so they are stepped by pitch but copied by width.
    const uint8_t* row = slot->bitmap.buffer + y * slot->bitmap.pitch;
    bitmap.coverage.insert(bitmap.coverage.end(), row, row + bitmap.width);
  }
  return bitmap;
}

}  // namespace display
