/*
 * Loads a list of blocked words and answers whether a text contains one of them. Questions asked
 * before the list is there wait by text, and installing the list answers them.
 */
#include "project/base/sensitive_word.h"

#include "base/system/fresh_start.h"
#include "base/text/text.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/drawer/attributes.h"
#include "rules/base/player_role.h"

namespace project {

DESCRIBE(SensitiveWord, "Project.Base").Field(FIELD(textAsset), AssetNameOf<TextAsset>());

void SensitiveWord::OnCreated() {
  if (s_WordMap) return;
  if (textAsset.empty()) {
    // Checks that already wait are left for the list that another filter is loading.
    s_WordMap.emplace();
    return;
  }

  const std::string roleName = PlayerRole::Name();
  Verify(roleName, [roleName](bool clean) {
    // The answer may come much later; if the player's name has changed since, it no longer
    // concerns the current name.
    if (clean || PlayerRole::Name() != roleName) return;
    PlayerRole::SetName(PlayerRole::DefaultName());
  });
  AssetManager::LoadAssetAsync<TextAsset>(textAsset, [name = textAsset](Ref<TextAsset> list) {
    list ? Install(list->Text()) : Log::Error("SensitiveWord: there is no word list \"{0}\"", name);
  });
}

void SensitiveWord::Install(std::string_view list) {
  // The map must exist before the waiting checks are repeated below, or Verify would put them back
  // in the queue.
  s_WordMap.emplace();
  for (const std::string& line : Split(Replace(list, "\r", ""), '\n')) {
    const std::u32string word = ToUtf32(line);
    if (!word.empty()) (*s_WordMap)[word.front()].push_back(word);
  }
  for (const auto& [text, callbacks] : std::exchange(s_Callback, {})) {
    for (const auto& callback : callbacks) Guarded([&] { Verify(text, callback); });
  }
}

void SensitiveWord::Verify(const std::string& text, Callback<void(bool)> callback) {
  if (!callback) return;
  // An empty text gets its answer even without a map, because IsClean then never enters its loop.
  if (text.empty() || s_WordMap) return callback(IsClean(ToUtf32(text)));
  // Asking again with the callback that waits alone is one question; any other repeat is answered once for each time.
  auto& waiting = s_Callback[text];
  if (waiting.size() != 1 || waiting.front() != callback) waiting.push_back(std::move(callback));
}

void SensitiveWord::Forget() {
  s_WordMap.reset();
  s_Callback.Clear();
}

ON_FRESH_START(SensitiveWords) { SensitiveWord::Forget(); }

// Tries the words at every position, looking only at those that share its first character. With
// "bad" blocked, "abade" fails at its second character, where the rest is "bade".
bool SensitiveWord::IsClean(std::u32string_view text) {
  for (; !text.empty(); text.remove_prefix(1)) {
    const std::vector<std::u32string>* words = s_WordMap->Find(text.front());
    if (words && std::ranges::any_of(*words, [&](const auto& word) { return text.starts_with(word); })) return false;
  }
  return true;
}

}  // namespace project
