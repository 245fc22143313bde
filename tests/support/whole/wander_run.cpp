#include "support/whole/wander_run.h"

#include <iostream>

#include "base/text/text.h"
#include "support/server/local_server.h"
#include "support/whole/chaos_run.h"

namespace server {
namespace {

using Clock = std::chrono::steady_clock;

/// A start with less time than this left is not made.
constexpr double kShortestStart = 20;
/// How long a game may go on past the time that it was given: a quit and its shutdown take a while, and so do outages.
constexpr auto kGrace = std::chrono::seconds(120);
/// How long an outage that the game asked for waits for a moment when nothing is on its way, before it is left out.
constexpr auto kQuietWithin = std::chrono::seconds(10);

/// A second player, whom the wanderer can befriend and visit: a new role with the stall and the pennant on its deck,
/// which asks the wanderer's role (its number goes in place of {0}) to be friends.
constexpr std::string_view kFriend = R"(timeout 60
click Accept
wait gone Accept
click Play
wait text "Aboard your ship"
wait gone Loading
wait Aboard/Then/Friends
wait seconds 1
click Build
wait Building/Then/Done
click Place
click stall_build/Confirm
wait Standing/Then/Move
click Hoist
wait gone Folded/Then/Hoist
click Done
wait Idle/Then/Build
click Friends
wait Me
click Number
type "{0}"
click Ask
wait Sent/Then
click Close
wait gone Me
)";

void Report(std::string_view line) { std::cout << "wander: " << line << std::endl; }

/// The game's closing line: "wander SEED: N moves, then ...".
std::string ClosingLine(const std::string& output) {
  const size_t at = output.rfind("\nwander ");
  if (at == std::string::npos) return "no closing line";
  return output.substr(at + 1, output.find('\n', at + 1) - at - 1);
}

/// Reports each line of a process's log above the level of information, so that a run that passes still shows them.
void ReportWarnings(std::string_view who, const std::string& output) {
  size_t from = 0;
  while (from < output.size()) {
    const size_t to = std::min(output.find('\n', from), output.size());
    const std::string_view line(output.data() + from, to - from);
    if (Contains(line, " warning ") || Contains(line, " error ") || Contains(line, " critical ")) {
      Report(Format("{0} logged: {1}", who, line));
    }
    from = to + 1;
  }
}

}  // namespace

void Wander(uint64_t seed, double minutes, const std::optional<Path>& logs) {
  const auto keep = [&](std::string_view name, const std::string& output) {
    if (logs) WriteFile(*logs / Format("{0}.{1}.log", seed, name), output);
  };
  PrepareToPlay();
  Random random(seed);
  TempFolder folder;
  LocalServer server{LocalServer::SampleGame{.options = {"--redemption-port", "0"}}};
  ConfirmedReplies replies;
  // Gone first, with its thread, which calls the one above.
  CuttingProxy proxy{server.Port(), random.Bits()};
  replies.Follow(proxy);

  const Clock::time_point end =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(minutes * 60));
  // The game asks for an outage of its server by writing this file, and goes on once it is gone.
  const Path outage = folder / "outage";
  // Kills the server at a moment when nothing is on its way, as a chaos run does, and starts it again: so the role
  // has saved all that was confirmed, and nothing else.
  const auto killAndStartTheServer = [&](const std::string& start) {
    const Clock::time_point giveUp = Clock::now() + kQuietWithin;
    while (!replies.HoldWhileQuiet() && Clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!proxy.IsHeld()) {
      Report(Format("{0}: no moment came for the outage asked for", start));
      return;
    }
    Report(Format("{0}: killed the server after {1} confirmed replies, and started it again", start,
                  replies.ConfirmedCount()));
    server.Process().Kill();
    proxy.Release();
    const std::string difference = SavedAgainstConfirmed(server.Data(), replies);
    EXPECT_EQ(difference, "") << start << ": after the server was killed, the saved state is not what the replies "
                              << "confirmed";
    server.Start();
  };
  int starts = 0;
  bool befriended = false;
  for (;;) {
    const double left = std::chrono::duration<double>(end - Clock::now()).count();
    if (left < kShortestStart) break;
    ++starts;
    const uint64_t gameSeed = random.Int64(1, 1'000'000);
    ChildProcess game("island", {"--headless", "--content", server.Package(), "--data", folder / "device", "--server",
                                 Format("127.0.0.1:{0}", proxy.Port()), "--gift-codes",
                                 Format("127.0.0.1:{0}", server.RedemptionPort()), "--wander", Format("{0}", gameSeed),
                                 "--wander-for", Format("{0:0}", left), "--wander-outages", outage.string()});
    const std::string start = Format("seed {0}, start {1} (the game's seed {2})", seed, starts, gameSeed);
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(static_cast<int64_t>(left)) + kGrace;
    while (!game.HasEnded() && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (!FileExists(outage)) continue;
      killAndStartTheServer(start);
      std::filesystem::remove(outage);
      if (testing::Test::HasFailure()) {
        game.Kill();
        return;
      }
    }
    // One asked for as the game's time ran out is not for the next start.
    std::filesystem::remove(outage);
    if (!game.HasEnded()) {
      game.Kill();
      ADD_FAILURE() << start << ": the game did not end in its time:\n" << game.Output();
      return;
    }
    const int exitCode = game.Wait();
    const std::string output = game.Output();
    keep(Format("{0}", starts), output);
    if (exitCode != 0) {
      ADD_FAILURE() << start << ": the game failed with " << exitCode << ":\n" << output;
      return;
    }
    Report(Format("{0}: {1}", start, ClosingLine(output)));
    ReportWarnings("the game", output);
    // Not a fault in itself: a player may leave by a way of the game's own.
    if (Contains(ClosingLine(output), "the game's own end")) Report(output.substr(output.rfind("\nwander ") + 1));
    if (replies.RoleId() == 0) continue;  // it never logged in
    if (!befriended) {
      // Straight to the server: the friend's replies are no part of the wanderer's role.
      befriended = true;
      folder.Write("friend.play", Format(kFriend, replies.RoleId()));
      ChildProcess other("island",
                         {"--headless", "--content", server.Package(), "--data", folder / "friend", "--server",
                          Format("127.0.0.1:{0}", server.Port()), "--script", folder / "friend.play"});
      const int friendExit = other.Wait();
      keep("friend", other.Output());
      if (friendExit != 0) {
        ADD_FAILURE() << start << ": the friend did not ask the wanderer's role to be friends:\n" << other.Output();
        return;
      }
      Report(Format("{0}: a friend has asked role {1} to be friends", start, replies.RoleId()));
    }
    if (replies.Waiting() != 0) {
      Report("the game quit with a request unanswered: its last state is not compared");
      continue;
    }
    const std::string difference = SavedAgainstConfirmed(server.Data(), replies);
    if (!difference.empty()) {
      ADD_FAILURE() << start << ": after its quit the saved state is not what the replies confirmed, so the next start "
                    << "would lose or gain this:\n"
                    << difference << "The game's output:\n"
                    << output;
      return;
    }
  }
  keep("server", server.Process().Output());
  ReportWarnings("the server", server.Process().Output());
  Report(Format("seed {0}: {1} starts in {2} minutes; confirmed{3}", seed, starts, minutes, replies.Summary()));
}

}  // namespace server
