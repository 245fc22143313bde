/*
 * Converts bytes to and from Base64 and hexadecimal with one pair of bit-shifting loops, which
 * take the alphabet and the bits per letter. The public functions add what the loops leave out:
 * padding, blanks and letter case.
 */
#include "base/text/text.h"

namespace base {
namespace {

constexpr std::string_view kBase64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kHexAlphabet = "0123456789abcdef";

/// Spells bytes with one letter for each `width` bits.
std::string SpellBits(std::string_view bytes, std::string_view alphabet, int width) {
  std::string text;
  uint32_t pending = 0;
  int count = 0;
  // Byte 0x4D at width 6 gives 010011, "T", and leaves 01. The line after the loop fills that up
  // to 010000, "Q". The remainder works as a bit mask because each alphabet has 2^`width` letters.
  for (uint8_t byte : bytes) {
    pending = pending << 8 | byte;
    for (count += 8; count >= width; count -= width) text += alphabet[(pending >> (count - width)) % alphabet.size()];
  }
  if (count > 0) text += alphabet[(pending << (width - count)) % alphabet.size()];
  return text;
}

std::optional<std::string> ReadBits(std::string_view text, std::string_view alphabet, int width) {
  std::string bytes;
  uint32_t pending = 0;
  int count = 0;
  for (char letter : text) {
    const size_t value = alphabet.find(letter);
    if (value == alphabet.npos) return std::nullopt;
    pending = pending << width | value;
    for (count += width; count >= 8; count -= 8) bytes += static_cast<char>(pending >> (count - 8));
  }
  // Fewer than 8 bits may be left over; they are dropped.
  return bytes;
}

}  // namespace

std::string ToBase64(std::string_view bytes) {
  std::string text = SpellBits(bytes, kBase64Alphabet, 6);
  text.resize((text.size() + 3) / 4 * 4, '=');
  return text;
}

std::optional<std::string> FromBase64(std::string_view text) {
  std::string letters(text);
  std::erase_if(letters, [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
  if (letters.size() % 4 != 0) return std::nullopt;
  // At most two signs are padding. A third stays and makes ReadBits fail, as it is not in the
  // alphabet.
  for (int i = 0; i < 2 && letters.ends_with('='); ++i) letters.pop_back();
  return ReadBits(letters, kBase64Alphabet, 6);
}

std::string ToHex(std::string_view bytes) { return SpellBits(bytes, kHexAlphabet, 4); }

std::optional<std::string> FromHex(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  // The alphabet has small letters only, hence the lowering.
  return ReadBits(ToLower(text), kHexAlphabet, 4);
}

}  // namespace base
