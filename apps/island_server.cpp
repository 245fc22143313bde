// The local game server. See docs/server/server.md.

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <array>
#include <cstdlib>
#include <iostream>

#include "base/system/clock_offset.h"
#include "base/text/text.h"
#include "engine/device/device.h"
#include "rules/network/network_settings.h"
#include "server/role/tables.h"
#include "server/wire/listener.h"

namespace {

/// Starts the program again with every library function bound at its start rather than at its first call: each
/// connection's process is forked from this one, and a function first called in one would be bound there again, in
/// every process, in the time of its first login. Goes on as it is where it cannot.
void BindEverythingAtStart(char** argv) {
  constexpr const char* kBindNow = "LD_BIND_NOW";
  if (std::getenv(kBindNow) != nullptr || setenv(kBindNow, "1", 1) != 0) return;
  // By its own path rather than /proc/self/exe, which would name the process "exe".
  std::array<char, 4096> path{};
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (length > 0) execv(path.data(), argv);
}

}  // namespace

int main(int argc, char** argv) {
  BindEverythingAtStart(argv);
  const rules::NetworkSettings& client = rules::NetworkSettings::Current();
  server::Settings settings{.port = client.port, .proofText = client.proofText};
  // The gift-code service listens where the client looks for it.
  const size_t colon = client.giftCodeService.rfind(':');
  settings.redemptionPort = base::ParseInt32(client.giftCodeService.substr(colon + 1)).value_or(-1);
  base::Path data = engine::Device::DataFolder();
  base::Path content = engine::Device::ContentFolder();

  CLI::App line("A game server for this machine.", "island-server");
  line.add_option("--address", settings.address, "Listen here; whoever reaches it can play any account")
      ->capture_default_str();
  line.add_option("--port", settings.port, "0 takes a free one")->check(CLI::Range(0, 65535))->capture_default_str();
  line.add_option("--data", data, "Save the roles in the folder `server` below this one");
  line.add_option("--content", content, "Take the tables from this packed folder");
  line.add_option("--silence", settings.silenceSeconds, "Close a connection that is silent for so many seconds")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  line.add_option("--take-over", settings.takeOverSeconds,
                  "Refuse a login whose role's holder has not yielded it in so many seconds")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  line.add_option("--redemption-port", settings.redemptionPort,
                  "Redeem gift codes on this loopback port; 0 takes a free one, -1 runs no service")
      ->capture_default_str();
  line.add_option_function<int64_t>(
          "--memory", [&settings](int64_t mebibytes) { settings.memoryBytes = mebibytes << 20; },
          "What the logged-in roles may hold together, in MiB; a login beyond it is refused (default: what the "
          "machine has available)")
      ->check(CLI::Range(int64_t{1}, int64_t{1} << 40));
  line.add_option("--idle", settings.idleProcesses, "Keep so many processes waiting for a connection")
      ->check(CLI::Range(size_t{1}, size_t{4096}))
      ->capture_default_str();
  line.add_option_function<std::string>(
          "--clock-offset",
          [](const std::string& offset) {
            const auto milliseconds = base::ParseClockOffset(offset);
            if (!milliseconds) throw CLI::ValidationError("--clock-offset", "expected a time such as 8h, 90m or 1h30m");
            base::ShiftWallClock(*milliseconds);
          },
          "Serve as if the clock were this far ahead")
      ->type_name("TIME");
  CLI11_PARSE(line, argc, argv);
  settings.folder = data / "server";

  try {
    server::LoadTables(content);
    server::Listener listener(settings);
    // The gift codes first: whoever waits for "Listening on" has both then.
    if (listener.RedemptionPort() != 0)
      std::cout << "Redeeming gift codes on 127.0.0.1:" << listener.RedemptionPort() << std::endl;
    std::cout << "Listening on " << settings.address << ':' << listener.Port() << std::endl;
    return listener.Run();
  } catch (const std::exception& error) {
    std::cerr << "island-server: " << error.what() << '\n';
    return 1;
  }
}
