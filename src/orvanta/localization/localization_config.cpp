/*
 * Waits for the LocalizationManager singleton, then settles on one language and copies that
 * language's texts into it. OnFirstFrame drives this: it publishes the offered languages, asks
 * ChooseLanguage for one and hands the matching list entry to Load. Only that entry's asset is
 * read, so another language needs a new start.
 */
#include "orvanta/localization/localization_config.h"

#include "base/text/text.h"
#include "engine/device/device.h"
#include "engine/device/preferences.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/drawer/attributes.h"
#include "orvanta/localization/localization_manager.h"
#include "orvanta/utility/routine_utility.h"

namespace orvanta {
namespace {

/// By the start of the device's language tag. Plain "zh" names no script, and so is not here.
constexpr std::pair<std::string_view, LocalizationLanguage> kDeviceLanguages[] = {
    {"en-", LocalizationLanguage::English},
    {"zh-Hans-", LocalizationLanguage::ChineseSimplified},
    {"zh-CN-", LocalizationLanguage::ChineseSimplified},
    {"zh-SG-", LocalizationLanguage::ChineseSimplified},
    {"zh-Hant-", LocalizationLanguage::ChineseTraditional},
    {"zh-TW-", LocalizationLanguage::ChineseTraditional},
    {"zh-HK-", LocalizationLanguage::ChineseTraditional},
    {"zh-MO-", LocalizationLanguage::ChineseTraditional},
};

}  // namespace

DESCRIBE(LocalizationConfig::Config, "Orvanta.Localization.LocalizationConfig")
    .Field(FIELD(language))
    .Field(FIELD(name))
    .Field(FIELD(fileName), AssetPathDrawerAttribute{&TypeOf<TextAsset>});
DESCRIBE(LocalizationConfig, "Orvanta.Localization")
    .Field(FIELD(defaultLanguage), PopupDrawerAttribute{"localizationList", "language"})
    .Field(FIELD(localizationList));

void LocalizationConfig::OnFirstFrame() {
  // A component with no entries ends here and does not wait for the manager.
  if (localizationList.empty()) return;
  if (!LocalizationManager::Instance()) {
    return RoutineUtility::DelayOneFrame(this, &Self::OnFirstFrame, "LocalizationConfig.Start");
  }
  // The list is static and is appended to, so several components add up their languages.
  for (const Config& config : localizationList) Languages.emplace_back(config.language, config.name);
  // The chosen language may have no entry in the list; then nothing is loaded and the manager
  // keeps its state.
  const auto chosen = std::ranges::find(localizationList, ChooseLanguage(), &Config::language);
  if (chosen != localizationList.end()) Load(*chosen);
}

LocalizationLanguage LocalizationConfig::ChooseLanguage() const {
  const std::string preferred = Preferences::GetString(kPreferenceKey);
  for (const Config& config : localizationList) {
    // The preference is matched by enumerator name, so renaming an enumerator orphans what players
    // have stored. A name that is not in the list falls through to the device's language.
    if (EnumName(config.language) == preferred) return config.language;
  }
  // The added hyphen lets a bare tag match too: "en" becomes "en-" and "zh-TW" becomes "zh-TW-",
  // while "zh-" still matches no row.
  const std::string tag = Device::Language() + "-";
  for (const auto& [start, language] : kDeviceLanguages) {
    if (tag.starts_with(start)) return language;
  }
  return defaultLanguage;
}

void LocalizationConfig::Load(const Config& config) {
  const Ref<TextAsset> asset = AssetManager::LoadAsset<TextAsset>(AssetManager::AssetPathToGuid(config.fileName));
  if (!asset) throw Error(Format("LocalizationConfig: there is no text asset \"{0}\"", config.fileName));

  LocalizationManager& texts = *LocalizationManager::Instance();
  // Dropping carriage returns first makes both kinds of line ending give the same keys and texts.
  for (const std::string& line : Split(Replace(asset->Text(), "\r", ""), '\n')) {
    if (!Contains(line, "=")) continue;
    const auto [key, text] = SplitOnce(line, '=');
    // A key that occurs twice keeps its first text, since AddRawString does not overwrite. Line
    // breaks are put in only now, after the split into lines, which they would otherwise disturb.
    texts.AddRawString(key, Replace(text, "\\n", "\n"));
  }
  texts.SetLanguage(config.language);
  Log::Info("LocalizationConfig: {0}, {1}", Utf16Length(asset->Text()), config.fileName);
}

}  // namespace orvanta
