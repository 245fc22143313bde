#include "server/social/names.h"

#include <unicode/uchar.h>

#include "base/text/text.h"

namespace server {
namespace {

/// A line break or an escape would break the lines that show the name, and a change of direction would turn what is
/// shown after it, also the text around the name.
bool BreaksTheText(char32_t codePoint) {
  const int8_t category = u_charType(codePoint);
  return category == U_CONTROL_CHAR || category == U_LINE_SEPARATOR || category == U_PARAGRAPH_SEPARATOR ||
         u_hasBinaryProperty(codePoint, UCHAR_BIDI_CONTROL);
}

}  // namespace

bool IsFitName(std::string_view name) {
  if (!IsValidUtf8(name)) return false;
  const int length = Utf16Length(name);
  if (length < 1 || length > kMaxNameLength) return false;
  bool shows = false;
  for (size_t offset = 0; offset < name.size();) {
    const char32_t codePoint = NextCodePoint(name, offset);
    if (BreaksTheText(codePoint)) return false;
    shows = shows || !DrawsNothing(codePoint);
  }
  return shows;
}

}  // namespace server
