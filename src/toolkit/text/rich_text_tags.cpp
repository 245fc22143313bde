/*
 * Scans a text from left to right and swaps known tags for their values. A reader function
 * recognises one tag at the front, ReplaceTags looks its name up in a map, and each component
 * starts loading that map in its first frame. Special tags expand recursively through
 * localization, while sprite markup goes in without another scan.
 */
#include "toolkit/text/rich_text_tags.h"

#include "base/text/text.h"
#include "engine/assets/json.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/drawer/attributes.h"
#include "orvanta/localization/localization_manager.h"

namespace toolkit {
namespace {

/// Reads a tag off the front of a text.
struct TagCursor {
  bool Take(std::string_view word) {
    if (!rest.starts_with(word)) return false;
    rest.remove_prefix(word.size());
    return true;
  }
  bool TakeAfterSpaces(std::string_view word) {
    // For a rest of nothing but spaces the search gives npos, which the min brings back to the
    // size.
    rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
    return Take(word);
  }
  // Without an `end` the name takes the whole rest, so the caller's next Take fails.
  bool TakeName(char end) {
    name = rest.substr(0, rest.find(end));
    return !name.empty() && Take(name);
  }

  std::string_view rest;
  std::string name;
};

bool ReadSpecialTag(TagCursor& at) { return at.Take("##") && at.TakeName('#') && at.Take("##"); }

bool ReadSpriteTag(TagCursor& at) {
  return at.Take("<") && at.TakeAfterSpaces("sprite") && at.TakeAfterSpaces("=") && at.TakeAfterSpaces("\"") &&
         at.TakeName('"') && at.Take("\"") && at.TakeAfterSpaces(">");
}

/// Each tag whose name is in `known` gives way to `expand` of its value there.
template <class Expand>
std::string ReplaceTags(std::string_view text, bool (*read)(TagCursor&),
                        const OrderedMap<std::string, std::string>& known, Expand expand) {
  if (known.Empty()) return std::string(text);
  std::string result;
  while (!text.empty()) {
    TagCursor cursor{text};
    // A failed or unknown tag costs one character: in "##a##b##" with only b known, "##a" is
    // copied and "##b##" is still replaced.
    if (const std::string* value = read(cursor) ? known.Find(cursor.name) : nullptr) {
      result += expand(*value);
      text = cursor.rest;
    } else {
      result += text.front();
      text.remove_prefix(1);
    }
  }
  return result;
}

}  // namespace

DESCRIBE(RichTextSpecialTag, "Core").Field(FIELD(config), AssetNameOf<TextAsset>());

void RichTextSpecialTag::OnFirstFrame() {
  // The map is static, so names left by an earlier component would make TryAdd fail and throw.
  s_ConfigMap.Clear();
  AssetManager::LoadAssetAsync<TextAsset>(config, [](Ref<TextAsset> asset) {
    if (!asset) return;
    for (const std::string& line : Split(Replace(asset->Text(), "\r", ""), '\n')) {
      const auto [name, key] = SplitOnce(line, '=');
      // A line without "=" is skipped; "name=" is kept, with an empty key that Parse turns into
      // nothing.
      if (name == line || s_ConfigMap.TryAdd(std::string(name), std::string(key))) continue;
      throw ContentError(Format("{0}: the tag \"{1}\" is defined twice", asset, name));
    }
  });
}

std::string RichTextSpecialTag::Parse(std::string_view text, int layer) {
  // This ends a tag whose text contains itself: at 0 the remaining tags stay as written.
  if (layer < 1) return std::string(text);
  return ReplaceTags(text, ReadSpecialTag, s_ConfigMap, [layer](const std::string& key) {
    return key.empty() ? "" : Parse(LocalizationManager::Instance()->GetString(key).value_or(""), layer - 1);
  });
}

DESCRIBE(RichTextSprite, "Core").Field(FIELD(config), AssetNameOf<TextAsset>());

void RichTextSprite::OnFirstFrame() {
  s_Instance = this;
  const auto read = [this](Ref<TextAsset> asset) {
    if (!asset) return;
    const Json sprites = Json::Parse(asset->Text());
    for (const auto& [name, markup] : sprites.Members()) m_ConfigMap.Set(name, markup.String());
  };
  AssetManager::LoadAssetAsync<TextAsset>(config, {this, read});
}

std::string RichTextSprite::Parse(std::string_view text) {
  return s_Instance ? ReplaceTags(text, ReadSpriteTag, s_Instance->m_ConfigMap, std::identity()) : std::string(text);
}

}  // namespace toolkit
