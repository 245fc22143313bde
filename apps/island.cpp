// The game.

#include <netdb.h>

#include <CLI/CLI.hpp>
#include <iostream>

#include "base/system/clock_offset.h"
#include "base/system/files.h"
#include "base/text/text.h"
#include "display/play/script_player.h"
#include "display/play/wanderer.h"
#include "display/render/frame_renderer.h"
#include "display/window/desktop_platform.h"
#include "display/window/window.h"
#include "engine/assets/scenes.h"
#include "engine/device/device.h"
#include "engine/frame/application.h"
#include "project/ui/notice_control.h"
#include "rules/network/network_settings.h"
#include "startup/startup.h"

namespace {

using namespace engine;

using namespace display;

constexpr char kBootScene[] = "boot.scene";

struct Options {
  WindowOptions window;
  std::string scene = kBootScene;
  std::string script;
  std::string serverLog;
  std::optional<uint64_t> wanderSeed;
  double wanderSeconds = 300;
  std::string wanderOutages;
  std::string wanderAnswers;
  int64_t clockOffset = 0;
};

/// What the wanderer must know of the sample's screens, and the errands that take a player furthest: voyages one
/// after the other, the ferry both ways, a quit in each place, the people's buttons, a building moved, a friend's
/// request taken and a visit to the friend, and a voyage through an outage of the server.
display::WanderMap SampleMap() {
  const std::vector<std::string> toTheFirst = {"click SeaMap", "drag 1st over Map/Content/Island to at 640 360",
                                               "click Sail", "click Close"};
  const std::vector<std::string> toTheSecond = {"click SeaMap", "drag 2nd over Map/Content/Island to at 640 360",
                                                "click Sail", "click Close"};
  const auto thenQuit = [](std::vector<std::string> lines) {
    lines.insert(lines.end(), {"wait seconds 3", "quit"});
    return lines;
  };
  const auto cutByAnOutage = [](std::vector<std::string> lines) {
    lines.insert(lines.end() - 1, {"wait seconds 1", std::string(Wanderer::kOutage), "wait seconds 3"});
    return lines;
  };
  return {
      .plain = {"Loading", "sea_map/Map"},
      .close = {"Close", "Quit"},
      .seaMap = "SeaMap",
      .answers = "Options",
      .speaker = "Who",
      .refusals = {"Not now.", "Not today."},
      .storageFull = "No space left on device",
      .storageFullTold = "storage is full",
      // The connection's failures, while the server is away.
      .outageErrors = {"通信出现异常"},
      .errands = {
          {"a voyage to the first island", toTheFirst},
          {"a voyage to the second island", toTheSecond},
          {"a voyage and a second one",
           {"click SeaMap", "drag 2nd over Map/Content/Island to at 640 360", "click Sail",
            "drag 1st over Map/Content/Island to at 640 360", "click Sail", "click Close"}},
          {"a voyage, then a quit", thenQuit(toTheSecond)},
          {"the ferry", {"click Ferry"}},
          {"the ferry, then a quit", thenQuit({"click Ferry"})},
          {"aboard, then a quit", thenQuit({"click GoAboard"})},
          {"ashore, then a quit", thenQuit({"click GoAshore"})},
          {"up to the trader", {"expect Trader", "key w 0.4", "key d 1.6", "click Act/Interact"}},
          {"up to the fisher", {"expect Fisher", "key w 0.5", "key d 0.4", "click Act/Interact"}},
          {"someone's button", {"click Act/Interact"}},
          // Those with errands to give, so that their answers, the "no" among them, are said often: as often as a visit
          // is made, once the one or the other stands where it can be tapped.
          // Taps on the box go on through the lines to the answers.
          {"a talk with the keeper",
           {"click Keeper", "click Box", "click Box", "click Box", std::string(Wanderer::kAnswer)},
           10},
          {"a talk with the fisher",
           {"click Fisher", "click Box", "click Box", "click Box", std::string(Wanderer::kAnswer)},
           10},
          // From the deck, where a player stands after each start, ashore and over by the ferry to Palm Isle, where
          // they stand; each landing is given the time that the scripts give it to settle.
          {"ashore to the keeper",
           {"click GoAshore", "wait seconds 1.5", "click Ferry", "wait seconds 1.5", "click Keeper", "click Box",
            "click Box", "click Box", std::string(Wanderer::kAnswer)},
           5},
          {"ashore to the fisher",
           {"click GoAshore", "wait seconds 1.5", "click Ferry", "wait seconds 1.5", "click Fisher", "click Box",
            "click Box", "click Box", std::string(Wanderer::kAnswer)},
           5},
          {"a building moved",
           {"click Build", "click Move", "drag stall_build/Icon by 120 -40", "click stall_build/Confirm",
            "click Done"}},
          {"a move left unconfirmed", {"click Build", "click Move", "drag stall_build/Icon by -80 30", "click Done"}},
          {"a move cut by a quit", {"click Build", "click Move", "drag stall_build/Icon by 60 20", "quit"}},
          // Another friend's request now and then; the run's friend is one before the first start, and visited often.
          {"a friend's request taken", {"click Friends", "click RequestList/Content/Row/Accept", "click Close"}},
          {"a visit to a friend",
           {"click Friends", "click FriendList/Content/Row/Visit", "wait seconds 3", "click Home"},
           30},
          // Wherever the player stands: at the login, mid-talk, on the farm.
          {"an outage where it stands", {"wait seconds 0.5", std::string(Wanderer::kOutage), "wait seconds 3"}},
          // The outages weigh more, as half of them find the ship at the island that they sail for.
          {"a voyage to the first island through an outage", cutByAnOutage(toTheFirst), 3},
          {"a voyage to the second island through an outage", cutByAnOutage(toTheSecond), 3},
      }};
}

/// The client connects to addresses only.
std::string AddressOf(const std::string& host) {
  const addrinfo wanted{.ai_family = Contains(host, ":") ? AF_INET6 : AF_INET};
  addrinfo* found = nullptr;
  if (const int error = getaddrinfo(host.c_str(), nullptr, &wanted, &found)) {
    throw CLI::ValidationError("--server", Format("{0}: {1}", host, gai_strerror(error)));
  }
  char address[NI_MAXHOST] = {};
  getnameinfo(found->ai_addr, found->ai_addrlen, address, sizeof address, nullptr, 0, NI_NUMERICHOST);
  freeaddrinfo(found);
  return address;
}

void UseServer(const std::string& hostAndPort) {
  const size_t colon = hostAndPort.rfind(':');
  const int port = colon == std::string::npos ? 0 : ParseInt32(hostAndPort.substr(colon + 1)).value_or(0);
  if (colon == 0 || port < 1 || port > 65535) throw CLI::ValidationError("--server", "expected HOST:PORT");
  rules::NetworkSettings& settings = rules::NetworkSettings::Current();
  settings.UrlForDev = settings.UrlForZendikSdk = settings.UrlForQuorleSdk = {AddressOf(hostAndPort.substr(0, colon))};
  settings.port = port;
}

void UseGiftCodeService(const std::string& hostAndPort) {
  const size_t colon = hostAndPort.rfind(':');
  const int port = colon == std::string::npos ? 0 : ParseInt32(hostAndPort.substr(colon + 1)).value_or(0);
  if (colon == 0 || port < 1 || port > 65535) throw CLI::ValidationError("--gift-codes", "expected HOST:PORT");
  rules::NetworkSettings::Current().giftCodeService =
      Format("http://{0}:{1}", AddressOf(hostAndPort.substr(0, colon)), port);
}

int64_t ClockOffsetOf(const std::string& offset) {
  const auto milliseconds = base::ParseClockOffset(offset);
  if (!milliseconds) throw CLI::ValidationError("--clock-offset", "expected a time such as 8h, 90m or 1h30m");
  return *milliseconds;
}

/// A script that finds an absence gone by would find none on the wrong clock, and fail far from the cause.
void CheckClockOffset(const PlayScript& script, int64_t clockOffset) {
  if (script.clockOffset.value_or(0) == clockOffset) return;
  throw Error(
      Format("{0} plays with the clocks {1} ms ahead, and the game's are {2} ms ahead: start it and its server "
             "with the script's --clock-offset",
             script.name, script.clockOffset.value_or(0), clockOffset));
}

void DeclareOptions(CLI::App& line, Options& options) {
  line.set_version_flag("--version", std::string(Device::ApplicationVersion()));
  line.add_flag("--headless", options.window.headless,
                "Run without a window, drawing only the screenshots; needs no display");
  line.add_option("--script", options.script, "Play this script, then quit")->check(CLI::ExistingFile);
  line.add_option("--server-log", options.serverLog,
                  "Fail the script also on an error or a content warning that the server writes to this file")
      ->check(CLI::ExistingFile)
      ->needs("--script");
  line.add_option("--wander", options.wanderSeed, "Play moves that this seed chooses among what the screen offers")
      ->type_name("SEED")
      ->excludes("--script");
  line.add_option("--wander-for", options.wanderSeconds, "Wander for so many seconds at most, then quit")
      ->capture_default_str()
      ->check(CLI::PositiveNumber);
  line.add_option("--wander-outages", options.wanderOutages,
                  "Ask for an outage of the server by writing this file, which whoever started the game deletes "
                  "once it has killed the server and started it again")
      ->type_name("FILE")
      ->needs("--wander");
  line.add_option("--wander-answers", options.wanderAnswers,
                  "Keep in this file how often each answer of each talk has been said, so that the next wander with "
                  "it says those said least")
      ->type_name("FILE")
      ->needs("--wander");
  line.add_option_function<Path>("--data", Device::SetDataFolder, "Keep preferences and downloads in this folder");
  line.add_option_function<Path>("--content", Device::SetContentFolder, "Take the content from this folder")
      ->check(CLI::ExistingDirectory);
  line.add_option_function<std::string>("--server", UseServer, "Play on this server")->type_name("HOST:PORT");
  line.add_option_function<std::string>("--gift-codes", UseGiftCodeService, "Redeem gift codes on this service")
      ->type_name("HOST:PORT");
  line.add_option_function<std::string>(
          "--clock-offset", [&options](const std::string& offset) { options.clockOffset = ClockOffsetOf(offset); },
          "Play as if the clock were this far ahead")
      ->type_name("TIME");
  line.add_option("--scene", options.scene, "Start with this scene; any other runs without the game")
      ->capture_default_str();
}

int Run(const Options& options) {
  std::optional<ScriptPlayer> player;
  if (!options.script.empty()) {
    PlayScript script = PlayScript::Parse(options.script, ReadFile(options.script));
    CheckClockOffset(script, options.clockOffset);
    player.emplace(std::move(script));
    if (!options.serverLog.empty()) player->ReadServerLog(options.serverLog);
  }
  std::optional<Wanderer> wanderer;
  if (options.wanderSeed) wanderer.emplace(*options.wanderSeed, options.wanderSeconds, SampleMap());
  if (wanderer && !options.wanderOutages.empty()) wanderer->AskForOutagesAt(options.wanderOutages);
  if (wanderer && !options.wanderAnswers.empty()) wanderer->RememberAnswersIn(options.wanderAnswers);
  if (options.clockOffset != 0) base::ShiftWallClock(options.clockOffset);
  const Window window(options.window);
  if (options.window.headless) {
    FrameRenderer::DrawOnlyWhenAsked(true);
  } else {
    Platform::Install<DesktopPlatform>();
  }
  if (options.scene == kBootScene) startup::Startup::Install();
  // The sample's notices are a page among its content.
  if (project::NoticeControl::NoticeUrl().empty()) {
    project::NoticeControl::SetNoticeUrl("file://" + (Device::ContentFolder() / "notice.html").string());
  }

  Application::Start([&] { Scenes::Load(options.scene); });
  const int exitCode = Application::Run();
  Application::Shutdown();

  if (const auto failure = player ? player->Failure() : std::nullopt) throw Error(*failure);
  if (player) std::cout << player->Summary() << std::endl;
  if (const auto failure = wanderer ? wanderer->Failure() : std::nullopt) throw Error(*failure);
  if (wanderer) std::cout << wanderer->Summary() << std::flush;
  return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App line("The island game.");
  Options options;
  DeclareOptions(line, options);
  CLI11_PARSE(line, argc, argv);
  try {
    return Run(options);
  } catch (const std::exception& error) {
    std::cerr << "island: " << error.what() << '\n';
    return 1;
  }
}
