#include "orvanta/localization/localization_config.h"
#include "orvanta/localization/localization_manager.h"
#include "project/bound/shell/localization_config_file_name_map.h"
#include "project/bound/shell/shell_fixture.h"
#include "project/common.h"
#include "support/rules/tables.h"

namespace project {
namespace {

using testing::ElementsAre;

using ListsAndTexts = BindingTest;

TEST_F(ListsAndTexts, TwoListsCountWhatTheyShare) {
  const Ref<List<Int64>> first = List<Int64>::New(std::vector<int64_t>{1, 2, 3});
  const Ref<List<Int64>> second = List<Int64>::New(std::vector<int64_t>{2, 3, 4});
  const Ptr<DataProvider> shared =
      Bound("DPListIntersectCount", {{"list1DataProvider", Given(first)}, {"list2DataProvider", Given(second)}});
  EXPECT_EQ(Shown<Int64>(shared), 2);
  first->AddItem(Int64::New(4));
  Step();
  EXPECT_EQ(Shown<Int64>(shared), 3);
  second->DelItem(0);
  Step();
  EXPECT_EQ(Shown<Int64>(shared), 2);

  const Ptr<DataProvider> repeated =
      Bound("DPListIntersectCount", {{"list1DataProvider", Given(List<Int64>::New(std::vector<int64_t>{1, 1}))},
                                     {"list2DataProvider", Given(List<Int64>::New(std::vector<int64_t>{1}))}});
  EXPECT_EQ(Shown<Int64>(repeated), 2);
}

TEST_F(ListsAndTexts, ListsAreJoinedIntoTexts) {
  const Ref<List<Int64>> numbers = List<Int64>::New(std::vector<int64_t>{1, 2, 3});
  const Ptr<DataProvider> joined =
      Bound("DPStringByList", {{"dpSeparateText", Given(String::New(","))}, {"dpList", Given(numbers)}});
  EXPECT_EQ(Shown<String>(joined), "1,2,3");
  numbers->SetValue(std::vector<int64_t>{7});
  Step();
  EXPECT_EQ(Shown<String>(joined), "7");
  numbers->Clear();
  Step();
  EXPECT_EQ(Shown<String>(joined), "");

  const Ref<List<Object>> mixed = List<Object>::New();
  for (const Ref<Object>& element : {Ref<Object>(String::New("a")), Ref<Object>(Int64::New(5)),
                                     Ref<Object>(String::New("b")), Ref<Object>(String::New("c"))})
    mixed->AddItem(element);
  EXPECT_EQ(Shown<String>(Bound("DPStringListToString", {{"dpStrList", Given(mixed)}})), "abc");
}

TEST_F(ListsAndTexts, ATextSplitsIntoCharactersThatAreKeptInPlace) {
  const Ref<String> text = String::New("hello");
  const Ptr<DataProvider> split = Bound("DPStringToStringList", {{"dpString", Given(text)}});
  EXPECT_THAT(Elements<String>(split), ElementsAre("h", "e", "l", "l", "o"));
  const Ref<Object> first = Cast<List<String>>(split->Value())->GetItem(0);
  text->SetValue("cafe\xCC\x81");  // an e with a combining accent is one character
  Step();
  EXPECT_THAT(Elements<String>(split), ElementsAre("c", "a", "f", "e\xCC\x81"));
  EXPECT_TRUE(Same(Cast<List<String>>(split->Value())->GetItem(0), first));
  text->SetValue("");
  Step();
  EXPECT_THAT(Elements<String>(split), ElementsAre());
}

TEST_F(ListsAndTexts, AVectorIsWrittenWithAnX) {
  const Ref<Vector2Int> size = Vector2Int::New(Vec2i{1920, 1080});
  const Ptr<DataProvider> text = Bound("DPVector2ToString", {{"dataProvider", Given(size)}});
  EXPECT_EQ(Shown<String>(text), "1920x1080");
  size->SetValue(Vec2i{0, -3});
  Step();
  EXPECT_EQ(Shown<String>(text), "0x-3");
}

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
  three->SetValue(4);
  Step();
  EXPECT_EQ(Shown<String>(greeting), "你好 4 和 7");
  EXPECT_EQ(Shown<String>(text(10, {})), "你好 {0} 和 {1}");
  EXPECT_EQ(Shown<String>(text(11, {})), "");  // one text short of the languages
  EXPECT_EQ(Shown<String>(text(13, {})), "");
  language->SetValue("Klingon");
  Step();
  EXPECT_EQ(Shown<String>(greeting), "");

  language->SetValue("English");
  EXPECT_EQ(Shown<String>(text(12, {Given(three)})), "{0} {2}");
  EXPECT_EQ(TakeErrors().size(), 1u);
}

}  // namespace
}  // namespace project
