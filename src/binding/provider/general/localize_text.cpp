#include "binding/provider/general/localize_text.h"

#include "orvanta/localization/localization_manager.h"

namespace binding {

DESCRIBE(FormattedTextProvider, "Tarnwick.DataProvider")
    .Field(FIELD(dataProviders), DataProviderByType<String, Int64, Double>());
DESCRIBE(DPLocalizeText, "Tarnwick.DataProvider").Field(FIELD(localizeTextId), LocalizeTextAttribute{"dataProviders"});

void FormattedTextProvider::Subscribe() {
  for (const Input<>& argument : dataProviders) Follow(argument);
}

std::string FormattedTextProvider::Fill(const std::string& pattern) {
  if (dataProviders.empty()) return pattern;
  std::vector<FormatArg> arguments;
  for (const Input<>& argument : dataProviders) arguments.emplace_back(Track(argument.Value()));
  std::string text = pattern;
  Guarded([&] { text = FormatList(pattern, arguments); });
  return text;
}

std::string DPLocalizeText::Compute() {
  // A missing text is empty, and follows none of its arguments.
  const std::optional<std::string> pattern = LocalizationManager::Instance()->GetString(localizeTextId);
  return pattern ? Fill(*pattern) : std::string();
}

/// The text's id comes from a provider. When that changes to an id without a text, the old text stays.
class DPLocalizeTextForDataProvider : public FormattedTextProvider {
  REFLECTED(DPLocalizeTextForDataProvider);

  Input<> dataProvider;

  void Subscribe() override {
    Follow(dataProvider);
    Watch(dataProvider);
    FormattedTextProvider::Subscribe();
  }
  std::string Compute() override {
    const auto pattern = Pattern();
    return pattern ? Fill(*pattern) : ValueOf(Result());
  }
  // An id without a text leaves the old one as it is, unwritten.
  void OnValueChange() override {
    if (Pattern()) FormattedTextProvider::OnValueChange();
  }
  std::optional<std::string> Pattern() const {
    const std::string key = ToText(dataProvider.Value());
    return key.empty() ? std::nullopt : LocalizationManager::Instance()->GetString(key);
  }
};
DESCRIBE(DPLocalizeTextForDataProvider, "Tarnwick.DataProvider")
    .Field(FIELD(dataProvider), DataProviderByType<Int64>());

}  // namespace binding
