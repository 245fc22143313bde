#include "support/whole/wander_run.h"

#include <iostream>

#include "base/text/text.h"
#include "support/server/local_server.h"
#include "support/whole/chaos_run.h"
#include "support/whole/small_disk.h"

namespace server {
namespace {

using Clock = std::chrono::steady_clock;

/// A start with less time than this left is not made.
constexpr double kShortestStart = 20;
/// How long a game may go on past the time that it was given: a quit and its shutdown take a while, and so do outages.
constexpr auto kGrace = std::chrono::seconds(120);
/// How long an outage that the game asked for waits for a moment when nothing is on its way, before it is left out.
constexpr auto kQuietWithin = std::chrono::seconds(10);

/// The wanderer's role is made before its first start, so that the friend below can ask it: an agreement accepted and a
/// login, no more.
constexpr std::string_view kFirstLogin = R"(timeout 60
click Accept
wait gone Accept
click Play
wait Aboard/Then/Friends
)";

/// Then, once the friend has asked, the wanderer's role takes the request, so that a visit can be made from the first
/// start on.
constexpr std::string_view kTakeTheRequest = R"(timeout 60
click Play
wait Aboard/Then/Friends
click Friends
click RequestList/Content/Row/Accept
wait FriendList/Content/Row/Visit
click Close
wait gone Me
)";

/// Seconds that each game of the moves between starts wanders: two copies on one new folder, or a full disk.
constexpr double kCopySeconds = 25;
/// How large the small disk is. The tables fit with room to spare, so that it fills only when it is filled.
constexpr std::string_view kSmallDisk = "16m";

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

/// Whole lines, also from the moves that run beside one another.
void Report(std::string_view line) {
  static std::mutex mutex;
  const std::lock_guard lock(mutex);
  std::cout << "wander: " << line << std::endl;
}

/// The game's closing line: "wander SEED: N moves, then ...".
std::string ClosingLine(const std::string& output) {
  for (size_t at = output.rfind("\nwander "); at != std::string::npos && at > 0;
       at = output.rfind("\nwander ", at - 1)) {
    std::string line = output.substr(at + 1, output.find('\n', at + 1) - at - 1);
    // Not the tally that follows it.
    if (!Contains(line, " made: ")) return line;
  }
  return "no closing line";
}

/// How many moves of each kind a wander made, from the games' tallies ("wander SEED made: KIND N; KIND N") and the
/// moves made between starts. Also from the moves that run beside one another.
class MovesMade {
 public:
  void Add(const std::string& kind, int times = 1) {
    const std::lock_guard lock(m_Mutex);
    m_Made[kind] += times;
  }
  void AddTally(const std::string& output) {
    const size_t made = output.rfind(" made: ");
    if (made == std::string::npos) return;
    const size_t from = made + 7, to = std::min(output.find('\n', from), output.size());
    for (const std::string& entry : Split(output.substr(from, to - from), "; ")) {
      const size_t space = entry.rfind(' ');
      const std::optional<int32_t> times =
          space == std::string::npos ? std::nullopt : ParseInt32(entry.substr(space + 1));
      if (times) Add(entry.substr(0, space), *times);
    }
  }
  std::string Text() const {
    const std::lock_guard lock(m_Mutex);
    std::string text;
    for (const auto& [kind, times] : m_Made) text += Format("\n  {0}: {1}", kind, times);
    return text;
  }

 private:
  mutable std::mutex m_Mutex;
  std::map<std::string, int> m_Made;
};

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

/// The words of a shell that runs `program` with these arguments.
std::string Command(std::string_view program, const std::vector<std::string>& arguments) {
  std::string command = ShellQuoted(Format("{0}/bin/{1}", ISLAND_BINARY_DIR, program));
  for (const std::string& argument : arguments) command += " " + ShellQuoted(argument);
  return command;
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
  MovesMade made;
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
    made.Add("server killed");
    proxy.Release();
    const std::string difference = SavedAgainstConfirmed(server.Data(), replies);
    EXPECT_EQ(difference, "") << start << ": after the server was killed, the saved state is not what the replies "
                              << "confirmed";
    server.Start();
  };
  // The arguments of a game that wanders for `seconds` with its own seed on a data folder of its own, straight to the
  // server: its role is none of the confirmed replies'.
  const auto copy = [&](const Path& data, Random& chance) {
    return std::vector<std::string>{"--headless",
                                    "--content",
                                    server.Package().string(),
                                    "--data",
                                    data.string(),
                                    "--server",
                                    Format("127.0.0.1:{0}", server.Port()),
                                    "--wander",
                                    Format("{0}", chance.Int64(1, 1'000'000)),
                                    "--wander-for",
                                    Format("{0:0}", kCopySeconds)};
  };
  // Each move has a number of its own for its folder and logs, and a generator of its own, so that moves made at once
  // draw what the seed gives them whatever their order.
  int moves = 0;
  // Two copies started at once on a new folder: both wander, or the later says that the folder is in use; neither
  // quits with an error, and each finds nothing wrong with what it shows. The later login takes the earlier's over.
  const auto twoCopies = [&](const std::string& when, int move, Random chance) {
    const Path data = folder / Format("copies{0}", move);
    ChildProcess first("island", copy(data, chance));
    ChildProcess second("island", copy(data, chance));
    const int firstExit = first.Wait(), secondExit = second.Wait();
    keep(Format("copies{0}.1", move), first.Output());
    keep(Format("copies{0}.2", move), second.Output());
    Report(Format("{0}: two copies on one new folder: {1}; {2}", when, ClosingLine(first.Output()),
                  ClosingLine(second.Output())));
    made.Add("two copies on one new folder");
    EXPECT_EQ(firstExit, 0) << when << ": the first of two copies on one new folder:\n" << first.Output();
    EXPECT_EQ(secondExit, 0) << when << ": the second of two copies on one new folder:\n" << second.Output();
  };
  // A game on a small disk: one start with room, the disk filled, and a start on the full disk; or full from the first
  // start. Each wanders, and a click after which a write fails must change the screen or say that the storage is full.
  const auto fullDisk = [&](const std::string& when, int move, Random chance) {
    const Path disk = folder / Format("disk{0}", move);
    const bool fullAtFirst = chance.Int32(0, 2) == 0;
    const std::string game = Command("island", copy(disk / "device", chance));
    const std::string commands = fullAtFirst
                                     ? "fill\nexec " + game + "\n"
                                     : game + "\nfill\nexec " + Command("island", copy(disk / "device", chance)) + "\n";
    ChildProcess shell("/usr/bin/unshare", OnASmallDisk(disk, kSmallDisk, commands));
    const int exitCode = shell.Wait();
    keep(Format("disk{0}", move), shell.Output());
    if (exitCode == 125 || (exitCode != 0 && shell.Output().starts_with("unshare: "))) {
      Report(Format("{0}: no small disk of its own can be mounted here: {1}", when, shell.Output()));
      return;
    }
    Report(Format("{0}: a full disk{1}: {2}", when, fullAtFirst ? " from the first start" : " after a start",
                  ClosingLine(shell.Output())));
    made.Add("a full disk");
    EXPECT_EQ(exitCode, 0) << when << ": a game on a full disk:\n" << shell.Output();
  };
  // Before the first start, and beside the copies: the wanderer's role, and a friend whom it has taken.
  const auto befriend = [&] {
    folder.Write("first.play", kFirstLogin);
    ChildProcess first("island", {"--headless", "--content", server.Package(), "--data", folder / "device", "--server",
                                  Format("127.0.0.1:{0}", proxy.Port()), "--script", folder / "first.play"});
    const int firstExit = first.Wait();
    keep("first", first.Output());
    if (firstExit != 0 || replies.RoleId() == 0) {
      ADD_FAILURE() << "the wanderer's role was not made:\n" << first.Output();
      return;
    }
    // Straight to the server: the friend's replies are no part of the wanderer's role.
    folder.Write("friend.play", Format(kFriend, replies.RoleId()));
    ChildProcess other("island", {"--headless", "--content", server.Package(), "--data", folder / "friend", "--server",
                                  Format("127.0.0.1:{0}", server.Port()), "--script", folder / "friend.play"});
    const int friendExit = other.Wait();
    keep("friend", other.Output());
    if (friendExit != 0) {
      ADD_FAILURE() << "the friend did not ask the wanderer's role to be friends:\n" << other.Output();
      return;
    }
    folder.Write("take.play", kTakeTheRequest);
    ChildProcess take("island", {"--headless", "--content", server.Package(), "--data", folder / "device", "--server",
                                 Format("127.0.0.1:{0}", proxy.Port()), "--script", folder / "take.play"});
    const int takeExit = take.Wait();
    keep("take", take.Output());
    if (takeExit != 0) {
      ADD_FAILURE() << "the wanderer's role did not take the friend's request:\n" << take.Output();
      return;
    }
    Report(Format("seed {0}: role {1} and a friend are friends", seed, replies.RoleId()));
  };
  // A move on a thread beside the others: what it throws fails the test rather than the program.
  const auto beside = [](auto move, std::string when, int number, Random chance) {
    return std::jthread([=] {
      try {
        move(when, number, chance);
      } catch (const std::exception& error) {
        ADD_FAILURE() << when << ": " << error.what();
      }
    });
  };
  {
    const std::string when = Format("seed {0}, before the first start", seed);
    const std::jthread copies = beside(twoCopies, when, ++moves, Random(random.Bits()));
    const std::jthread disk = beside(fullDisk, when, ++moves, Random(random.Bits()));
    befriend();
  }
  if (testing::Test::HasFailure()) return;
  // What the wanderer has said, to which talk, across its starts.
  const Path answers = folder / "answers";
  int starts = 0;
  for (;;) {
    double left = std::chrono::duration<double>(end - Clock::now()).count();
    if (left < kShortestStart) break;
    if (starts > 0 && left > kShortestStart + 2 * kCopySeconds) {
      // Now and then, between two starts.
      const std::string when = Format("seed {0}, after start {1}", seed, starts);
      if (const int draw = random.Int32(0, 4); draw == 0) {
        twoCopies(when, ++moves, Random(random.Bits()));
      } else if (draw == 1) {
        fullDisk(when, ++moves, Random(random.Bits()));
      }
      if (testing::Test::HasFailure()) return;
      left = std::chrono::duration<double>(end - Clock::now()).count();
    }
    ++starts;
    const uint64_t gameSeed = random.Int64(1, 1'000'000);
    ChildProcess game("island", {"--headless", "--content", server.Package(), "--data", folder / "device", "--server",
                                 Format("127.0.0.1:{0}", proxy.Port()), "--gift-codes",
                                 Format("127.0.0.1:{0}", server.RedemptionPort()), "--wander", Format("{0}", gameSeed),
                                 "--wander-for", Format("{0:0}", left), "--wander-outages", outage.string(),
                                 "--wander-answers", answers.string()});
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
    made.AddTally(output);
    ReportWarnings("the game", output);
    // Not a fault in itself: a player may leave by a way of the game's own.
    if (const std::string closing = ClosingLine(output); Contains(closing, "the game's own end")) {
      Report(output.substr(output.rfind("\n" + closing) + 1));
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
  Report(Format("seed {0}: the moves made, by kind:{1}", seed, made.Text()));
}

}  // namespace server
