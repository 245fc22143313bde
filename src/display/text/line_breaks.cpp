/*
 * Finds where lines may break, by ICU's rules, and classifies single characters for layout. The
 * one breaker is given new text at each call, so two threads must not run FindLineBreaks at once.
 */
#include "display/text/line_breaks.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>

#include "base/text/text.h"

namespace display {
namespace {

/// Opening one costs far more than a label's layout, so there is just this one.
UBreakIterator* LineBreaker() {
  static const icu::LocalUBreakIteratorPointer breaker([] {
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* opened = ubrk_open(UBRK_LINE, "zh", nullptr, 0, &status);
    if (U_FAILURE(status)) throw Error(Format("The line-breaking rules could not be loaded: {0}", u_errorName(status)));
    return opened;
  }());
  return breaker.getAlias();
}

}  // namespace

std::vector<bool> FindLineBreaks(std::u32string_view text) {
  const std::u16string units = ToUtf16(FromUtf32(text));
  UBreakIterator* breaker = LineBreaker();
  UErrorCode status = U_ZERO_ERROR;
  // The breaker reads from `units` without copying it, so the string has to outlive the loop
  // below.
  ubrk_setText(breaker, units.data(), static_cast<int32_t>(units.size()), &status);

  std::vector<bool> breaks(text.size());
  int32_t boundary = ubrk_next(breaker);
  int32_t unit = 0;
  // Boundaries count UTF-16 units, the result code points. For U+1F600, a space and "a", the
  // boundary at unit 3 marks index 2. The boundary at the text's end is not marked.
  for (size_t i = 0; i < text.size(); unit += U16_LENGTH(text[i++])) {
    if (unit != boundary) continue;
    breaks[i] = true;
    boundary = ubrk_next(breaker);
  }
  return breaks;
}

bool IsLineEnd(char32_t code) { return code == U'\n' || code == U'\u2028' || code == U'\u2029'; }

bool IsBreakingSpace(char32_t code) { return u_isWhitespace(code); }

bool IsIgnorable(char32_t code) {
  // A tab is a control character too, and is kept for its width.
  return IsLineEnd(code) || (code != U'\t' && u_iscntrl(code)) ||
         u_hasBinaryProperty(code, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

}  // namespace display
