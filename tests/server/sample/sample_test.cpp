// The sample game, played by scripts in the real programs: every script below tests/play, in the chains that go on from
// one another, and some games that a script cannot play alone. Screenshots go to build/screenshots in the build folder.
#include "base/text/text.h"
#include "rules/logic/properties.schema.h"
#include "rules/network/network_settings.h"
#include "rules/protobuf/net_logic.pb.h"
#include "rules/table/container.schema.h"
#include "rules/table/structure.schema.h"
#include "support/engine/http_server.h"
#include "support/server/cutting_proxy.h"
#include "support/server/local_server.h"
#include "support/server/wire_client.h"
#include "support/whole/script_chains.h"
#include "tarnwick/table/compute_unit_code.schema.h"

namespace server {
namespace {

using testing::HasSubstr;

const Path kSource = ISLAND_SOURCE_DIR;
/// The first offer of the market is seeds at a coin each.
constexpr int64_t kStartingCoins = 20, kOfferPrice = 3;

/// What a device that has never started does first.
constexpr std::string_view kAccept = "click Accept\n";

std::string ShowsCoins(int64_t coins) { return Format("wait text \"{0}\" in Coins\n", coins); }

/// A new player logs in aboard, goes ashore and opens the farm from the farmhouse.
constexpr std::string_view kToTheFarm =
    "click Play\nwait Aboard/Then/GoAshore\nclick GoAshore\nwait Ashore/Then/GoAboard\nwait seconds 1.5\n"
    "click Farmhouse\n";
/// A player who was left ashore logs in there, and opens the farm.
constexpr std::string_view kBackToTheFarm =
    "click Play\nwait Ashore/Then/GoAboard\nwait seconds 1.5\nclick Farmhouse\n";

class Sample : public testing::Test {
 protected:
  Sample() {
    std::filesystem::current_path(ISLAND_BINARY_DIR);
    Speak("en_US.UTF-8");
  }

  static void Speak(const char* locale) { setenv("LC_ALL", locale, /*overwrite=*/1); }

  ChildProcess StartFile(const Path& script, std::string_view device = "device", int64_t clockOffset = 0) {
    std::vector<std::string> arguments{"--headless",
                                       "--content",
                                       localServer.Package(),
                                       "--data",
                                       folder / device,
                                       "--server",
                                       Format("127.0.0.1:{0}", port),
                                       "--gift-codes",
                                       Format("127.0.0.1:{0}", localServer.RedemptionPort()),
                                       "--script",
                                       script,
                                       "--server-log",
                                       localServer.Process().OutputFile()};
    if (clockOffset != 0) arguments.insert(arguments.end(), {"--clock-offset", Format("{0}ms", clockOffset)});
    return {"island", arguments};
  }
  ChildProcess Start(std::string_view steps, std::string_view device = "device") {
    const std::string name = Format("{0}.play", ++m_Scripts);
    folder.Write(name, "timeout 90\n" + std::string(steps));
    return StartFile(folder / name, device);
  }
  static void ExpectSuccess(ChildProcess&& game) { EXPECT_EQ(game.Wait(), 0) << game.Output(); }

  /// A step that the test can wait for.
  std::string Reach(std::string_view milestone) const {
    return Format("screenshot \"{0}\"\n", (folder / milestone).string());
  }
  void Await(std::string_view milestone, ChildProcess& game) const {
    while (!FileExists(folder / milestone) && !game.HasEnded()) usleep(10'000);
    ASSERT_FALSE(game.HasEnded()) << game.Output();
  }
  /// Kills the server once the game has reached `milestone`, starts it again once the game's script has reached
  /// "back.png" (the login screen), and expects the script to end well. The game holds still while the server
  /// starts, which on a busy machine may take longer than the script's wait before it presses Play again.
  void KillTheServerAt(std::string_view milestone, ChildProcess&& game) {
    Await(milestone, game);
    localServer.Process().Kill();
    Await("back.png", game);
    game.Pause();
    localServer.Start();
    game.Resume();
    ExpectSuccess(std::move(game));
  }

  TempFolder folder;
  LocalServer localServer{LocalServer::SampleGame{.options = {"--redemption-port", "0"}}};
  int port = localServer.Port();

 private:
  int m_Scripts = 0;
};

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

/// A game that `./dev play` starts redeems its codes on its own server's service, though another listens on the port
/// that a game asks by default: another game's server, say, which knows other codes.
TEST_F(Sample, AGamePlayedBesideAnotherServerRedeemsItsGiftCodesOnItsOwn) {
  const std::string service = rules::NetworkSettings::Current().giftCodeService;
  std::optional<engine::HttpServer> other;
  try {
    other.emplace([](const engine::HttpServer::Request&) { return engine::HttpServer::Reply(400, "{}"); },
                  std::stoi(service.substr(service.rfind(':') + 1)));
  } catch (const Error&) {
    // Something else holds it already, which does as well.
  }
  const LocalServer own{LocalServer::SampleGame{.moreTables = "table GiftCodeTable\n  2  code=\"OURSONLY\"\n"}};
  folder.Write("gift.play", "timeout 90\n" + std::string(kAccept) + std::string(kToTheFarm) +
                                "wait text \"Harvest crops\"\nclick Hud/Settings\nclick Gift/Code\ntype \"OURSONLY\"\n"
                                "click Redeem\nwait text \"The gift code has been redeemed.\" in Message\n");
  ExpectSuccess(ChildProcess((kSource / "tools/play.sh").string(),
                             {Format("{0}/bin", ISLAND_BINARY_DIR), "--headless", "--content", own.Package(), "--data",
                              folder / "device", "--script", folder / "gift.play"}));
}

// A start-up flow that cannot run, since it is no flow that makes an entity: the server's log says so, and a script
// played by ./dev play fails on it unless it expects it.
TEST_F(Sample, AScriptFailsOnWhatItsServerLogs) {
  const LocalServer own{LocalServer::SampleGame{.moreTables = "table StartupTable\n  99  flowTid=Isle.Buy\n"}};
  const auto play = [&](std::string_view name, std::string_view expects) {
    folder.Write(name, Format("timeout 90\n{0}click Play\nwait text \"Aboard your ship\"\n{1}", kAccept, expects));
    return ChildProcess((kSource / "tools/play.sh").string(),
                        {Format("{0}/bin", ISLAND_BINARY_DIR), "--headless", "--content", own.Package(), "--data",
                         folder / Format("{0}.data", name), "--script", folder / name});
  };
  ChildProcess failing = play("failing.play", "");
  EXPECT_EQ(failing.Wait(), 1) << failing.Output();
  EXPECT_THAT(failing.Output(), testing::ContainsRegex("failing.play:[0-9]+: .*: (an error|a content warning) was "
                                                       "logged: the server: "));
  ExpectSuccess(play("expecting.play", "expect error \"[1803]\"\nexpect error \"初始化执行流程失败！[1803]\"\n"));
}

TEST_F(Sample, WithoutAServerThePlayerIsToldSoInTheirLanguage) {
  localServer.Process().Stop();
  Speak("zh_CN.UTF-8");
  ExpectSuccess(
      Start("click Accept\n"
            "click Play\n"
            "wait text \"无法连接服务器\" in Error\n"
            "expect gone Loading\n"
            "expect error \"通信出现异常\"\n"));
}

TEST_F(Sample, ASecondDeviceTakesOverAndTheFirstTakesBack) {
  ChildProcess first =
      Start(std::string(kAccept) + std::string(kToTheFarm) + "wait Plots/Sow\n" + Reach("playing.png") +
            "wait text \"another device\" in Error\n"
            // long enough for the other device to go ashore and sow
            "wait seconds 10\n"
            "screenshot build/screenshots/taken_over.png\n"
            "click Play\n"
            "wait Plots/Water\n");
  Await("playing.png", first);
  folder.Write("other/device-id", ReadFile(folder / "device/device-id"));
  ExpectSuccess(
      Start(std::string(kAccept) + std::string(kBackToTheFarm) + "click Plots/Sow\nwait Plots/Water\n", "other"));
  ExpectSuccess(std::move(first));
}

/// Aboard, a new player plans a voyage to Palm Isle on the sea map and sets sail.
constexpr std::string_view kSetSail =
    "click Play\nwait text \"Aboard your ship\"\nwait gone Loading\nwait seconds 1\nclick SeaMap\n"
    "wait Map/Content/Island\nwait seconds 0.5\ndrag 2nd over Map/Content/Island to at 640 360\n"
    "wait text \"Palm Isle\" in Plan\nclick Sail\nwait gone Planning/Then/Sail\nclick Close\nwait gone Map\n";

TEST_F(Sample, AVoyageThatAServerRestartCutsEndsOnAnIslandThatTheServerAgreesOnAndTheNextOneSails) {
  // The server stays down until the game is back at the login screen: one back at once could take the game's
  // reconnection before the game has seen the cut.
  ChildProcess game = Start(std::string(kAccept) + std::string(kSetSail) + "wait seconds 1.5\n" + Reach("sailing.png") +
                            "expect error \"通信出现异常\"\n"
                            "wait text \"You were disconnected\"\n" +
                            Reach("back.png") +
                            // long enough for the server to be back
                            "wait seconds 5\n"
                            "click Play\n"
                            // The voyage has arrived meanwhile, and the boat takes the player ashore there.
                            "wait BoatLanding/Boat/Wake\nwait Ashore/Then/GoAboard\nwait text \"Palm Isle\" in Ashore\n"
                            "wait seconds 1\nscreenshot build/screenshots/voyage_landed_after_cut.png\n");
  KillTheServerAt("sailing.png", std::move(game));
  const auto accounts = Database(localServer.Data() / "server").Query("SELECT account FROM roles");
  const RoleState saved = WireClient(port).LogIn(At(accounts, 0)[0]);
  constexpr Tid kPalmIsle = 1202;
  EXPECT_EQ(saved.logic.dynamic_property_map().at(rules::logic::DynamicPropertyCode::G_ISLAND).int64_value(),
            kPalmIsle);
}

TEST_F(Sample, TheChartThatAServerRestartCutsMidVoyageReadsAsAFreshOneOnceTheGameIsBack) {
  // The chart stays open through the cut: after the login it must plan again, not show what was left of the voyage.
  std::string setSail(kSetSail);
  setSail.erase(setSail.find("click Close\n"));
  ChildProcess game =
      Start(std::string(kAccept) + setSail + "wait seconds 1\n" + Reach("sailing.png") +
            "expect error \"通信出现异常\"\n"
            "wait text \"You were disconnected\"\n" +
            Reach("back.png") +
            "wait seconds 5\n"
            "click Play\n"
            "wait Map/Content/Island\n"
            // The voyage has arrived meanwhile: the ship lies at the island in the middle.
            "wait text \"Palm Isle\" in Plan/Target\n"
            "wait text \"The ship is already there.\" in Planning\n"
            "wait gone Loading\nwait seconds 1\n"
            "screenshot build/screenshots/voyage_chart_after_cut.png\n"
            "drag 1st over Map/Content/Island to at 640 360\n"
            "wait text \"Home Island\" in Plan/Target\n"
            "wait Planning/Then/Away/Then/Sail\n"
            "expect gone text \"0.0\" in Plan/Distance\n"
            "click Close\nwait gone Map\n"
            "wait BoatLanding/Boat/Wake\nwait Ashore/Then/GoAboard\nwait text \"Palm Isle\" in Ashore\n");
  KillTheServerAt("sailing.png", std::move(game));
}

TEST_F(Sample, AKilledServerLeadsBackToTheLoginScreenAndOnFromThere) {
  ChildProcess game =
      Start(std::string(kAccept) + std::string(kToTheFarm) + "click Plots/Sow\nwait Plots/Water\n" + Reach("sown.png") +
            "expect error \"通信出现异常\"\n"
            "wait text \"You were disconnected\"\n" +
            Reach("back.png") +
            "wait seconds 5\n"
            "click Play\n"
            "click Plots/Water\n"
            "wait Plots/Growth\n");
  KillTheServerAt("sown.png", std::move(game));
}

TEST_F(Sample, PlayWhileTheServerIsStillDownSaysSoAndPlaysOnceItIsBack) {
  ChildProcess game = Start(std::string(kAccept) + "click Play\nwait text \"Aboard your ship\"\nwait gone Loading\n" +
                            "wait seconds 2\n" + Reach("aboard.png") +
                            "expect error \"通信出现异常\"\n"
                            "wait text \"You were disconnected\"\n"
                            "wait seconds 1\n"
                            "click Play\n"
                            "wait text \"The server cannot be reached.\" in Error\n"
                            "screenshot build/screenshots/play_while_down.png\n" +
                            Reach("back.png") +
                            "wait seconds 5\n"
                            "click Play\n"
                            "wait text \"Aboard your ship\"\n");
  KillTheServerAt("aboard.png", std::move(game));
}

TEST_F(Sample, BuildModeOpensAboardAfterAKilledServerLedBackToTheLoginScreen) {
  ChildProcess game =
      Start(std::string(kAccept) + "click Play\nwait Idle/Then/Build\nwait seconds 1\n" + Reach("aboard.png") +
            "expect error \"通信出现异常\"\n"
            "wait text \"You were disconnected\"\n" +
            Reach("back.png") +
            // long enough for the server to be back
            "wait seconds 5\nclick Play\nwait Idle/Then/Build\nwait seconds 1\n"
            "click Build\nwait Building/Then/Done\nexpect gone Idle/Then/Build\n");
  KillTheServerAt("aboard.png", std::move(game));
}

TEST_F(Sample, TheCaveTakesItsControlsWithItWhenAKilledServerLeadsBackToTheLoginScreen) {
  ChildProcess game = Start(std::string(kAccept) +
                            "click Play\nwait Aboard/Then/GoAshore\nclick GoAshore\nwait Ashore/Then/GoAboard\n"
                            "wait seconds 1.5\nclick CaveMouth\nwait Pad/Attack\nwait seconds 1\n" +
                            Reach("cave.png") +
                            "expect error \"通信出现异常\"\n"
                            "wait text \"You were disconnected\"\n"
                            "wait seconds 1\n"
                            "screenshot build/screenshots/cave_disconnected.png\n"
                            "expect gone Pad/Attack\nexpect gone Pad/Bomb\nexpect gone Axe\n" +
                            Reach("back.png") +
                            // long enough for the server to be back
                            "wait seconds 5\nclick Play\nwait Pad/Attack\nwait seconds 1\n"
                            "expect gone Ashore/Then/GoAboard\nexpect gone Aboard/Then/GoAshore\n");
  KillTheServerAt("cave.png", std::move(game));
}

/// The tree that a swing fells stands until the server's answer takes it away. A second swing that meets it in the
/// meantime does no harm, and costs the axe nothing: once the later ball's answer is in, the axe has lost one point.
TEST_F(Sample, ASwingAtATreeThatIsFelledButNotYetAnsweredCostsTheAxeNothing) {
  ChildProcess game =
      Start(std::string(kAccept) +
            "click Play\nwait Aboard/Then/GoAshore\nclick GoAshore\nwait Ashore/Then/GoAboard\n"
            "wait seconds 1.5\nclick CaveMouth\nwait Pad/Attack\nwait text \"30\" in Axe\n"
            "wait seconds 1\n" +
            Reach("cave.png") + "wait seconds 0.3\nclick Attack\nwait seconds 0.75\nclick Attack\nwait seconds 0.45\n" +
            Reach("swung.png") +
            "wait gone Ground/CaveTree/Standing\nwait text \"29\" in Axe\n"
            "click Ball\nwait seconds 0.15\nwait gone Ground/CavePine/Standing\nexpect text \"29\" in Axe\n");
  Await("cave.png", game);
  localServer.Process().Pause();
  Await("swung.png", game);
  localServer.Process().Resume();
  ExpectSuccess(std::move(game));
}

TEST_F(Sample, AfterACutTheGameGoesOnByItself) {
  CuttingProxy proxy(port, /*seed=*/1);
  port = proxy.Port();
  ChildProcess game = Start(std::string(kAccept) + std::string(kToTheFarm) +
                            "click Market\nwait Offers/Trade\nwait seconds 1\n" + Reach("ready.png") +
                            "wait seconds 1\nclick Offers/Trade\n"
                            "wait seconds 1\nwait gone Reconnecting\nexpect gone Play\n"
                            "click Offers/Trade\n" +
                            ShowsCoins(kStartingCoins - kOfferPrice));
  Await("ready.png", game);
  proxy.CutWithin(8);  // in the middle of the first trade's request
  ExpectSuccess(std::move(game));
  EXPECT_EQ(proxy.Cuts(), 1);
}

/// Two trades tapped while the server stalls: neither is answered, and the player hears that they may not have been
/// done, rather than nothing. The re-logins give up as they do for a server that is gone, and once it is back, Play
/// goes on.
TEST_F(Sample, ATradeThatAStalledServerLeavesUnansweredSaysSo) {
  ChildProcess game = Start(std::string(kAccept) + std::string(kToTheFarm) +
                            "click Market\nwait Offers/Trade\nwait seconds 1\n" + Reach("ready.png") +
                            "click Offers/Trade\nclick 2nd Offers/Trade\n"
                            "wait text \"that may not have been done\" in Error\n"
                            "screenshot build/screenshots/trade_unanswered.png\n"
                            "wait text \"You were disconnected\"\n" +
                            Reach("title.png") +
                            "click Play\nwait Offers/Trade\n"
                            "expect error \"通信出现异常\"\nexpect error \"以达到最大重连次数\"\n");
  Await("ready.png", game);
  localServer.Process().Pause();
  Await("title.png", game);
  localServer.Process().Resume();
  ExpectSuccess(std::move(game));
}

TEST_F(Sample, AKilledGameHasLostNoTradeThatItShowedAndMadeNoneTwice) {
  Random random(1);
  int64_t coins = kStartingCoins;
  std::set<int64_t> worths;
  for (int round = 0; round < 3; ++round) {
    const std::string paid = Format("paid{0}.png", round);
    ChildProcess game =
        Start(std::string(round == 0 ? kAccept : "") + std::string(round == 0 ? kToTheFarm : kBackToTheFarm) +
              ShowsCoins(coins) + "click Market\nclick Offers/Trade\n" + ShowsCoins(coins - kOfferPrice) + Reach(paid) +
              "click Offers/Trade\nwait seconds 60\n");
    ASSERT_NO_FATAL_FAILURE(Await(paid, game));
    usleep(random.Int32(0, 500'000));
    game.Kill();

    const auto accounts = Database(localServer.Data() / "server").Query("SELECT account FROM roles");
    const RoleState saved = WireClient(port).LogIn(At(accounts, 0)[0]);
    const int64_t left = saved.resources.currency_container_map().at(ResourceContainerCode::CURRENCY).value();
    EXPECT_THAT(coins - left, testing::AnyOf(kOfferPrice, 2 * kOfferPrice));
    int64_t worth = coins = left;
    for (const Tid tid : saved.resources.unlocks()) worth += Held(saved, tid);
    worths.insert(worth);
  }
  EXPECT_EQ(worths.size(), 1) << "half a trade was saved";
}

TEST_F(Sample, ACorruptTableArchiveEndsTheStartWithAMessage) {
  const Path archive = localServer.Package() / "Table.bytes";
  WriteFile(archive, ReadFile(archive).substr(0, 1000));
  ChildProcess game("island", {"--headless", "--content", localServer.Package(), "--data", folder / "device"});
  EXPECT_EQ(game.Wait(), 1);
  EXPECT_THAT(game.Output(), testing::ContainsRegex("Cannot read the archive .*Table.bytes"));
  EXPECT_THAT(game.Output(), testing::Not(HasSubstr("表格资源不存在")));
}

/// The pennant's keeper and its flow that hoists it, in ship.table.
constexpr Tid kPennant = 710, kHoist = 712, kShipPart = 500, kSloop = 1;

pb::net_tarnwick Hoist(Uid pennant, Uid ship, const pb::any_value& spot) {
  using tarnwick::table::ComputeUnitCode;
  pb::net_tarnwick request;
  pb::net_tarnwick_single& flow = *request.add_requests();
  flow.set_entity_uid(pennant);
  flow.set_flow_id(kHoist);
  pb::any_value& on = *(*flow.mutable_parameter())[ComputeUnitCode::CLIENT_PARAM_INT64].add_value();
  on.set_id(DataStructureCode::INT64);
  on.set_int64_value(ship);
  *(*flow.mutable_parameter())[ComputeUnitCode::CLIENT_PARAM_VECTOR3].add_value() = spot;
  return request;
}

Uid EntityOf(const RoleState& state, Tid tid, std::optional<Tid> shipTid = std::nullopt) {
  for (const auto& [uid, entity] : state.logic.entity_map()) {
    if (entity.tid() != tid) continue;
    if (shipTid && PropertyOf(state, uid, rules::logic::DynamicPropertyCode::F_SHIP_TID) != *shipTid) continue;
    return uid;
  }
  return 0;
}

TEST_F(Sample, ThePennantIsHoistedOnlyToASpotGivenAsAPointAndMovedByHoistingItAgain) {
  using rules::logic::ResourcePropertyCode;
  // A second login takes the role over, so each look at what is stored goes on with the device that looked.
  auto client = std::make_unique<WireClient>(port);
  const RoleState start = client->LogIn("ann");
  const auto lookAgain = [&] {
    client = std::make_unique<WireClient>(port);
    return client->LogIn("ann", /*reconnect=*/true);
  };
  const Uid pennant = EntityOf(start, kPennant), sloop = EntityOf(start, kShipPart, kSloop);
  ASSERT_NE(pennant, 0);
  ASSERT_NE(sloop, 0);
  const auto& bags = start.resources.resource_container_map();
  ASSERT_EQ(bags.at(ResourceContainerCode::DECORATION_PACK).resources_size(), 1);
  EXPECT_EQ(bags.at(ResourceContainerCode::DECORATION).resources_size(), 0);

  // A spot that is no point is refused, and nothing moves.
  pb::any_value number;
  number.set_id(DataStructureCode::INT64);
  number.set_int64_value(3);
  EXPECT_FALSE(client->Ask(Cmd::TarnwickDo, Hoist(pennant, sloop, number)).status());
  const RoleState refused = lookAgain();
  EXPECT_TRUE(MessagesEqual(refused.resources, start.resources));

  pb::vector3 point;
  point.set_x(0);
  point.set_y(-1.25);
  pb::any_value spot;
  spot.set_id(DataStructureCode::VECTOR3);
  spot.set_value(point.SerializeAsString());
  ASSERT_TRUE(client->Ask(Cmd::TarnwickDo, Hoist(pennant, sloop, spot)).status());
  const RoleState hoisted = lookAgain();
  const auto& after = hoisted.resources.resource_container_map();
  EXPECT_EQ(after.at(ResourceContainerCode::DECORATION_PACK).resources_size(), 0);
  ASSERT_EQ(after.at(ResourceContainerCode::DECORATION).resources_size(), 1);
  const pb::resource& up = after.at(ResourceContainerCode::DECORATION).resources(0);
  EXPECT_EQ(up.uid(), bags.at(ResourceContainerCode::DECORATION_PACK).resources(0).uid());
  EXPECT_EQ(up.extra().at(ResourcePropertyCode::DECORATION_ENTITY_UID).int64_value(), sloop);
  pb::vector3 stored;
  ASSERT_TRUE(stored.ParseFromString(up.extra().at(ResourcePropertyCode::DECORATION_POSITION).value()));
  EXPECT_EQ(stored.y(), -1.25);

  // There is one pennant, whichever container holds it: hoisting it again moves it.
  point.set_y(-0.5);
  spot.set_value(point.SerializeAsString());
  ASSERT_TRUE(client->Ask(Cmd::TarnwickDo, Hoist(pennant, sloop, spot)).status());
  const RoleState moved = lookAgain();
  ASSERT_EQ(moved.resources.resource_container_map().at(ResourceContainerCode::DECORATION).resources_size(), 1);
  const pb::resource& again =
      moved.resources.resource_container_map().at(ResourceContainerCode::DECORATION).resources(0);
  EXPECT_EQ(again.uid(), up.uid());
  ASSERT_TRUE(stored.ParseFromString(again.extra().at(ResourcePropertyCode::DECORATION_POSITION).value()));
  EXPECT_EQ(stored.y(), -0.5);
}

TEST(SampleTexts, BothLanguagesHaveTheSameKeys) {
  const auto keys = [](std::string_view file) {
    std::vector<std::string> found;
    for (const std::string& line : SplitLines(ReadFile(kSource / "content/texts" / file))) {
      found.emplace_back(SplitOnce(line, '=').first);
    }
    return found;
  };
  EXPECT_EQ(keys("en.txt"), keys("zh.txt"));
}

}  // namespace
}  // namespace server
