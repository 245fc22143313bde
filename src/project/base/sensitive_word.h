#pragma once

#include "engine/scene/scene_object.h"
#include "project/common.h"

namespace project {

/// Checks texts against a list of blocked words, one to a line, which the first such component loads. Main thread.
class SensitiveWord : public Component {
  REFLECTED(SensitiveWord);

 public:
  /// Answers true for a clean text. The answer waits until there is a list, unless the text is empty.
  static void Verify(const std::string& text, Callback<void(bool)> callback);
  /// Drops the list and the checks that wait for it, as a fresh start does: the next filter loads the list again and
  /// checks the name that the player has then.
  static void Forget();

  /// With no name, every text is clean.
  std::string textAsset;

 private:
  void OnCreated() override;
  static void Install(std::string_view list);
  static bool IsClean(std::u32string_view text);

  /// By their first character.
  static inline std::optional<OrderedMap<char32_t, std::vector<std::u32string>>> s_WordMap;
  static inline OrderedMap<std::string, std::vector<Callback<void(bool)>>> s_Callback;
};

}  // namespace project
