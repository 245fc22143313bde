/*
 * Keeps a piece of text in one of three states, told by TextId, Text and Param, and turns the tree
 * into a string on request. The setters write those fields together, since a leftover value would
 * change the state; the appending methods first make the piece a container. ToString then descends
 * through the elements, asks LocalizationManager for the pattern of a keyed piece, and wraps the
 * result in style tags.
 */
#include "toolkit/text/localization_text.h"

#include "base/text/text.h"
#include "engine/assets/json.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/localization/localization_manager.h"
#include "orvanta/pool/object_pool.h"

namespace toolkit {

Ref<LocalizationText> LocalizationText::New() { return ObjectPoolOf<LocalizationText>::Default().Take(); }

void LocalizationText::Recycle() {
  // Reset alone would leave a container without elements; SetLiteral makes it the empty literal
  // that Append can replace with a lone text.
  Reset().SetLiteral("");
  ObjectPoolOf<LocalizationText>::Default().Recycle(this);
}

Ref<LocalizationText> LocalizationText::Literal(std::string text) {
  Ref<LocalizationText> literal = Make<LocalizationText>();
  literal->Text = std::move(text);
  return literal;
}

LocalizationText& LocalizationText::SetLiteral(std::string text) {
  TextId = 0;
  Text = std::move(text);
  Param.clear();
  return *this;
}

LocalizationText& LocalizationText::SetText(int64_t number, NumberFormatType type) {
  return SetLiteral(NumberFormat::Format(number, type));
}

LocalizationText& LocalizationText::SetLocalText(int32_t textId, Texts params) {
  TextId = textId;
  // Id 0 marks a piece without a key, so it becomes an empty literal here and not a container of
  // the params.
  Text = textId == 0 ? std::optional<std::string>("") : std::nullopt;
  // Dropping missing ones moves the rest up: of a missing one and "5", the "5" fills the first
  // placeholder.
  std::erase_if(params, std::logical_not());
  Param = std::move(params);
  return *this;
}

LocalizationText& LocalizationText::Emoji(std::string_view name) {
  return SetLiteral(Format("|{0}{1}|", TAG_PE, name));
}

LocalizationText& LocalizationText::Texture(std::string_view name) {
  return SetLiteral(Format("|{0}{1}|", TAG_PC, name));
}

void LocalizationText::BecomeContainer() {
  if (IsContainer()) return;
  if (IsEmptyLiteral()) return Text.reset();
  Wrap();
}

void LocalizationText::Wrap() {
  Ref<LocalizationText> first = Make<LocalizationText>();
  // The copy has to be taken before Reset wipes this piece; the style goes along with it and
  // leaves the container plain.
  first->CopyFrom(*this);
  Reset().Param = {first};
}

LocalizationText& LocalizationText::Append(Texts params) {
  // Only a lone text takes an empty one's place; with others beside it, even missing ones, the style stays.
  const bool alone = params.size() == 1;
  std::erase_if(params, std::logical_not());
  if (params.empty()) return *this;
  // Takes over the style of the lone text as well, so a plain "a" appended to an empty bold
  // literal comes out plain.
  if (alone && IsEmptyLiteral()) return CopyFrom(*params.front());
  BecomeContainer();
  Param.insert(Param.end(), params.begin(), params.end());
  return *this;
}

LocalizationText& LocalizationText::AppendWithLine(Texts params) {
  std::erase_if(params, std::logical_not());
  // A line alone follows the text as it was, an empty one too, and is not in its style.
  if (params.empty() && !IsContainer()) {
    Wrap();
  } else {
    BecomeContainer();
  }
  if (params.empty()) Param.push_back(Literal("\n"));
  // Appending b and c to a literal a gives the elements a, line feed, b, line feed, c.
  for (const Ref<LocalizationText>& param : params) Param.insert(Param.end(), {Literal("\n"), param});
  return *this;
}

LocalizationText& LocalizationText::CopyFrom(const LocalizationText& other, bool useSelfRichText) {
  if (!useSelfRichText) {
    Bold = other.Bold;
    Italic = other.Italic;
    UnderLine = other.UnderLine;
    Strikethrough = other.Strikethrough;
    Color = other.Color;
    Size = other.Size;
    LineHeight = other.LineHeight;
  }
  TextId = other.TextId;
  Text = other.Text;
  Param = Texts(other.Param);  // last, and by a copy: `other` may be one of the elements that this drops
  return *this;
}

std::string LocalizationText::ToString(bool onlySelf, bool richText) const {
  const auto styled = [&](std::string text) { return richText ? RichText(std::move(text)) : text; };
  const auto elements = [&] {
    std::vector<FormatArg> texts;
    // A missing element still yields an empty argument, so those after it keep their placeholder
    // numbers.
    for (const auto& element : Param) texts.emplace_back(element ? element->ToString(onlySelf, richText) : "");
    return texts;
  };

  if (TextId != 0) {
    const std::optional<std::string> pattern = LocalizationManager::Instance()->GetRawString(TextId);
    if (!pattern) return "";
    return styled(onlySelf || Param.empty() ? *pattern : FormatList(*pattern, elements()));
  }
  if (!Text) return Param.empty() ? "" : styled(Join(elements(), ""));
  if (Text->empty()) return "";
  // An emoji is returned without style tags, whatever style the piece has.
  return IsTag(*Text, TAG_PE, 0, true) ? ToEmoji() : styled(*Text);
}

// Each test wraps what the ones before it made, so a bold text with a size has the size tag around
// the bold tag, and a colour ends up outermost.
std::string LocalizationText::RichText(std::string text) const {
  if (Bold) text = "<b>" + text + "</b>";
  if (Italic) text = "<i>" + text + "</i>";
  if (UnderLine) text = "<u>" + text + "</u>";
  if (Strikethrough) text = "<s>" + text + "</s>";
  if (Size > 1) text = Format("<size={0}>{1}</size>", Size, text);
  if (LineHeight > 0) text = Format("<line-height={0}%>{1}</line-height>", LineHeight, text);
  if (Rgba::Parse(Color)) text = Format("<color={0}>{1}</color>", Color, text);
  return text;
}

std::string LocalizationText::ToEmoji() const {
  // Cuts off the opening bar with its tag and the closing bar: "|pe7|" leaves "7", which is looked
  // up as "emote_07". A name that is no number is looked up as it stands.
  const std::string name = Text->substr(3, Text->size() - 4);
  const std::optional<int32_t> number = ParseInt32(name);
  const std::string spriteName = number ? SPRITE_NAME_PREFIX + ToText(*number, "D2") : name;
  const auto belongs = [&](const std::string& fileName) { return Contains(fileName, spriteName); };

  const std::vector<std::string>& frames = SpriteData();
  const auto first = std::ranges::find_if(frames, belongs);
  const auto end = std::find_if_not(first, frames.end(), belongs);
  // One frame or none is a still picture. A run at positions 12 to 15 gives the anim values 12, 15
  // and 5; only the first unbroken run counts.
  if (end - first < 2) return Format("<sprite={0}>", name);
  return Format("<sprite anim={0},{1},{2}>", first - frames.begin(), end - frames.begin() - 1, SPRITE_FRAME_ANI_FPS);
}

const std::vector<std::string>& LocalizationText::SpriteData() {
  static const auto frames = [] {
    const Ref<TextAsset> asset = AssetManager::LoadAsset<TextAsset>(SPRITE_CFG_JS);
    // A throw leaves the static unset, so the next call tries to load the sheet again.
    if (!asset) ThrowAbsent(SPRITE_CFG_JS);
    const Json sheet = Json::Parse(asset->Text());
    std::vector<std::string> fileNames;
    for (const Json& frame : sheet["frames"].Items()) fileNames.push_back(frame["filename"].String());
    return fileNames;
  }();
  return frames;
}

const OrderedMap<std::string, std::string>& LocalizationText::TagMap() {
  static const auto tags = [] {
    const Ref<TextAsset> asset = AssetManager::LoadAsset<TextAsset>(SAMPLE_TAG_TEXT);
    OrderedMap<std::string, std::string> map;
    for (const std::string& line : Split(asset ? asset->Text() : "", '\n')) {
      const auto [key, text] = SplitOnce(line, '=');
      // Without a "=" the key is the whole line, and the line is skipped. In the text, a written
      // backslash and n become a real line feed.
      if (key != line) map.Add(std::string(key), Replace(text, "\\n", "\n"));
    }
    return map;
  }();
  return tags;
}

}  // namespace toolkit
