/*
 * Keeps one table of texts behind one mutex, which each method that touches the table takes for
 * itself. Lookups hand out copies, so no caller holds a reference into the table after the lock is
 * gone. The language is a separate atomic value: setting it neither clears nor reloads the texts.
 */
#include "orvanta/localization/localization_manager.h"

namespace orvanta {

DESCRIBE(LocalizationManager, "Orvanta.Localization");
DESCRIBE_ENUM(LocalizationLanguage, "Orvanta.Localization", Unspecified, Afrikaans, Albanian, Arabic, Basque,
              Belarusian, Bulgarian, Catalan, ChineseSimplified, ChineseTraditional, Croatian, Czech, Danish, Dutch,
              English, Estonian, Faroese, Finnish, French, Georgian, German, Greek, Hebrew, Hungarian, Icelandic,
              Indonesian, Italian, Japanese, Korean, Latvian, Lithuanian, Macedonian, Malayalam, Norwegian, Persian,
              Polish, PortugueseBrazil, PortuguesePortugal, Romanian, Russian, SerboCroatian, SerbianCyrillic,
              SerbianLatin, Slovak, Slovenian, Spanish, Swedish, Thai, Turkish, Ukrainian, Vietnamese);

void LocalizationManager::SetLanguage(LocalizationLanguage language) {
  if (language == LocalizationLanguage::Unspecified) throw Error("Language is invalid.");
  m_Language = language;
}

std::optional<std::string> LocalizationManager::GetStringWith(const Key& key, std::span<const FormatArg> args) const {
  std::optional<std::string> text = GetRawString(key);
  // GetRawString has released the lock by now, so formatting works on a private copy. Even an
  // empty `args` goes through the formatter here, whereas GetString without arguments returns the
  // text as it stands.
  return text ? FormatList(*text, args) : text;
}

std::optional<std::string> LocalizationManager::GetRawString(const Key& key) const {
  std::lock_guard lock(m_Mutex);
  const std::string* text = m_Dictionary.Find(key.text);
  // The copy is made while the lock is held; the pointer from Find could dangle as soon as another
  // thread removes the key.
  return text ? std::optional(*text) : std::nullopt;
}

bool LocalizationManager::AddRawString(const Key& key, std::string value) {
  std::lock_guard lock(m_Mutex);
  return m_Dictionary.TryAdd(key.text, std::move(value));
}

bool LocalizationManager::RemoveRawString(const Key& key) {
  std::lock_guard lock(m_Mutex);
  return m_Dictionary.Remove(key.text);
}

void LocalizationManager::RemoveAllRawStrings() {
  std::lock_guard lock(m_Mutex);
  m_Dictionary.Clear();
}

int32_t LocalizationManager::DictionaryCount() const {
  std::lock_guard lock(m_Mutex);
  return static_cast<int32_t>(m_Dictionary.Size());
}

void LocalizationManager::Foreach(const std::function<void(const std::string&, const std::string&)>& callback) const {
  std::unique_lock lock(m_Mutex);
  const OrderedMap<std::string, std::string> entries = m_Dictionary;
  // The mutex is not recursive, so a callback that calls back into the manager would deadlock if
  // it were still held. What the callback adds or removes does not alter this walk.
  lock.unlock();
  for (const auto& [key, text] : entries) callback(key, text);
}

}  // namespace orvanta
