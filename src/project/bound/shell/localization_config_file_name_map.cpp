/*
 * On the first frame, fills the static map that turns a text file's stem into its language's shown
 * name.
 */
#include "project/bound/shell/localization_config_file_name_map.h"

#include "base/system/files.h"

namespace project {

DESCRIBE(LocalizationConfigFileNameMap, "Orvanta.Localization").Field(FIELD(Config));

void LocalizationConfigFileNameMap::OnFirstFrame() {
  if (Singleton) return;
  Singleton = this;
  if (!Config) return;
  LanguageFileNameMap.emplace();
  for (const LocalizationConfig::Config& entry : Config->localizationList) {
    const std::string file = Path(entry.fileName).stem();
    // Folders do not count: "a/en.txt" and "b/en.txt" both give "en", so the second throws.
    if (!LanguageFileNameMap->TryAdd(file, entry.name)) throw KeyError(Format("Two languages have the file {0}", file));
  }
}

}  // namespace project
