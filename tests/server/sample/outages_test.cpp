// The sample game through a server that is killed, stalls or is cut off, and a game that is killed.
#include "base/text/text.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/container.schema.h"
#include "server/sample/sample_fixture.h"
#include "server/store/database.h"
#include "support/server/cutting_proxy.h"
#include "support/server/wire_client.h"

namespace server {
namespace {

/// The first offer of the market is seeds at a coin each.
constexpr int64_t kStartingCoins = 20, kOfferPrice = 3;

std::string ShowsCoins(int64_t coins) { return Format("wait text \"{0}\" in Coins\n", coins); }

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
            // The voyage has arrived meanwhile: the ship lies at the island in the middle, which is no target.
            "wait text \"Drag an island to the middle.\" in Planning\n"
            "expect gone text \"Palm Isle\" in Plan/Target\n"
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
/// meantime does no harm, but it is a use of the axe all the same: once the later ball's answer is in, the axe has lost
/// two points.
TEST_F(Sample, ASwingAtATreeThatIsFelledButNotYetAnsweredWearsTheAxeToo) {
  ChildProcess game =
      Start(std::string(kAccept) +
            "click Play\nwait Aboard/Then/GoAshore\nclick GoAshore\nwait Ashore/Then/GoAboard\n"
            "wait seconds 1.5\nclick CaveMouth\nwait Pad/Attack\nwait text \"30\" in Axe\n"
            "wait seconds 1\n" +
            Reach("cave.png") + "wait seconds 0.3\nclick Attack\nwait seconds 0.75\nclick Attack\nwait seconds 0.45\n" +
            Reach("swung.png") +
            "wait gone Ground/CaveTree/Standing\nwait text \"28\" in Axe\n"
            "click Ball\nwait seconds 0.15\nwait gone Ground/CavePine/Standing\nexpect text \"28\" in Axe\n");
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

}  // namespace
}  // namespace server
