#pragma once

#include "orvanta/base/singleton.h"
#include "orvanta/localization/localization_language.h"

namespace orvanta {

/// The texts of the current language, by key. Any thread.
class LocalizationManager : public SingletonOf<LocalizationManager> {
  REFLECTED(LocalizationManager);

 public:
  /// A text that is not empty, or a text id, which stands for its digits.
  struct Key {
    Key(std::convertible_to<std::string_view> auto const& key) : text(key) {
      if (text.empty()) throw Error("Key is invalid.");
    }
    Key(std::integral auto id) : text(std::to_string(id)) {}

    std::string text;
  };

  LocalizationLanguage Language() const { return m_Language; }
  /// Throws for Unspecified.
  void SetLanguage(LocalizationLanguage language);

  /// Nothing for an unknown key. With arguments, the text is their pattern for Format.
  template <class... Args>
  std::optional<std::string> GetString(const Key& key, const Args&... args) const {
    std::optional<std::string> text = GetRawString(key);
    return text && sizeof...(Args) > 0 ? Format(*text, args...) : text;
  }
  /// The same, for arguments gathered at run time.
  std::optional<std::string> GetStringWith(const Key& key, std::span<const FormatArg> args) const;

  std::optional<std::string> GetRawString(const Key& key) const;
  bool HasRawString(const Key& key) const { return GetRawString(key).has_value(); }
  /// False, changing nothing, when the key is there.
  bool AddRawString(const Key& key, std::string value);
  bool RemoveRawString(const Key& key);
  void RemoveAllRawStrings();
  int32_t DictionaryCount() const;
  /// Over a copy, in the order of adding.
  void Foreach(const std::function<void(const std::string& key, const std::string& text)>& callback) const;

  int32_t Priority() const override { return kFirstPriority; }

 private:
  mutable std::mutex m_Mutex;
  OrderedMap<std::string, std::string> m_Dictionary;
  std::atomic<LocalizationLanguage> m_Language = LocalizationLanguage::Unspecified;
};

}  // namespace orvanta
