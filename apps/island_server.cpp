// The local game server. See docs/server.md.

#include <CLI/CLI.hpp>
#include <iostream>

#include "engine/device/device.h"
#include "project/network/network_settings.h"
#include "server/role/tables.h"
#include "server/wire/listener.h"

int main(int argc, char** argv) {
  const project::NetworkSettings& client = project::NetworkSettings::Current();
  server::Settings settings{.port = client.port, .proofText = client.proofText};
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
  CLI11_PARSE(line, argc, argv);
  settings.folder = data / "server";

  try {
    server::LoadTables(content);
    server::Listener listener(settings);
    std::cout << "Listening on " << settings.address << ':' << listener.Port() << std::endl;
    return listener.Run();
  } catch (const std::exception& error) {
    std::cerr << "island-server: " << error.what() << '\n';
    return 1;
  }
}
