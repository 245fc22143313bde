// The tags of rich text; docs/engine/text.md lists them.
#pragma once

#include "display/common.h"

namespace display {

struct TextStyle {
  /// Sizes and line heights that markup asks for lie between 0 and this.
  static constexpr float kMaxSize = 10000;

  /// The font's em, in the units of the layout.
  float size = 0;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikethrough = false;
  /// From this baseline to the next: `lineHeight` units plus `lineHeightScale` natural line heights.
  float lineHeight = 0;
  float lineHeightScale = 1;
  /// None for the text's own colour.
  std::optional<Rgba> color;
  /// An index into Markup::links, or -1.
  int link = -1;
};

/// What a sprite tag asks for: a sprite by name, or a range of sprites by index.
struct SpriteTag {
  std::string name;
  int first = 0;
  int last = 0;
  float framesPerSecond = 0;
};

struct MarkupCharacter {
  /// What stands in the text for a sprite.
  static constexpr char32_t kSpriteCode = U'\uFFFC';

  char32_t code = 0;
  /// Where it starts in the source, in bytes.
  size_t offset = 0;
  /// An index into Markup::styles.
  int style = 0;
  /// An index into Markup::sprites, or -1.
  int sprite = -1;
};

/// A text with its tags taken out.
struct Markup {
  std::vector<MarkupCharacter> characters;
  /// The first is the style that the text started with.
  std::vector<TextStyle> styles;
  std::vector<SpriteTag> sprites;
  /// The ids of the links.
  std::vector<std::string> links;

  /// Never fails: whatever is not a well-formed tag stays text. An open tag holds to the end of the text, and a closing
  /// tag that closes nothing is dropped.
  static Markup Parse(std::string_view source, const TextStyle& style);
  /// Takes tags as text, too.
  static Markup Plain(std::string_view source, const TextStyle& style);
  /// What an author most likely meant as a tag but left open, as Parse would take it: a known tag without its `>`
  /// ("<color=#ff0000"), or one that nothing closes ("<b>"). Empty when there is none.
  static std::string Unclosed(std::string_view source);
};

}  // namespace display
