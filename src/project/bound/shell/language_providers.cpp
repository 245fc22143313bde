// The languages the player may choose, and texts in a chosen language.
#include "base/system/fresh_start.h"
#include "binding/provider/general/localize_text.h"
#include "orvanta/localization/localization_manager.h"
#include "project/bound/general/provider_space.h"
#include "project/bound/shell/localization_config_file_name_map.h"
#include "rules/table/text.schema.h"

namespace project {

/// The names of the configured languages, in their order. Read once.
class DPLanguageAll : public ComputedProvider<List<String>> {
  REFLECTED(DPLanguageAll);

  bool OwnsElements() const override { return true; }

  std::vector<std::string> Compute() override {
    std::vector<std::string> names;
    for (const auto& [language, name] : LocalizationConfig::Languages) names.push_back(name);
    return names;
  }
};
DESCRIBE(DPLanguageAll, kProviderSpace).Menu("数据提供器/ 多语言-所有语言");

/// The current language's name; none when it is not configured. Read once.
class DPLanguageCurrent : public DataProviderOf<String> {
  REFLECTED(DPLanguageCurrent);

  Ref<Object> Initialize() override {
    const LocalizationLanguage current = LocalizationManager::Instance()->Language();
    for (const auto& [language, name] : LocalizationConfig::Languages) {
      if (language == current) return String::New(name);
    }
    return nullptr;
  }
};
DESCRIBE(DPLanguageCurrent, kProviderSpace).Menu("数据提供器/ 多语言-当前语言");

/// Read once.
class DPLanguageIsTarget : public ComputedProvider<Boolean> {
  REFLECTED(DPLanguageIsTarget);

  LocalizationLanguage targetLanguage = LocalizationLanguage::Unspecified;

  bool Compute() override { return LocalizationManager::Instance()->Language() == targetLanguage; }
};
DESCRIBE(DPLanguageIsTarget, kProviderSpace)
    .Menu("数据提供器/ 多语言-当前是否是所选语言")
    .Field(FIELD(targetLanguage), "目标语言");

namespace {

/// From a language's name to its column in the multilingual texts; built once the file names are published.
std::optional<OrderedMap<std::string, size_t>> s_LanguageColumns;

}  // namespace

ON_FRESH_START(LanguageColumns) { s_LanguageColumns.reset(); }

/// A multilingual text in the language that a provider names, filled with the format providers.
class DPTextByLanguage : public DPLocalizeText {
  REFLECTED(DPTextByLanguage);

  Input<String> dpLanguage;

 public:
  /// The empty text for a missing row, an unknown language, or a row whose texts do not match the languages.
  static std::string GetText(const std::string& language, Tid textTid) {
    const auto row = MultilingualTextTable::Get(textTid);
    if (!row) return {};
    const auto* columns = LanguageColumns();
    if (!columns || columns->Size() != row->text_list.size()) return {};
    const size_t* column = columns->Find(language);
    return column ? row->text_list[*column] : std::string();
  }

 private:
  static const OrderedMap<std::string, size_t>* LanguageColumns() {
    if (!s_LanguageColumns && LocalizationConfigFileNameMap::LanguageFileNameMap) {
      OrderedMap<std::string, size_t>& columns = s_LanguageColumns.emplace();
      if (const auto row = MultilingualTextLanguageTable::Get(MultilingualTextLanguageCode::LANG_LIST)) {
        for (size_t i = 0; i < row->language_list.size(); ++i) {
          if (const std::string* name = LocalizationConfigFileNameMap::LanguageFileNameMap->Find(row->language_list[i]))
            columns.Set(*name, i);
        }
      }
    }
    return s_LanguageColumns ? &*s_LanguageColumns : nullptr;
  }

  std::string Compute() override { return Fill(GetText(*dpLanguage, localizeTextId)); }
};
DESCRIBE(DPTextByLanguage, kProviderSpace)
    .Menu("数据提供器/ 本地化文本-指定语言的文本(动态编号)")
    .Relied(FIELD(dpLanguage), "语言");

}  // namespace project
