// The game's own tags, which are replaced before a text reaches the engine. Until their `config` has loaded, texts
// pass unchanged.
#pragma once

#include "engine/scene/scene_object.h"
#include "toolkit/common.h"

namespace toolkit {

/// Replaces "##name##" by a localized text. `config` names a file of "name=key" lines.
class RichTextSpecialTag : public Component {
  REFLECTED(RichTextSpecialTag);

 public:
  static constexpr int kDefaultDepth = 10;

  /// Tags in the replacements are replaced in turn, down to `layer` levels in all.
  static std::string Parse(std::string_view text, int layer = kDefaultDepth);

 private:
  void OnFirstFrame() override;

  static inline OrderedMap<std::string, std::string> s_ConfigMap;

  std::string config;
};

/// Replaces `<sprite="name">` by other markup. `config` names a JSON object from names to markup.
class RichTextSprite : public Component {
  REFLECTED(RichTextSprite);

 public:
  /// By the one that had its first frame last.
  static std::string Parse(std::string_view text);

 private:
  void OnFirstFrame() override;

  static inline Weak<RichTextSprite> s_Instance;

  std::string config;
  OrderedMap<std::string, std::string> m_ConfigMap;
};

}  // namespace toolkit
