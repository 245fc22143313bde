// The sample game played in the real programs: a game with a server of its own, driven by scripts that a test writes.
// Screenshots go to build/screenshots in the build folder.
#pragma once

#include <unistd.h>

#include "base/text/text.h"
#include "support/server/local_server.h"

namespace server {

inline const Path kSource = ISLAND_SOURCE_DIR;

/// What a device that has never started does first.
inline constexpr std::string_view kAccept = "click Accept\n";

/// A new player logs in aboard, goes ashore and opens the farm from the farmhouse.
inline constexpr std::string_view kToTheFarm =
    "click Play\nwait Aboard/Then/GoAshore\nclick GoAshore\nwait Ashore/Then/GoAboard\nwait seconds 1.5\n"
    "click Farmhouse\n";
/// A player who was left ashore logs in there, and opens the farm.
inline constexpr std::string_view kBackToTheFarm =
    "click Play\nwait Ashore/Then/GoAboard\nwait seconds 1.5\nclick Farmhouse\n";

class Sample : public testing::Test {
 protected:
  Sample() {
    std::filesystem::current_path(ISLAND_BINARY_DIR);
    Speak("en_US.UTF-8");
  }

  static void Speak(const char* locale) { setenv("LC_ALL", locale, /*overwrite=*/1); }

  ChildProcess StartFile(const Path& script, std::string_view device = "device", int64_t clockOffset = 0) {
    return {"island", Arguments(script, device, clockOffset)};
  }
  /// The game's, to play `script` on the data folder `device` below `folder`.
  std::vector<std::string> Arguments(const Path& script, std::string_view device = "device", int64_t clockOffset = 0) {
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
    return arguments;
  }
  ChildProcess Start(std::string_view steps, std::string_view device = "device") {
    return StartFile(Script(steps), device);
  }
  /// A new script of these steps.
  Path Script(std::string_view steps) {
    const std::string name = Format("{0}.play", ++m_Scripts);
    folder.Write(name, "timeout 90\n" + std::string(steps));
    return folder / name;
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

}  // namespace server
