/*
 * Fits text to the pixels of a view, by moving its origin onto a pixel corner and by choosing the
 * resolution for its glyphs.
 */
#include "display/text/pixel_fit.h"

#include "engine/frame/frame.h"

namespace display {
namespace {

bool IsUsableResolution(float pixelsPerUnit) { return pixelsPerUnit > 1e-4f && pixelsPerUnit < 1e6f; }

/// Allows for the rounding in a camera's view far from the origin.
bool IsSameResolution(float a, float b) { return std::abs(a - b) < a * 1e-4f; }

}  // namespace

float PixelGrid::Resolution(const Affine& toWorld) const {
  // The longer axis counts, so unevenly scaled text has enough pixels in both directions.
  return pixelsPerUnit * std::max(toWorld.x.XY().Length(), toWorld.y.XY().Length());
}

Affine PixelGrid::Snapped(Affine toWorld) const {
  if (!IsUsableResolution(pixelsPerUnit)) return toWorld;
  const Vec2 pixel = (toWorld.origin.XY() - origin) * pixelsPerUnit;
  const Vec2 corner{std::floor(pixel.x + 0.5f), std::floor(pixel.y + 0.5f)};
  toWorld.origin = ToVec3(origin + corner / pixelsPerUnit, toWorld.origin.z);
  return toWorld;
}

bool TextResolution::Follow(const PixelGrid& grid, const Affine& toWorld) {
  // Of several cameras that see the text, the first counts.
  if (std::exchange(m_LastFrame, Frame::Count()) == Frame::Count()) return false;
  const float drawn = grid.Resolution(toWorld);
  if (!IsUsableResolution(drawn)) return false;

  // From a value of 1, drawings at 1.5, 1.8 and 1.8 change it only at the third, when two in a row
  // agree. A drawing at 2.1 changes it at once.
  const bool atRest = IsSameResolution(std::exchange(m_LastDrawn, drawn), drawn);
  const bool tooCoarse = drawn > 2 * m_Value;
  if (IsSameResolution(drawn, m_Value) || !(atRest || tooCoarse)) return false;
  m_Value = drawn;
  return true;
}

void TextResolution::Guess(const PixelGrid& grid, const Affine& toWorld) {
  // `m_LastDrawn` is 0 until Follow has taken in a usable drawing; from then on guesses are
  // ignored.
  if (m_LastDrawn == 0 && IsUsableResolution(grid.Resolution(toWorld))) m_Value = grid.Resolution(toWorld);
}

}  // namespace display
