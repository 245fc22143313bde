#pragma once

#include "display/common.h"
#include "display/text/typeface.h"
#include "engine/assets/asset.h"

namespace display {

/// A `.ttf`, `.otf` or `.ttc` file. A text without one is set in the default typeface.
class Font : public Asset {
  REFLECTED(Font);

 public:
  /// Looks like the default typeface. It stands for a file that is damaged.
  Font() = default;
  /// Throws when `bytes` are not an outline font.
  explicit Font(std::string bytes) : m_Typeface(std::in_place, std::move(bytes)) {}

  const Typeface& GetTypeface() const { return m_Typeface ? *m_Typeface : Typeface::Default(); }

 private:
  std::optional<Typeface> m_Typeface;
};

}  // namespace display
