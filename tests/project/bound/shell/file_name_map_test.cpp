/*
 * Creates two localization configs, each with a file name map beside it, and checks that the
 * shared map holds the languages of the first one alone.
 */
#include "engine/scene/scene_object.h"
#include "project/bound/shell/localization_config_file_name_map.h"
#include "project/common.h"
#include "support/engine/engine_test.h"

namespace project {
namespace {

TEST_F(EngineTest, TheFirstFileNameMapPublishesItsLanguages) {
  // The key is the file's name without folder and ending, so the second map would show up as
  // "second".
  for (const char* file : {"texts/en.txt", "texts/second.txt"}) {
    const Ptr<LocalizationConfig> config = SceneObject::Create("Texts")->AddComponent<LocalizationConfig>();
    config->localizationList = {{LocalizationLanguage::English, "English", file}};
    config->Owner()->AddComponent<LocalizationConfigFileNameMap>()->Config = config;
  }
  StepFrames();
  EXPECT_THAT(*LocalizationConfigFileNameMap::LanguageFileNameMap,
              testing::ElementsAre(testing::Pair("en", "English")));
}

}  // namespace
}  // namespace project
