#include "base/system/clock.h"
#include "engine/assets/asset_kinds.h"
#include "engine/assets/load_queue.h"
#include "engine/assets/template.h"
#include "engine/frame/application.h"
#include "engine/frame/waiting.h"
#include "support/engine/engine_test.h"
#include "support/engine/temp_content.h"

namespace engine {
namespace {

class Recipe : public Asset {
  REFLECTED(Recipe);

 public:
  int32_t minutes = 0;
  std::vector<Weak<Recipe>> related;
  Ref<Recipe> sauce;

  Ref<Asset> FindPart(std::string_view part) override { return part == "sauce" ? sauce : nullptr; }

 private:
  void OnLoaded() override {
    if (minutes < 0) throw Error("no dish takes less than no time");
  }
};
DESCRIBE(Recipe, "Test").Field(FIELD(minutes)).Field(FIELD(related)).Field(FIELD(sauce));

class AssetLoading : public EngineTest {
 protected:
  TempContent content;
};

TEST_F(AssetLoading, FindsOneAssetByEachOfItsNames) {
  content.Write("texts/hello.txt", "\xEF\xBB\xBFhi");
  content.Write("things/hello.template", "{}");
  content.Write("asset_ids.json", R"({"things/hello.template": "pinned"})");
  const Ref<TextAsset> text = Assets::Require<TextAsset>("texts/hello.txt");
  const std::string id = Assets::IdOfPath("texts/hello.txt");

  EXPECT_EQ(text->Text(), "hi");
  for (std::string_view name : {id.c_str(), "hello.txt", "hello", "texts/hello"}) {
    EXPECT_TRUE(Same(Assets::Load<TextAsset>(name), text)) << name;
  }
  EXPECT_EQ(Assets::PathOfId(id), "texts/hello.txt");
  EXPECT_EQ(Assets::PathOfId("pinned"), Assets::Load<Template>("hello")->AssetPath());
  EXPECT_EQ(Assets::PathOfId("unknown"), "unknown");
  EXPECT_EQ(Assets::IdOfPath("unknown"), "unknown");
}

TEST_F(AssetLoading, GivesNoneForWhatIsMissingMistypedOrOutside) {
  content.Write("a/twin.txt", "");
  content.Write("b/twin.txt", "");
  content.Write("../outside.txt", "");
  const std::string absolute = content.Root().parent_path() / "outside.txt";
  for (std::string_view name : {"", "none.txt", "../outside.txt", "a/../../outside.txt", absolute.c_str()}) {
    EXPECT_FALSE(Assets::Load<TextAsset>(name)) << name;
  }
  EXPECT_FALSE(Assets::Load<Template>("a/twin.txt"));
  EXPECT_THAT(log.Errors(), testing::IsEmpty());

  EXPECT_FALSE(Assets::Load<TextAsset>("twin.txt"));
  EXPECT_TRUE(log.Contains("may be a/twin.txt or b/twin.txt"));
}

TEST_F(AssetLoading, ReadsDataAssetsThatReferToEachOther) {
  content.Write("soup.asset", R"({"$type": "Recipe", "related": ["bread"], "sauce": {"minutes": 2}})");
  content.Write("bread.asset", R"({"$type": "Recipe", "minutes": 40, "related": ["soup"]})");
  const Ref<Recipe> soup = Assets::Require<Recipe>("soup");

  EXPECT_EQ(soup->related.at(0)->minutes, 40);
  EXPECT_TRUE(Same(soup->related[0]->related.at(0), soup));
  EXPECT_EQ(Assets::Require<Recipe>("soup#sauce")->minutes, 2);
  EXPECT_FALSE(Assets::Load<Recipe>("soup#crust"));
}

// Any asset could be made from a data file, and so the file must say which it holds.
TEST_F(AssetLoading, RefusesADataFileThatDoesNotSayItsType) {
  content.Write("stew.asset", R"({"minutes": 30})");
  EXPECT_FALSE(Assets::Load<Asset>("stew"));
  EXPECT_TRUE(log.Contains(R"(stew.asset: "$type" must say which Asset this is)"))
      << testing::PrintToString(log.Errors());
}

TEST_F(AssetLoading, KeepsNothingThatRefersToARefusedFile) {
  content.Write("soup.asset", R"({"$type": "Recipe", "related": ["bread"], "minutes": -1})");
  content.Write("bread.asset", R"({"$type": "Recipe", "related": ["soup"]})");

  EXPECT_FALSE(Assets::Load<Recipe>("soup"));
  EXPECT_FALSE(Assets::Load<Recipe>("bread"));
  EXPECT_THAT(log.Errors(),
              testing::ElementsAre("soup.asset: no dish takes less than no time",
                                   "bread.asset: field related[0]: soup.asset: no dish takes less than no time"));
}

// A chain of files, each loaded by the one before, is followed to a fixed depth and refused beyond it.
TEST_F(AssetLoading, FollowsAChainOfSixtyFourFilesAndNoLonger) {
  for (int i = 0; i <= 64; ++i) {
    const std::string next = i < 64 ? Format("\"r{0}\"", i + 1) : "";
    content.Write(Format("r{0}.asset", i), Format(R"({{"$type": "Recipe", "related": [{0}]}})", next));
  }
  EXPECT_FALSE(Assets::Load<Recipe>("r0"));
  EXPECT_TRUE(log.Contains("too many files lead to it"));
  EXPECT_TRUE(Assets::Load<Recipe>("r1"));
}

TEST_F(AssetLoading, ChoosesAmongTheKindsOfOneEndingByType) {
  RegisterAssetKind<TextAsset>(".dish", [](const AssetFile& file) { return Make<TextAsset>(file.bytes); });
  RegisterAssetKind<Recipe>(".dish", [](const AssetFile& file) {
    Ref<Recipe> recipe = Make<Recipe>();
    file.ReadInto(Json::Parse(file.Require<TextAsset>(file.path)->Text()), recipe->minutes);
    if (recipe->minutes == 0) file.Require<Recipe>(file.path);
    return recipe;
  });
  content.Write("tea.dish", "4");
  content.Write("air.dish", "0");

  EXPECT_EQ(Assets::Require<Recipe>("tea")->minutes, 4);
  EXPECT_TRUE(Is<TextAsset>(Assets::Require<Asset>("tea")));
  EXPECT_FALSE(Assets::Load<Recipe>("air"));
  EXPECT_TRUE(log.Contains("air.dish needs itself"));
}

TEST_F(AssetLoading, AnswersAsynchronouslyInLaterFramesInOrder) {
  content.Write("a.txt", "a");
  std::string answers;
  const auto note = [&](Ref<TextAsset> text) { answers += text ? text->Text() : "-"; };
  Assets::Load<TextAsset>("a");
  Assets::LoadAsync<TextAsset>("none", note);
  Assets::LoadAsync<TextAsset>("a", [&](Ref<TextAsset> text) {
    note(text);
    Assets::LoadAsync<TextAsset>("a", note);
    throw Error("ends only this answer");
  });
  Assets::LoadAsync<Template>("a.txt", [&](Ref<Template> mistyped) { answers += mistyped ? "t" : "-"; });

  EXPECT_EQ(answers, "");
  StepFrames();
  EXPECT_EQ(answers, "-a-");
  StepFrames();
  EXPECT_EQ(answers, "-a-a");
}

TEST_F(AssetLoading, SpreadsSlowLoadsOverFrames) {
  int answers = 0;
  Assets::SetLoadBudget(0.01);
  for (int i = 0; i < 3; ++i) {
    Assets::LoadAsync<TextAsset>("none", [&] {
      Clock::Advance(0.006);
      ++answers;
    });
  }
  StepFrames();
  EXPECT_EQ(answers, 2);
  StepFrames();
  EXPECT_EQ(answers, 3);
}

// A load of several steps takes one a frame, in its turn, and stays one entry of the list until its last.
TEST_F(AssetLoading, TakesALoadOfStepsOneAFrameInItsTurn) {
  std::string order;
  LoadQueue::AddSteps("the map", [&] {
    order += 's';
    return order.size() >= 4;
  });
  LoadQueue::Add("the tune", [&] { order += 't'; });
  EXPECT_THAT(Waiting::List(), testing::ElementsAre("the map", "the tune"));
  for (const std::string after : {"st", "sts", "stss", "stss"}) {
    StepFrames();
    EXPECT_EQ(order, after);
    EXPECT_THAT(Waiting::List(), testing::ElementsAreArray(std::vector<std::string>(order.size() < 4, "the map")));
  }
}

TEST_F(AssetLoading, AShutdownDropsTheLoadsThatWait) {
  std::string order;
  LoadQueue::Add("the tune", [&] { order += 't'; });
  LoadQueue::AddSteps("the map", [&] {
    order += 's';
    return false;
  });
  Application::Shutdown();
  EXPECT_THAT(Waiting::List(), testing::IsEmpty());
  StepFrames(2);
  EXPECT_EQ(order, "");
}

}  // namespace
}  // namespace engine
