/*
 * Turns numbers into text by way of Digits, a decimal form on which rounding and scaling are
 * exact. IntegerText and RealText build the Digits and settle what depends on the type:
 * hexadecimal, padded integers, NaN and the infinities. DigitsText then chooses between a letter
 * format and a picture. The writers round their number first and read its sign and exponent
 * afterwards, because rounding can change both.
 */
#include "base/text/number_text.h"

#include <fmt/format.h>

#include <charconv>

#include "base/text/format.h"
#include "base/text/text.h"

namespace base {
namespace {

/// A number in decimal: 0.`digits` times ten to the `point`. No zero leads or ends the digits, so zero has none.
struct Digits {
  // 1234.5 is "12345" with point 4, and 0.05 is "5" with point -1.
  std::string digits;
  int point = 0;
  bool negative = false;

  int Count() const { return static_cast<int>(digits.size()); }
  bool IsZero() const { return digits.empty(); }
  // Positions outside the digits read as zeros, which lets Run pad on both sides without special
  // cases.
  char At(int index) const { return index >= 0 && index < Count() ? digits[index] : '0'; }
  const char* Sign() const { return negative ? "-" : ""; }

  void DropEndingZeros() {
    digits.erase(digits.find_last_not_of('0') + 1);
    // Resets the point and the sign too, so that no "-0" can appear.
    if (IsZero()) *this = {};
  }

  void Shift(int places) { point += IsZero() ? 0 : places; }

  /// Halves go away from zero.
  void KeepDigits(int count) {
    if (count >= Count()) return;
    // A negative `count` reads '0' here, so a number far below the last kept place becomes zero.
    const bool up = At(count) >= '5';
    digits.resize(std::max(count, 0));
    if (up) {
      // Carries over nines: 9.96 to two digits is cut to "99", which empties, becomes "0" with the
      // point moved from 1 to 2, and ends as "1", that is 10.
      digits.erase(digits.find_last_not_of('9') + 1);
      if (digits.empty()) {
        digits = "0";
        ++point;
      }
      ++digits.back();
    }
    DropEndingZeros();
  }

  // Counts from the point: 1234.5 with point 4 and no places keeps four digits. The count may be
  // negative.
  void KeepPlaces(int places) { KeepDigits(point + places); }

  // `from` may lie before the first digit. For 5 with at least three whole digits, Whole asks for
  // three from -2 and gets "005".
  std::string Run(int from, int count) const {
    std::string run;
    for (int i = 0; i < count; ++i) run += At(from + i);
    return run;
  }
  /// With at least `least` digits.
  std::string Whole(int least) const { return Run(point - std::max(point, least), std::max(point, least)); }
  std::string Fraction(int places) const { return places > 0 ? "." + Run(point, places) : ""; }
};

/// The shortest digits that read back as `value`. Rounding starts from these, so 1.005 rounds as it is written.
template <class Real>
Digits ShortestDigits(Real value) {
  // The value must be finite, which RealText sees to. The longest double takes 24 characters at
  // most, so the buffer suffices.
  char text[32];
  const char* end = std::to_chars(text, std::end(text), std::abs(value), std::chars_format::scientific).ptr;
  const auto [mantissa, exponent] = SplitOnce({text, end}, 'e');
  // to_chars writes 1234.5 as "1.2345e+03". Digits puts the point before the first digit rather
  // than after it, so the exponent 3 becomes point 4.
  Digits number{Replace(mantissa, ".", ""), *ParseInt32(exponent) + 1, value < 0};
  number.DropEndingZeros();
  return number;
}

bool GroupEndsBefore(int digitsLeft) { return digitsLeft > 0 && digitsLeft % 3 == 0; }

std::string FixedText(Digits number, int places, bool grouped) {
  // Comes before the sign is read: -0.001 with two places becomes zero and prints as "0.00".
  number.KeepPlaces(places);
  std::string text = number.Sign();
  const std::string whole = number.Whole(1);
  for (int left = whole.size(); char digit : whole) {
    text += digit;
    if (GroupEndsBefore(--left) && grouped) text += ',';
  }
  return text + number.Fraction(places);
}

std::string ScientificText(Digits number, int places, char letter, int exponentDigits) {
  // Rounding comes before the exponent is taken: 9.996 with two places becomes 10, so it prints as
  // 1.00 with exponent 1.
  number.KeepDigits(places + 1);
  const int exponent = number.IsZero() ? 0 : number.point - 1;
  number.Shift(-exponent);
  // The extra column is for the sign: three exponent digits give "+004".
  return fmt::format("{}{}{:+0{}}", FixedText(number, places, false), letter, exponent, exponentDigits + 1);
}

/// Plain digits, unless more than `widest` would stand before the point or more than three zeros after it.
std::string GeneralText(const Digits& number, int widest, char letter) {
  // 0.0001 has point -3 and stays plain; 0.00001 has point -4 and becomes "1E-05".
  if (number.point > widest || number.point < -3) return ScientificText(number, number.Count() - 1, letter, 2);
  return FixedText(number, std::max(number.Count() - number.point, 0), false);
}

/// One section of a picture such as "#,##0.00%".
class Picture {
 public:
  // Parses the section once into marks and counts; Rounded and Draw only read them. An unclosed
  // quote runs to the end of the section.
  explicit Picture(std::string_view section) {
    for (size_t i = 0; i < section.size(); ++i) {
      const char c = section[i];
      if (c == '\'' || c == '"') {
        while (++i < section.size() && section[i] != c) m_Marks.push_back({Mark::Literal, section[i]});
      } else if (c == '\\') {
        if (++i < section.size()) m_Marks.push_back({Mark::Literal, section[i]});
      } else {
        Read(c);
      }
    }
    EndWhole();
  }

  Digits Rounded(Digits number) const {
    number.Shift(m_Shift);
    number.KeepPlaces(m_Places);
    return number;
  }

  /// Without a sign.
  std::string Draw(const Digits& rounded) const {
    const std::string whole = rounded.Whole(m_LeastWhole);
    // Rounding dropped the ending zeros, so this is the number of places in use, or the required
    // ones if more: 2.5 in "0.0#" shows one place.
    const int places = std::max(rounded.Count() - rounded.point, m_LeastPlaces);
    std::string text;
    int left = whole.size(), slots = m_WholeSlots, place = 0;
    // Draws whole digits until `keep` are left.
    const auto drawWholeDownTo = [&](int keep) {
      while (left > keep) {
        text += whole[whole.size() - left];
        if (GroupEndsBefore(--left) && m_Grouped) text += ',';
      }
    };
    for (const Mark& mark : m_Marks) {
      if (mark.kind == Mark::Literal) text += mark.literal;
      // `slots` becomes the number of slots to the right. The first slot thus also draws the
      // surplus: 15551234 in "000-0000" gives "15" there and "1555-1234" in all.
      if (mark.kind == Mark::WholeDigit) drawWholeDownTo(--slots);
      if (mark.kind == Mark::FractionDigit && place < places) text += rounded.At(rounded.point + place++);
      if (mark.kind == Mark::Point) {
        // Draws what no slot has taken, as in ".00", where 12.5 gives "12.50".
        drawWholeDownTo(0);
        if (places > 0) text += '.';
      }
    }
    return text;
  }

 private:
  struct Mark {
    enum { Literal, WholeDigit, Point, FractionDigit } kind;
    char literal = 0;
  };

  void Read(char c) {
    if (c == '0' || c == '#') return m_HasPoint ? ReadFractionDigit(c) : ReadWholeDigit(c);
    if (c == ',') {
      if (!m_HasPoint && m_WholeSlots > 0) ++m_Commas;
    } else if (c == '.') {
      if (!std::exchange(m_HasPoint, true)) m_Marks.push_back({Mark::Point});
    } else {
      if (c == '%') m_Shift += 2;
      m_Marks.push_back({Mark::Literal, c});
    }
  }

  void ReadWholeDigit(char c) {
    m_Marks.push_back({Mark::WholeDigit});
    ++m_WholeSlots;
    // From the leftmost '0' on, each slot must show a digit, even a '#'.
    if (c == '0' || m_LeastWhole > 0) ++m_LeastWhole;
    // A comma between whole slots turns grouping on and is used up, so EndWhole sees only the
    // trailing ones. "#,##0," shows 1234567 as "1,235".
    if (std::exchange(m_Commas, 0) > 0) m_Grouped = true;
  }

  void ReadFractionDigit(char c) {
    m_Marks.push_back({Mark::FractionDigit});
    ++m_Places;
    // The rightmost '0' decides: ".#0" requires two places.
    if (c == '0') m_LeastPlaces = m_Places;
  }

  /// Commas that no whole digit follows each divide by a thousand.
  void EndWhole() { m_Shift -= 3 * m_Commas; }

  std::vector<Mark> m_Marks;
  int m_WholeSlots = 0, m_LeastWhole = 0, m_Places = 0, m_LeastPlaces = 0, m_Shift = 0, m_Commas = 0;
  bool m_HasPoint = false, m_Grouped = false;
};

/// The sections for positive, negative and zero; those not given are empty.
std::array<std::string_view, 3> PictureSections(std::string_view format) {
  std::array<std::string_view, 3> sections;
  for (std::string_view& section : sections) {
    size_t end = 0;
    // A semicolon that is quoted or follows a backslash does not end a section. These rules must
    // match those of Picture's constructor.
    for (char quote = 0; end < format.size() && (quote || format[end] != ';'); ++end) {
      const char c = format[end];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '\'' || c == '"') {
        quote = c;
      } else if (c == '\\') {
        ++end;
      }
    }
    section = format.substr(0, end);
    format.remove_prefix(std::min(end + 1, format.size()));
  }
  return sections;
}

std::string PictureText(const Digits& number, std::string_view format) {
  const auto [positive, negative, zero] = PictureSections(format);
  // A negative section brings its own sign: -5 in "0;(0)" gives "(5)". Without one, the positive
  // section gets a minus in front.
  const bool signInPicture = number.negative && !negative.empty();
  const Picture picture(signInPicture ? negative : positive);
  const Digits rounded = picture.Rounded(number);
  // Tested after rounding, so -0.4 in "0;(0)" is drawn as "0" and not as "(0)".
  if (rounded.IsZero()) return Picture(zero.empty() ? positive : zero).Draw(rounded);
  return (signInPicture ? "" : rounded.Sign()) + picture.Draw(rounded);
}

/// A letter and up to two digits.
struct LetterFormat {
  char letter;
  bool lowerCase;
  std::optional<int> precision;
};

std::optional<LetterFormat> ParseLetterFormat(std::string_view format) {
  if (format.empty()) return LetterFormat{'G', false};
  // Clearing this bit makes an ASCII letter upper case. Digits and picture signs fall outside A to
  // Z and are refused below.
  const char letter = format[0] & ~0x20;
  const std::string_view precision = format.substr(1);
  // No result means that the format is a picture. A letter that names no format still parses, and
  // DigitsText throws for it.
  if (letter < 'A' || letter > 'Z' || precision.size() > 2 || !std::ranges::all_of(precision, IsDigit)) return {};
  return LetterFormat{letter, letter != format[0], ParseInt32(precision)};
}

/// The formats that integers and reals share. `widest` is the most whole digits that the type shows plainly.
std::string DigitsText(Digits number, int widest, std::string_view format) {
  const std::optional<LetterFormat> parsed = ParseLetterFormat(format);
  if (!parsed) return PictureText(number, format);
  const auto [letter, lowerCase, precision] = *parsed;
  const char exponentLetter = lowerCase ? 'e' : 'E';
  switch (letter) {
    case 'E':
      return ScientificText(number, precision.value_or(6), exponentLetter, 3);
    case 'F':
    case 'N':
      return FixedText(number, precision.value_or(2), letter == 'N');
    case 'P':
      number.Shift(2);
      return FixedText(number, precision.value_or(2), true) + "%";
    case 'G':
      // The precision is also the limit for plain digits: 1234.5 in "G3" is cut to 123 with point
      // 4, which exceeds 3, and gives "1.23E+03". "G0" counts as "G".
      if (precision > 0) number.KeepDigits(widest = *precision);
      return GeneralText(number, widest, exponentLetter);
    case 'R':
      return GeneralText(number, widest, 'E');
  }
  throw FormatError(Format("\"{0}\" is not a format for this number", format));
}

}  // namespace

std::string IntegerText(uint64_t bits, int bytes, bool isSigned, std::string_view format) {
  const bool negative = isSigned && static_cast<int64_t>(bits) < 0;
  if (format.empty()) return negative ? std::to_string(static_cast<int64_t>(bits)) : std::to_string(bits);

  // Negating as unsigned also gives the magnitude of the smallest int64_t, which has no positive
  // counterpart.
  Digits number{std::to_string(negative ? 0 - bits : bits), 0, negative};
  // Must come before the zeros are dropped: 1200 has point 4 and keeps only "12".
  number.point = number.Count();
  number.DropEndingZeros();
  if (const std::optional<LetterFormat> parsed = ParseLetterFormat(format)) {
    const int least = std::max(parsed->precision.value_or(1), 1);
    if (parsed->letter == 'D') return number.Sign() + number.Whole(least);
    if (parsed->letter == 'X') {
      // The mask undoes the sign extension: a one-byte -1 gives "FF". `bytes` must be from 1 to 8.
      const std::string hex = fmt::format("{:0{}X}", bits & (~uint64_t{0} >> (64 - 8 * bytes)), least);
      return parsed->lowerCase ? ToLower(hex) : hex;
    }
  }
  // A 64-bit integer has at most 20 digits, so "G" without a precision never turns to an exponent.
  return DigitsText(number, 20, format);
}

std::string RealText(double value, bool isFloat, std::string_view format) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (isFloat) {
    // Narrowed again, so that 0.1f gives the single digit 1 and not the digits of its widened
    // value.
    const Digits number = ShortestDigits(static_cast<float>(value));
    // A number with more significant digits than the usual limit raises it: 16777216 stays plain
    // as a float, while 1e10 becomes "1E+10".
    return DigitsText(number, std::max(number.Count(), 7), format);
  }
  const Digits number = ShortestDigits(value);
  return DigitsText(number, std::max(number.Count(), 15), format);
}

}  // namespace base
