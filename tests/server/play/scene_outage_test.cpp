// A change of scene that the server's going away cuts short: the game goes back to its login, where the player can see
// it and log in again, and the change goes on from there.
#include "base/system/files.h"
#include "rules/network/commands.h"
#include "support/base/temp_folder.h"
#include "support/server/child_process.h"
#include "support/server/cutting_proxy.h"
#include "support/server/local_server.h"
#include "support/whole/chaos_run.h"
#include "support/whole/confirmed_replies.h"

namespace server {
namespace {

/// Ashore on the home island, then the ferry to Palm Isle, whose state the game asks for as it comes: the server goes
/// away with that request, and stays away until every attempt to reconnect has failed.
constexpr std::string_view kFerryCutShort = R"(timeout 60
wait text "Little Island"
click Accept
wait gone Accept
click Play
wait text "Aboard your ship"
wait gone Loading
click GoAshore
wait Ashore/Then/GoAboard
click Ferry
timeout 120
wait Play
screenshot build/screenshots/ferry_cut_short.png
click Play
wait Ground/Tree/Crown
wait Wardrobe
)";

/// The ship's state, then the home island's, then Palm Isle's.
constexpr int kPalmIsleRequest = 3;
/// Longer than the game tries to reconnect for.
constexpr auto kAway = std::chrono::seconds(12);

TEST(SceneOutage, TheLoginThatALostServerBringsBackMidChangeIsSeenAndTheChangeGoesOn) {
  PrepareToPlay();
  LocalServer server{LocalServer::SampleGame{.options = {"--redemption-port", "0"}}};
  ConfirmedReplies replies;
  CuttingProxy proxy{server.Port(), 1};
  replies.Follow(proxy);
  replies.CutAfterRequest(Cmd::SceneGetInfo.id, kPalmIsleRequest);
  const TempFolder folder;
  folder.Write("ferry.play", kFerryCutShort);
  ChildProcess game("island",
                    {"--headless", "--content", server.Package().string(), "--data", (folder / "device").string(),
                     "--server", Format("127.0.0.1:{0}", proxy.Port()), "--script", (folder / "ferry.play").string()});
  while (!game.HasEnded() && proxy.Cuts() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_EQ(proxy.Cuts(), 1) << "the ferry's request was not seen:\n" << game.Output();
  server.Process().Kill();
  std::this_thread::sleep_for(kAway);
  server.Start();
  EXPECT_EQ(game.Wait(), 0) << game.Output();
}

}  // namespace
}  // namespace server
