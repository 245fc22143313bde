/*
 * Reads colours from hex digits or names and writes them as bytes, hex or text. A name leads to
 * its hex entry in the table, which goes back through Parse, so both forms end in ParseHexColour.
 */
#include "base/math/rgba.h"

#include "base/text/format.h"
#include "base/text/text.h"

namespace base {
namespace {

constexpr std::pair<std::string_view, std::string_view> kColourNames[] = {
    {"aqua", "#00ffff"},   {"black", "#000000"},     {"blue", "#0000ff"},    {"brown", "#a52a2a"},
    {"cyan", "#00ffff"},   {"darkblue", "#00008b"},  {"fuchsia", "#ff00ff"}, {"green", "#008000"},
    {"grey", "#808080"},   {"lightblue", "#add8e6"}, {"lime", "#00ff00"},    {"magenta", "#ff00ff"},
    {"maroon", "#800000"}, {"navy", "#000080"},      {"olive", "#808000"},   {"orange", "#ffa500"},
    {"purple", "#800080"}, {"red", "#ff0000"},       {"silver", "#c0c0c0"},  {"teal", "#008080"},
    {"white", "#ffffff"},  {"yellow", "#ffff00"},
};

std::optional<Rgba> ParseHexColour(std::string_view digits) {
  std::string full;
  // Short forms double each digit: "f80" becomes "ff8800" and gets an opaque alpha next, while
  // "f80c" becomes "ff8800cc" with its own.
  for (char digit : digits) full.append(digits.size() <= 4 ? 2 : 1, digit);
  if (full.size() == 6) full += "ff";
  const std::optional<std::string> bytes = FromHex(full);
  // Whatever does not come to four bytes gives no colour, a lone "#" included.
  if (!bytes || bytes->size() != 4) return std::nullopt;
  return Rgba::FromBytes((*bytes)[0], (*bytes)[1], (*bytes)[2], (*bytes)[3]);
}

}  // namespace

std::optional<Rgba> Rgba::Parse(std::string_view text) {
  if (text.starts_with('#')) return ParseHexColour(text.substr(1));
  for (const auto& [name, hex] : kColourNames) {
    // Recurses one level at most, as each hex entry starts with '#'.
    if (EqualsIgnoringCase(name, text)) return Parse(hex);
  }
  return std::nullopt;
}

std::array<uint8_t, 4> Rgba::ToBytes() const {
  // Truncate does the clamping: 1.2 gives 306 and then 255, a negative channel or NaN gives 0. 0.5
  // gives 127.5, which rounds to the even 128.
  const auto byte = [](float channel) { return Truncate<uint8_t>(RoundHalfEven(channel * 255)); };
  return {byte(r), byte(g), byte(b), byte(a)};
}

std::string Rgba::ToHex() const {
  const auto bytes = ToBytes();
  return Format("{0:X2}{1:X2}{2:X2}{3:X2}", bytes[0], bytes[1], bytes[2], bytes[3]);
}

std::string Rgba::ToString() const { return Format("RGBA({0:F3}, {1:F3}, {2:F3}, {3:F3})", r, g, b, a); }

}  // namespace base
