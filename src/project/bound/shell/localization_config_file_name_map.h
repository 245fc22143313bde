#pragma once

#include "orvanta/localization/localization_config.h"
#include "project/common.h"

namespace project {

/// Publishes the names of a configuration's languages. Only the first one to start does anything.
class LocalizationConfigFileNameMap : public Component {
  REFLECTED(LocalizationConfigFileNameMap);

 public:
  static inline Weak<LocalizationConfigFileNameMap> Singleton;
  /// From the text asset's file name, without folder and extension, to the name to show. Nothing until it is built.
  static inline std::optional<OrderedMap<std::string, std::string>> LanguageFileNameMap;

  Weak<LocalizationConfig> Config;

 private:
  void OnFirstFrame() override;
};

}  // namespace project
