// What a logged-in role costs the server in memory.
#include <unistd.h>

#include <fstream>

#include "base/text/text.h"
#include "rules/table/structure.schema.h"
#include "support/figure.h"
#include "support/server/local_server.h"
#include "support/server/wire_client.h"

namespace server {
namespace {

constexpr int kNotes = 7;
constexpr size_t kNoteBytes = size_t{8} << 20;

/// Texts of the role's, each in a data_sync of its own: a frame holds one.
Tid NoteTid(int note) { return 900160 + 64 * note; }

std::string NotedGame() {
  std::string tables = SmallGame() + "properties Notes = 7  target=Group\n";
  for (int note = 0; note < kNotes; ++note)
    tables += Format("  Note{0} = {1}  structure=STRING\n", note, NoteTid(note));
  return tables;
}

/// The connection processes of the server, at work or waiting for a connection; the gift codes have none.
std::vector<pid_t> ConnectionProcesses(LocalServer& server) {
  std::ifstream file(Format("/proc/{0}/task/{0}/children", server.Process().Id()));
  std::vector<pid_t> children;
  for (pid_t child; file >> child;) children.push_back(child);
  return children;
}

/// So that a process that waits for a connection counts only what the next one costs it.
void ForgetPeaks(LocalServer& server) {
  for (const pid_t child : ConnectionProcesses(server)) std::ofstream(Format("/proc/{0}/clear_refs", child)) << "5";
}

/// The most that a process has held at once since its peak was forgotten, in bytes: the memory that it needs.
double PeakResidentBytes(pid_t process) {
  std::ifstream status(Format("/proc/{0}/status", process));
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) return std::stod(line.substr(6)) * 1024;
  }
  throw Error("No VmHWM");
}

pb::net_login Account(const std::string& account) {
  pb::net_login login;
  login.set_channel_id("1");
  login.set_channel_uid(account);
  return login;
}

/// The login reply's bytes, and the most that the role's process has held, once it has sent it.
std::pair<double, double> LogIn(LocalServer& server, const std::string& account) {
  ForgetPeaks(server);
  WireClient client(server.Port());
  const pb::net_login_back reply = client.Ask(Cmd::Login, Account(account));
  if (reply.role_id() == 0) throw Error(Format("{0} did not log in", account));
  return {static_cast<double>(reply.ByteSizeLong()), PeakResidentBytes(server.Holder(reply.role_id()))};
}

/// The most that a role's process holds at once, beyond what one of a role with next to nothing holds, over its save's
/// bytes.
FIGURE("server.login.memory", 2) {
  LocalServer server(NotedGame());
  {
    WireClient writer(server.Port());
    writer.LogIn("large");
    for (int note = 0; note < kNotes; ++note) {
      pb::data_sync sync;
      pb::any_value& value = (*sync.mutable_update_dynamic_properties())[NoteTid(note)];
      value.set_id(DataStructureCode::STRING);
      value.set_string_value(std::string(kNoteBytes, static_cast<char>('a' + note)));
      if (!writer.Ask(Cmd::DataSync, sync, note + 1).state()) throw Error(Format("Note {0} was refused", note));
    }
    WireClient(server.Port()).LogIn("small");
  }
  // The least of three rounds.
  double best = 1e9;
  for (int round = 0; round < 3; ++round) {
    const double small = LogIn(server, "small").second;
    const auto [saved, large] = LogIn(server, "large");
    best = std::min(best, (large - small) / saved);
  }
  return best;
}

}  // namespace
}  // namespace server
