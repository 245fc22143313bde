#pragma once

#include "engine/scene/component.h"
#include "orvanta/common.h"
#include "orvanta/localization/localization_language.h"

namespace orvanta {

/// Chooses the language when it starts, and fills LocalizationManager from that language's text asset: lines of
/// `key=text`, in which `\n` is a line break. The preference comes first, then the device's language, then the default.
class LocalizationConfig : public Component {
  REFLECTED(LocalizationConfig);

 public:
  /// Holds the name of a LocalizationLanguage. A change shows at the next start.
  static constexpr std::string_view kPreferenceKey = "LocalizationConfig.Language";

  struct Config {
    RECORD(Config);

    LocalizationLanguage language = LocalizationLanguage::Unspecified;
    /// As the player sees it.
    std::string name;
    /// Of the text asset.
    std::string fileName;
  };

  /// What the components that have started offer, with the names to show.
  static inline std::vector<std::pair<LocalizationLanguage, std::string>> Languages;

  LocalizationLanguage defaultLanguage = LocalizationLanguage::Unspecified;
  std::vector<Config> localizationList;

 private:
  void OnFirstFrame() override;
  LocalizationLanguage ChooseLanguage() const;
  static void Load(const Config& config);
};

}  // namespace orvanta
