// The sample game, played by scripts in the real programs. Screenshots go to build/screenshots in the build folder.
#include "base/text/text.h"
#include "project/logic/properties.schema.h"
#include "project/protobuf/net_logic.pb.h"
#include "project/table/container.schema.h"
#include "project/table/structure.schema.h"
#include "support/server/cutting_proxy.h"
#include "support/server/local_server.h"
#include "support/server/wire_client.h"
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

  ChildProcess StartFile(const Path& script, std::string_view device = "device") {
    return {"island",
            {"--headless", "--content", localServer.Package(), "--data", folder / device, "--server",
             Format("127.0.0.1:{0}", port), "--gift-codes", Format("127.0.0.1:{0}", localServer.RedemptionPort()),
             "--script", script}};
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

  TempFolder folder;
  LocalServer localServer{LocalServer::SampleGame{.options = {"--redemption-port", "0"}}};
  int port = localServer.Port();

 private:
  int m_Scripts = 0;
};

TEST_F(Sample, TheFarmIsPlayedAndFoundAgain) {
  ASSERT_NO_FATAL_FAILURE(ExpectSuccess(StartFile(kSource / "tests/play/farm.play")));
  localServer.Process().Kill();
  localServer.Start();
  Speak("zh_CN.UTF-8");
  ExpectSuccess(StartFile(kSource / "tests/play/farm_again.play"));
}

TEST_F(Sample, ABubbleRoundIsPlayedAndTheSettingsKeepTheMusicRedeemCodesShowTheNoticesAndSwitchTheLanguage) {
  ASSERT_NO_FATAL_FAILURE(ExpectSuccess(StartFile(kSource / "tests/play/shell.play")));
  // The device's own language is still English: the choice made in the settings holds.
  ExpectSuccess(StartFile(kSource / "tests/play/shell_again.play"));
}

TEST_F(Sample, APlantRunsOnBetweenItsCalculationsAndIsCalculatedWhenRipe) {
  ExpectSuccess(StartFile(kSource / "tests/play/growth.play"));
}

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

TEST_F(Sample, TheAgreementComesBeforeAnyEventAndIsKept) {
  ASSERT_NO_FATAL_FAILURE(ExpectSuccess(StartFile(kSource / "tests/play/agreement.play")));
  const auto store = Journal(folder / "device/store_events.jsonl");
  const auto analytics = Journal(folder / "device/analytics.jsonl");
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

  ExpectSuccess(Start("wait Play\nexpect gone Accept\n" + Reach("no_agreement.png")));
}

TEST_F(Sample, TheWorldIsCrossedAndThePlayerFoundWhereItWasLeft) {
  ASSERT_NO_FATAL_FAILURE(ExpectSuccess(StartFile(kSource / "tests/play/world.play")));
  ASSERT_NO_FATAL_FAILURE(ExpectSuccess(StartFile(kSource / "tests/play/world_again.play")));
  // world_again.play left the player ashore.
  ExpectSuccess(Start("click Play\nwait Ashore/Then/GoAboard\nwait gone Aboard/Then/GoAshore\n"));
}

TEST_F(Sample, TheMateIsTalkedToAndTheChapterGoesOnOverTwoRestarts) {
  ASSERT_NO_FATAL_FAILURE(ExpectSuccess(StartFile(kSource / "tests/play/talk.play")));
  ASSERT_NO_FATAL_FAILURE(ExpectSuccess(StartFile(kSource / "tests/play/story.play")));
  // The server starts again too: what the chapter has reached is kept there.
  localServer.Process().Kill();
  localServer.Start();
  ExpectSuccess(StartFile(kSource / "tests/play/story_again.play"));
}

TEST_F(Sample, PalmIsleIsFelledMinedAndTradedAndFoundSoAgain) {
  ASSERT_NO_FATAL_FAILURE(ExpectSuccess(StartFile(kSource / "tests/play/island.play")));
  localServer.Process().Kill();
  localServer.Start();
  ExpectSuccess(StartFile(kSource / "tests/play/island_again.play"));
}

TEST_F(Sample, TheShipIsBuiltOnAndFoundAsItWasLeft) {
  ASSERT_NO_FATAL_FAILURE(ExpectSuccess(StartFile(kSource / "tests/play/build.play")));
  localServer.Process().Kill();
  localServer.Start();
  ExpectSuccess(StartFile(kSource / "tests/play/build_again.play"));
}

TEST_F(Sample, ANewPlayerBuildsAboardAndSailsToTheIsland) {
  ExpectSuccess(StartFile(kSource / "tests/play/ship.play"));
}

TEST_F(Sample, AVoyageIsPlannedOnTheSeaMap) { ExpectSuccess(StartFile(kSource / "tests/play/voyage.play")); }

TEST_F(Sample, RedDotsAreKeptOnTheDevice) {
  ASSERT_NO_FATAL_FAILURE(ExpectSuccess(StartFile(kSource / "tests/play/red_dots.play")));
  // The carrots harvested last time have still not been looked at.
  ExpectSuccess(Start("wait Play\n" + std::string(kBackToTheFarm) +
                      "wait text \"0 / 12\" in Tasks\nwait OpenBag/Dot\nexpect gone Tasks/Claim/Dot\n" +
                      Reach("dots_again.png") +
                      "click OpenBag\nwait Items/Row\nclick Close\nwait gone Items\nexpect gone OpenBag/Dot\n"));
}

TEST_F(Sample, TheFarmHintsWhileLoadingWatersInOneBatchTellsOfItsTasksAndRenamesThePlayer) {
  ExpectSuccess(StartFile(kSource / "tests/play/screens.play"));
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
  Await("sown.png", game);
  localServer.Process().Kill();
  Await("back.png", game);
  localServer.Start();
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

TEST_F(Sample, AHenHatchesWhenForeseenLaysGrowsHungryAndIsFed) {
  ExpectSuccess(StartFile(kSource / "tests/play/pen.play"));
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
    if (shipTid && PropertyOf(state, uid, project::logic::DynamicPropertyCode::F_SHIP_TID) != *shipTid) continue;
    return uid;
  }
  return 0;
}

TEST_F(Sample, ThePennantIsHoistedOnlyToASpotGivenAsAPointAndMovedByHoistingItAgain) {
  using project::logic::ResourcePropertyCode;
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

TEST_F(Sample, TheCaveIsVisitedLootedAndLeftAndTheNextEntryFindsItNew) {
  ASSERT_NO_FATAL_FAILURE(ExpectSuccess(StartFile(kSource / "tests/play/dungeon.play")));
  // Past the cave's cooldown, for the server and the game alike; the rock would still be broken without the reset.
  localServer.Process().Kill();
  localServer.Start({"--clock-offset", "11m"});
  ChildProcess later("island", {"--headless", "--content", localServer.Package(), "--data", folder / "device",
                                "--server", Format("127.0.0.1:{0}", port), "--clock-offset", "11m", "--script",
                                kSource / "tests/play/dungeon_again.play"});
  ExpectSuccess(std::move(later));
}

TEST_F(Sample, TwoPlayersBefriendEachOtherLikeAndVisitAndShareTheBoards) {
  // Each data folder is a device of its own, and so an account: the first to log in is number 1, the other number 2.
  ASSERT_NO_FATAL_FAILURE(ExpectSuccess(StartFile(kSource / "tests/play/social.play", "first")));
  ASSERT_NO_FATAL_FAILURE(ExpectSuccess(StartFile(kSource / "tests/play/social_friend.play", "friend")));
  ASSERT_NO_FATAL_FAILURE(ExpectSuccess(StartFile(kSource / "tests/play/social_again.play", "first")));
  // The like and the acceptance reached player 2 while it was away.
  ExpectSuccess(
      Start("click Play\nwait Aboard/Then/Friends\nclick Friends\n"
            "wait text \"Likes received: 1\" in Likes\nwait text \"Farmer, number 1\" in FriendList\n"
            "expect gone RequestList/Content/Row\n" +
                Reach("befriended.png"),
            "friend"));
}

TEST_F(Sample, TheLadybirdHarvestsTheFieldLiveAndTheAbsenceIsReplayedOnce) {
  ExpectSuccess(StartFile(kSource / "tests/play/automation.play"));
  ASSERT_FALSE(HasFailure());
  // Eight hours away, far past the free window of the replay, for the server and the game alike.
  localServer.Process().Kill();
  localServer.Start({"--clock-offset", "8h"});
  const auto later = [&](const Path& script) {
    return ChildProcess("island",
                        {"--headless", "--content", localServer.Package(), "--data", folder / "device", "--server",
                         Format("127.0.0.1:{0}", port), "--clock-offset", "8h", "--script", script});
  };
  ExpectSuccess(later(kSource / "tests/play/automation_again.play"));
  ASSERT_FALSE(HasFailure());
  // A third start, seconds after the second: that absence is shorter than a harvest, and nothing is replayed twice.
  folder.Write("automation_third.play",
               "clock-offset 8h\ntimeout 60\n" + std::string(kBackToTheFarm) +
                   "click Field\nwait AtWork/Then\ntimeout 5\nwait text \"In the barn: 4\" in Barn\n"
                   "wait text \"Harvests: 4\" in Harvests\nwait text \"own record: 4\" in Record\n" +
                   "screenshot build/screenshots/field_third.png\n");
  ExpectSuccess(later(folder / "automation_third.play"));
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
