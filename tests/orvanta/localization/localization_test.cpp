/*
 * Checks which language file is loaded and how its lines are read. Each case writes files into the
 * temporary content, calls Configure and then asks the manager for strings. Configure adds a fresh
 * LocalizationConfig and steps a frame, after which the choice of language and the loading are
 * done.
 */
#include "engine/device/preferences.h"
#include "orvanta/localization/localization_config.h"
#include "orvanta/localization/localization_manager.h"
#include "support/engine/temp_content.h"
#include "support/orvanta/runtime_fixture.h"

namespace orvanta {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class Localization : public RuntimeTest {
 protected:
  Localization() {
    // Set before the manager starts, so that the machine's own locale has no say.
    setenv("LC_ALL", "en_GB.UTF-8", 1);
    Start<LocalizationManager>();
  }

  static LocalizationManager& Texts() { return *LocalizationManager::Instance(); }

  void Configure() {
    using enum LocalizationLanguage;
    // Cases call this repeatedly; without it strings from an earlier round would still answer.
    Texts().RemoveAllRawStrings();
    const Ptr<LocalizationConfig> config = SceneObject::Create("Texts")->AddComponent<LocalizationConfig>();
    config->defaultLanguage = Japanese;
    config->localizationList = {{English, "English", "en.txt"},
                                {ChineseSimplified, "简体", "hans.txt"},
                                {ChineseTraditional, "繁體", "hant.txt"},
                                {Japanese, "日本語", "ja.txt"}};
    Step();
  }

  TempContent content;
};

// Plain zh names no region and fr_FR has no file listed, so both end at the default, Japanese. The
// preference French is not in the list either, and the device's en_US decides instead.
TEST_F(Localization, ThePreferenceComesBeforeTheDeviceAndThatBeforeTheDefault) {
  for (const std::string name : {"en", "hans", "hant", "ja"}) content.Write(name + ".txt", "1=" + name);
  const struct {
    const char *locale, *preference, *expected;
  } cases[] = {{"en_US", "", "en"}, {"zh_CN.UTF-8", "", "hans"}, {"zh_HK", "", "hant"},    {"zh", "", "ja"},
               {"fr_FR", "", "ja"}, {"en_US", "Japanese", "ja"}, {"en_US", "French", "en"}};
  for (const auto& [locale, preference, expected] : cases) {
    setenv("LC_ALL", locale, 1);
    Preferences::SetString(LocalizationConfig::kPreferenceKey, preference);
    Configure();
    EXPECT_EQ(Texts().GetString(1), expected) << locale << " " << preference;
  }
  EXPECT_EQ(LocalizationConfig::Languages.at(1).second, "简体");
}

// The byte order mark is skipped, the two characters \n become a line break, and a line without a
// sign is passed over. Only the first = splits, so 2 gives a=b. The first entry for 1 stands
// against the later one. Spaces around a key or value are kept, but a carriage return is removed.
// That leaves four keys: 1, 2, " key " and 3.
TEST_F(Localization, ReadsEachLineAsItStands) {
  content.Write("en.txt",
                "\xEF\xBB\xBF"
                "1=Hello\\nWorld\r\n\n2=a=b\nno sign\n1=again\n key =x{0}\r{1} \n3=");
  Configure();
  EXPECT_EQ(Texts().Language(), LocalizationLanguage::English);
  EXPECT_EQ(Texts().DictionaryCount(), 4);
  EXPECT_EQ(Texts().GetString(1), "Hello\nWorld");
  EXPECT_EQ(Texts().GetString(2), "a=b");
  EXPECT_EQ(Texts().GetString(" key ", 7, "y"), "x7y ");
  EXPECT_EQ(Texts().GetString(3), "");
  EXPECT_EQ(Texts().GetString(4, 7), std::nullopt);
}

// The first Configure finds no en.txt. In the second, the empty key stops the reading: 1 is kept,
// 3 is not reached, and the language stays unset.
TEST_F(Localization, AMissingFileOrAnEmptyKeyLeavesTheLanguageUnset) {
  Configure();
  content.Write("en.txt", "1=one\n=two\n3=three");
  Configure();
  EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("en.txt"), HasSubstr("Key is invalid.")));
  EXPECT_EQ(Texts().DictionaryCount(), 1);
  EXPECT_EQ(Texts().Language(), LocalizationLanguage::Unspecified);
}

}  // namespace
}  // namespace orvanta
