#pragma once

#include "toolkit/common.h"
#include "toolkit/text/number_format.h"

namespace toolkit {

template <class T>
concept TextNumber = std::is_arithmetic_v<T>;

/// A tree of pieces of text that is put into the current language when it is shown; see
/// docs/framework/localized_text.md.
/// A piece is *keyed* if it has a TextId, else a *literal* if it has a Text, else a *container* of its Param.
/// Main thread.
class LocalizationText : public RefCounted {
 public:
  using Texts = std::vector<Ref<LocalizationText>>;

  static constexpr std::string_view TAG_PL = "pl", TAG_PE = "pe", TAG_PC = "pc";
  static constexpr char SPRITE_CFG_JS[] = "emote_js.json";
  static constexpr char SPRITE_NAME_PREFIX[] = "emote_";
  static constexpr int SPRITE_FRAME_ANI_FPS = 5;
  static constexpr char SAMPLE_TAG_TEXT[] = "text_sample_tag.txt";

  /// One that shows nothing.
  static Ref<LocalizationText> New();
  /// Makes it an empty literal without a style, and offers it to New.
  void Recycle();
  void Dispose() { Param.clear(); }

  // These change what it says, and keep its style.

  template <TextNumber T>
  LocalizationText& SetText(T number, std::string_view format = {}) {
    return SetLiteral(ToText(number, format));
  }
  LocalizationText& SetText(int64_t number, NumberFormatType type);
  LocalizationText& SetLiteral(std::string text);
  /// The `params` fill the placeholders of the language's text. The id 0 shows nothing.
  LocalizationText& SetLocalText(int32_t textId, Texts params = {});
  template <TextNumber T>
  LocalizationText& SetLocalText(int32_t textId, T number) {
    return SetLocalText(textId, Texts{Literal(ToText(number))});
  }
  LocalizationText& Emoji(std::string_view name);
  LocalizationText& Texture(std::string_view name);

  // These make it a container. The style of a keyed text or a literal goes with that into the first element.

  LocalizationText& Append(Texts params);
  /// A line feed before each; just the line feed without any.
  LocalizationText& AppendWithLine(Texts params = {});
  /// The same, starting from nothing.
  LocalizationText& SetLocalText(Texts params) { return Reset().Append(std::move(params)); }
  LocalizationText& SetLocalTextWithLine(Texts params) { return Reset().AppendWithLine(std::move(params)); }

  /// Shares the other's elements. With `useSelfRichText` it keeps its own style.
  LocalizationText& CopyFrom(const LocalizationText& other, bool useSelfRichText = false);

  /// With `onlySelf`, placeholders stay unfilled; without `richText`, styles are left out. An unknown id shows nothing.
  std::string ToString(bool onlySelf = false, bool richText = true) const;

  std::string Serialize() const;
  /// A `paramCount` of 0 or more replaces the elements by that many empty ones. Throws FormatError, changing nothing.
  LocalizationText& DeSerialize(std::string_view content, bool useSelfRichText = false, int32_t paramCount = -1);

  /// Whether there is a bar that no backslash precedes.
  static bool IsSpecialChar(std::string_view text, size_t index);
  /// Whether such a bar, the tag and something more start there; with `tail`, the text must end in such a bar too.
  static bool IsTag(std::string_view text, std::string_view tag, size_t startIndex, bool tail);

  /// The file names of the emoji sheet's frames, in order. Throws when there is no sheet.
  static const std::vector<std::string>& SpriteData();
  /// The sample texts, by key.
  static const OrderedMap<std::string, std::string>& TagMap();

  bool Bold = false;
  bool Italic = false;
  bool UnderLine = false;
  bool Strikethrough = false;
  /// An HTML colour; anything else is ignored.
  std::string Color;
  /// Counts above 1.
  float Size = 0;
  /// In percent.
  float LineHeight = 0;

  int32_t TextId = 0;
  std::optional<std::string> Text;
  Texts Param;

 private:
  static Ref<LocalizationText> Literal(std::string text);

  bool IsContainer() const { return TextId == 0 && !Text; }
  bool IsEmptyLiteral() const { return TextId == 0 && Text == "" && Param.empty(); }
  LocalizationText& Reset() { return CopyFrom(LocalizationText()); }
  void BecomeContainer();
  /// Becomes a container without style whose first element is what it was.
  void Wrap();

  std::string RichText(std::string text) const;
  std::string ToEmoji() const;
  std::string SerializeFlags() const;
};

}  // namespace toolkit
