/*
 * Tests the providers that list the configured languages, name the current one and read a text in
 * a language chosen by its shown name. The fixture fills two static tables, one from a
 * LocalizationLanguage to its shown name and one from a file code such as "zh" to the same name.
 * In the sample data a shown name leads to a file code, the code to a place in language_list, and
 * that place to an entry of text_list.
 */
#include "orvanta/localization/localization_config.h"
#include "orvanta/localization/localization_manager.h"
#include "project/bound/shell/localization_config_file_name_map.h"
#include "project/bound/shell/shell_fixture.h"
#include "project/common.h"
#include "support/rules/tables.h"

namespace project {
namespace {

using testing::ElementsAre;

class Languages : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    LocalizationConfig::Languages = {{LocalizationLanguage::English, "English"},
                                     {LocalizationLanguage::ChineseSimplified, "简体中文"},
                                     {LocalizationLanguage::Japanese, "日本語"}};
    LocalizationConfigFileNameMap::LanguageFileNameMap.emplace(
        OrderedMap<std::string, std::string>{{"en", "English"}, {"zh", "简体中文"}, {"ja", "日本語"}});
  }
  // Both tables are static and would otherwise carry over into the next test.
  void TearDown() override {
    LocalizationConfig::Languages.clear();
    LocalizationConfigFileNameMap::LanguageFileNameMap.reset();
    BindingTest::TearDown();
  }
};

TEST_F(Languages, TheConfiguredLanguagesAndTheCurrentOneAreNamed) {
  LocalizationManager::Instance()->SetLanguage(LocalizationLanguage::ChineseSimplified);
  EXPECT_THAT(Elements<String>(Bound("DPLanguageAll")), ElementsAre("English", "简体中文", "日本語"));
  EXPECT_EQ(Shown<String>(Bound("DPLanguageCurrent")), "简体中文");
  EXPECT_TRUE(
      Shown<Boolean>(Bound("DPLanguageIsTarget", {{"targetLanguage", LocalizationLanguage::ChineseSimplified}})));
  EXPECT_FALSE(Shown<Boolean>(Bound("DPLanguageIsTarget", {{"targetLanguage", LocalizationLanguage::English}})));

  // French is not among the three configured languages, so the provider has no value at all, not
  // an empty text.
  LocalizationManager::Instance()->SetLanguage(LocalizationLanguage::French);
  EXPECT_FALSE(Bound("DPLanguageCurrent")->Value());
}

TEST_F(Languages, AMultilingualTextIsReadInTheNamedLanguage) {
  InstallGameContent(R"(
table MultilingualTextLanguageTable
  1  language_list=["en", "zh", "ja"]
table MultilingualTextTable
  10  text_list=["Hello {0} and {1}", "你好 {0} 和 {1}", "こんにちは {0} {1}"]
  11  text_list=["one", "二"]
  12  text_list=["{0} {2}", "", ""])");
  const Ref<String> language = String::New("简体中文");
  const auto text = [&](Tid tid, std::vector<Any> arguments) {
    return Bound("DPTextByLanguage",
                 {{"dpLanguage", Given(language)}, {"localizeTextId", tid}, {"dataProviders", arguments}});
  };
  const Ref<Int64> three = Int64::New(3);
  const Ptr<DataProvider> greeting = text(10, {Given(three), Given(Int64::New(7))});
  EXPECT_EQ(Shown<String>(greeting), "你好 3 和 7");
  // The argument object is changed in place, so a text already read has to follow its arguments: 3
  // becomes 4 while 7 stays.
  three->SetValue(4);
  Step();
  EXPECT_EQ(Shown<String>(greeting), "你好 4 和 7");
  EXPECT_EQ(Shown<String>(text(10, {})), "你好 {0} 和 {1}");
  EXPECT_EQ(Shown<String>(text(11, {})), "");  // one text short of the languages
  EXPECT_EQ(Shown<String>(text(13, {})), "");
  language->SetValue("Klingon");
  Step();
  EXPECT_EQ(Shown<String>(greeting), "");

  // Row 12 is "{0} {2}" in English and gets one argument, so {2} cannot be filled: the pattern
  // comes back as written and one error is recorded.
  language->SetValue("English");
  EXPECT_EQ(Shown<String>(text(12, {Given(three)})), "{0} {2}");
  EXPECT_EQ(TakeErrors().size(), 1u);
}

TEST_F(Languages, ATextAskedForBeforeTheFileNamesArePublishedReadsOnceTheyAre) {
  InstallGameContent(R"(
table MultilingualTextLanguageTable
  1  language_list=["en", "zh"]
table MultilingualTextTable
  10  text_list=["Hello", "你好"])");
  const auto published = std::move(LocalizationConfigFileNameMap::LanguageFileNameMap);
  // Moving out of an optional leaves it engaged with a moved-from map, so the reset is what makes
  // the names unpublished.
  LocalizationConfigFileNameMap::LanguageFileNameMap.reset();
  const Ref<String> language = String::New("English");
  const auto greeting = Bound("DPTextByLanguage", {{"dpLanguage", Given(language)}, {"localizeTextId", Tid{10}}});
  EXPECT_EQ(Shown<String>(greeting), "");
  LocalizationConfigFileNameMap::LanguageFileNameMap = published;
  // The change of language makes the provider read again; the name is now found as "zh", second in
  // language_list, which gives "你好".
  language->SetValue("简体中文");
  Step();
  EXPECT_EQ(Shown<String>(greeting), "你好");
}

}  // namespace
}  // namespace project
