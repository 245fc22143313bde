// Every script below tests/play, played in the chains that go on from one another, and the checks that follow some.
#include "base/text/text.h"
#include "server/sample/sample_fixture.h"
#include "support/whole/script_chains.h"

namespace server {
namespace {

using testing::HasSubstr;

/// The lines of one of the device's journals, each an event as compact JSON.
std::vector<std::string> Journal(const Path& file) {
  std::vector<std::string> events;
  if (!FileExists(file)) return events;
  for (std::string& line : SplitLines(ReadFile(file))) {
    if (!line.empty()) events.push_back(std::move(line));
  }
  return events;
}

bool IsEvent(const std::string& line, std::string_view name) {
  return line.find(Format("\"event\":\"{0}\"", name)) != std::string::npos;
}

bool IsLoadingStep(const std::string& line, int step) {
  return IsEvent(line, "loading") && line.find(Format("\"stepId\":{0}", step)) != std::string::npos;
}

/// Whether the event's properties begin with the player's profile, its ten properties in their order.
bool BeginsWithTheProfile(const std::string& line) {
  static constexpr std::string_view kProfile[] = {"acc_id",    "uid",      "lv",         "top_ocean",      "top_area",
                                                  "cur_ocean", "cur_area", "cur_island", "banlance_coins", "comforts"};
  size_t at = line.find("\"properties\":{\"acc_id\":");
  for (const std::string_view name : kProfile) {
    at = line.find(Format("\"{0}\":", name), at);
    if (at == std::string::npos) return false;
  }
  return true;
}

/// The first event after the first one called `name`.
std::string EventAfter(const std::vector<std::string>& events, std::string_view name) {
  const auto found = std::ranges::find_if(events, [&](const std::string& line) { return IsEvent(line, name); });
  return found == events.end() || found + 1 == events.end() ? std::string() : *(found + 1);
}

/// What a script leaves on the device that its steps cannot see. The agreement comes before any event and is kept.
void ExpectTheAgreementFirst(const Path& device) {
  const auto store = Journal(device / "store_events.jsonl");
  const auto analytics = Journal(device / "analytics.jsonl");
  // In both, the first two steps of loading, as the agreement starts the store's SDK; nothing before them.
  for (const auto* journal : {&store, &analytics}) {
    ASSERT_GE(journal->size(), 3u);
    EXPECT_TRUE(IsLoadingStep(journal->at(0), 1)) << journal->at(0);
    EXPECT_TRUE(IsLoadingStep(journal->at(1), 2)) << journal->at(1);
  }
  const auto user = std::ranges::find_if(store, [](const std::string& line) { return IsEvent(line, "set_user"); });
  ASSERT_NE(user, store.end());
  EXPECT_THAT(*user, HasSubstr("\"role_id\""));
  // The profile goes with every event after the login, to both services.
  const std::string afterLogin = EventAfter(store, "set_user");
  EXPECT_TRUE(BeginsWithTheProfile(afterLogin)) << afterLogin;
  const std::string afterStart = EventAfter(analytics, "app_start");
  EXPECT_TRUE(BeginsWithTheProfile(afterStart)) << afterStart;
  const auto mission = [](const std::string& line) { return IsEvent(line, "mission"); };
  EXPECT_TRUE(std::ranges::any_of(store, mission) || std::ranges::any_of(analytics, mission));
}

/// By the name of the script that they follow, checks of the data folder that it played on.
const std::map<std::string, void (*)(const Path&)> kChecksAfter = {{"agreement", ExpectTheAgreementFirst}};

const Path kScripts = kSource / "tests/play";

class Chain : public Sample, public testing::WithParamInterface<ScriptChain> {};

/// Each script as it declares: on its device's data folder, in its locale, on its clock, after a restart of the
/// server when it asks for one or its clock is another.
TEST_P(Chain, IsPlayedThrough) {
  const ScriptChain& chain = GetParam();
  ASSERT_EQ(chain.problem, "");
  int64_t clockOffset = 0;
  for (size_t i = 0; i < chain.scripts.size(); ++i) {
    const display::PlayScript& script = chain.scripts[i];
    const int64_t offset = script.clockOffset.value_or(0);
    if (script.restartsServer || offset != clockOffset) {
      localServer.Process().Kill();
      // No game is running, and the next is told where the server is.
      localServer.Start(offset == 0 ? std::vector<std::string>{}
                                    : std::vector<std::string>{"--clock-offset", Format("{0}ms", offset)},
                        /*keepPort=*/false);
      port = localServer.Port();
      clockOffset = offset;
    }
    Speak(script.locale.empty() ? "en_US.UTF-8" : script.locale.c_str());
    const std::string device = script.device.empty() ? "device" : script.device;
    ChildProcess game = StartFile(chain.files[i], device, clockOffset);
    ASSERT_EQ(game.Wait(), 0) << game.Output();
    const auto check = kChecksAfter.find(chain.files[i].stem().string());
    if (check != kChecksAfter.end()) ASSERT_NO_FATAL_FAILURE(check->second(folder / device));
    ASSERT_FALSE(HasFailure()) << "after " << chain.files[i].filename().string();
  }
}

INSTANTIATE_TEST_SUITE_P(EveryScript, Chain, testing::ValuesIn(ScriptChainsBelow(kScripts)),
                         [](const testing::TestParamInfo<ScriptChain>& info) {
                           std::string name = info.param.name;
                           for (char& letter : name) letter = std::isalnum(uint8_t(letter)) ? letter : '_';
                           return name;
                         });

TEST(ScriptChains, FollowTheNamesAndTheDeclarationsAndNameWhatBreaksAChain) {
  TempFolder scripts;
  const std::pair<const char*, const char*> files[] = {
      {"a", "quit"},
      {"a_again", "quit"},
      {"b", "after a_again.play\nquit"},
      {"c_again", "quit"},
      {"d", "after nowhere.play\nquit"},
      {"e", "quit"},
      {"e_again", "quit"},
      {"f", "after e.play\nquit"},
      {"g", "clik Play"},
      {"g_again", "quit"},
      {"h", "after i.play\nquit"},
      {"i", "after h.play\nquit"},
  };
  for (const auto& [name, text] : files) scripts.Write(Format("{0}.play", name), text);
  scripts.Write("notes.txt", "not a script");
  std::vector<std::string> found;
  for (const ScriptChain& chain : ScriptChains(scripts.Root())) {
    std::vector<std::string> names;
    for (const Path& file : chain.files) names.push_back(file.stem().string());
    found.push_back(Join(names, " ") + (chain.problem.empty() ? "" : ": " + chain.problem));
  }
  const std::string folder = scripts.Root().string();
  EXPECT_THAT(
      found, testing::ElementsAre("a a_again b", "c_again",
                                  Format("d: {0}/d.play: it goes on from nowhere.play, which is not in {0}", folder),
                                  "e: e_again.play, f.play go on from e.play: only one script may",
                                  "e_again: e_again.play is not played: it goes on from e.play, as another script does",
                                  "f: f.play is not played: it goes on from e.play, as another script does",
                                  HasSubstr("g: " + folder + "/g.play:1: there is no step \"clik\""),
                                  "g_again: g_again.play is not played: it goes on from g.play, which is not played",
                                  "h: h.play is not played: it goes on from i.play, which is not played",
                                  "i: i.play is not played: it goes on from h.play, which is not played"));
}

TEST(ScriptChains, BelowAFolderGoOnOnlyWithinTheirOwnFolder) {
  TempFolder scripts;
  scripts.Write("farm/farm.play", "quit");
  scripts.Write("farm/farm_again.play", "quit");
  scripts.Write("cave/cave.play", "after farm.play\nquit");
  scripts.Write("cave/deep/bat.play", "quit");
  scripts.Write("bat.play", "quit");
  std::vector<std::string> found;
  for (const ScriptChain& chain : ScriptChainsBelow(scripts.Root())) {
    std::vector<std::string> names;
    for (const Path& file : chain.files) names.push_back(file.lexically_relative(scripts.Root()).string());
    found.push_back(Join(names, " ") + (chain.problem.empty() ? "" : ": problem"));
  }
  EXPECT_THAT(found, testing::ElementsAre("bat.play", "cave/deep/bat.play", "cave/cave.play: problem",
                                          "farm/farm.play farm/farm_again.play"));
  EXPECT_EQ(ScriptBelow(scripts.Root(), "farm_again"), scripts.Root() / "farm/farm_again.play");
  EXPECT_THAT([&] { ScriptBelow(scripts.Root(), "bat"); },
              testing::ThrowsMessage<Error>(HasSubstr("bat.play is more than once")));
  EXPECT_THAT([&] { ScriptBelow(scripts.Root(), "farm_third"); },
              testing::ThrowsMessage<Error>(HasSubstr("is not in")));
}

TEST(ScriptChecks, FollowScriptsThatArePlayed) {
  for (const auto& [name, check] : kChecksAfter) EXPECT_NO_THROW(ScriptBelow(kScripts, name)) << name;
}

}  // namespace
}  // namespace server
