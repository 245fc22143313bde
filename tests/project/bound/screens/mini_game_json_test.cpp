#include "project/common.h"
#include "project/mini_game/mini_game.h"
#include "support/binding/screen_test.h"

namespace project {
namespace {

/// A mini-game that keeps every configuration handed to it.
class TestJsonTaker : public Component, public IUseJsonConfig {
  REFLECTED(TestJsonTaker);

 public:
  void LoadJson(const std::string& text) override { loaded.push_back(text); }
  // Keeps order and repeats, so a text handed over twice would show.
  std::vector<std::string> loaded;
};

DESCRIBE(TestJsonTaker, "Test");

using MiniGameJson = ScreenTest;

TEST_F(MiniGameJson, AMiniGameGetsEachNewConfigurationOnce) {
  Show(R"("Json": {"components": {"DPStorageForString": {}}}, "Game": {"components": {"TestJsonTaker": {}}},
    "Loader": {"components": {"DRLoadMiniGameJsonConfig": {"dpJson": "/Json", "miniGame": "/Game:TestJsonTaker"},
      "RTEventListener": {"dataRenderer": "."}}})");
  const auto& loaded = Part<TestJsonTaker>("Game").loaded;
  EXPECT_TRUE(loaded.empty()) << "no text yet";
  Store("Json", std::string(R"({"speed": 1})"));
  // Switching the loader off and on with the text unchanged must not hand over the first
  // configuration a second time.
  Node("Loader")->SetActive(false);
  Node("Loader")->SetActive(true);
  Step(2);
  Store("Json", std::string(R"({"speed": 2})"));
  // An empty text is not passed on, so two entries remain.
  Store("Json", std::string(""));
  EXPECT_EQ(loaded, (std::vector<std::string>{R"({"speed": 1})", R"({"speed": 2})"}));
}

}  // namespace
}  // namespace project
