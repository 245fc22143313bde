// What a client sends on one connection. After a first byte of 0 that is all of it, to a connection of its own. After
// any other it follows the handshake and a login, and is not scrambled: each payload has one byte of length. The role,
// its files and the logged-in connection are kept from run to run, so that a run costs what its requests cost: a
// payload whose envelope or message does not decode is left out, as it would only close the connection (the wire tests
// have that), and so is a login, which costs as much as a hundred other requests (the wire tests have those too). The
// role is logged in again, to show that whatever was accepted leaves a role that can log in, after a run that closed
// the connection, and after every two hundred runs that wrote to its files; then a new role begins, so that what the
// runs before have piled up does not make every later one slower. The managers are kept from connection to connection,
// as a login sets them to what the role's file holds, and each role begins as a copy of one made at the start.
#include <google/protobuf/stubs/logging.h>
#include <sys/stat.h>

#include "base/system/clock.h"
#include "base/system/log.h"
#include "rules/network/command_list.h"
#include "rules/network/commands.h"
#include "server/store/database.h"
#include "server/wire/session.h"
#include "support/base/sandbox.h"
#include "support/rules/tables.h"
#include "support/server/local_server.h"

namespace server {
namespace {

class DeafPeer final : public Peer {
  void Write(std::string_view) override {}
  bool HasLeft() const override { return false; }
};

std::string Framed(const std::string& payload) { return GenHeader(payload.size(), 4) + payload; }

#define REQUEST_OF(id, name, request, reply) {id, #request},
#define REQUEST_OF_UNANSWERED(id, name, request) {id, #request},
const std::map<int64_t, std::string_view> kRequestOf{PROTOCOL_COMMANDS(REQUEST_OF, REQUEST_OF_UNANSWERED)};
#undef REQUEST_OF
#undef REQUEST_OF_UNANSWERED

/// Whether the server would take it in rather than close the connection: an envelope, and a message of its command.
/// The messages are kept from payload to payload: making one by its name and letting it go took most of the time.
bool Decodes(const std::string& payload) {
  [[clang::no_destroy]] static pb::c2s envelope;
  [[clang::no_destroy]] static std::map<int64_t, std::unique_ptr<Message>> messages;
  if (!envelope.ParseFromString(payload)) return false;
  if (envelope.cmd() == Cmd::Login.id || envelope.cmd() == Cmd::LoginDev.id) return false;
  const auto request = kRequestOf.find(envelope.cmd());
  if (request == kRequestOf.end()) return true;
  std::unique_ptr<Message>& message = messages[envelope.cmd()];
  if (!message) message = NewMessage(request->second);
  return message->ParseFromString(envelope.data());
}

/// A folder in memory where there is one, so that a commit does not wait for a disk.
class Folder {
 public:
  Folder() {
    std::string pattern = "/dev/shm/island-XXXXXX";
    if (!mkdtemp(pattern.data())) {
      m_Temp.emplace();
      pattern = m_Temp->Root();
    }
    m_Root = pattern;
  }
  Folder(const Folder&) = delete;
  ~Folder() {
    std::error_code ignored;
    if (!m_Temp) std::filesystem::remove_all(m_Root, ignored);
  }
  const Path& Root() const { return m_Root; }

 private:
  std::optional<TempFolder> m_Temp;
  Path m_Root;
};

/// Of the files in the roles' folder: a run that changes it has written to a role.
using Stamps = std::vector<std::pair<std::string, int64_t>>;

int64_t StampOf(const std::string& file) {
  struct stat status{};
  if (stat(file.c_str(), &status) != 0) return -1;
  return status.st_mtim.tv_sec * 1'000'000'000 + status.st_mtim.tv_nsec + status.st_size;
}

Stamps StampsIn(const Path& folder) {
  Stamps stamps;
  std::error_code missing;
  for (const auto& entry : std::filesystem::directory_iterator(Database::RoleFolderIn(folder), missing))
    stamps.emplace_back(entry.path().string(), StampOf(entry.path().string()));
  return stamps;
}

/// Looks again at the files that `stamps` has, and only at them: listing the folder costs a run's twentieth. A run
/// writes to the files that the login made, and a file that it makes comes with a change to one of those.
bool ChangeStamps(Stamps& stamps) {
  bool changed = false;
  for (auto& [file, stamp] : stamps) changed |= std::exchange(stamp, StampOf(file)) != stamp;
  return changed;
}

std::string LoginPayload() {
  pb::net_login login;
  login.set_channel_uid("ann");
  login.set_reconnect(true);  // a replay of the absence owed would only take the runs' time
  pb::c2s envelope;
  envelope.set_cmd(1002);
  envelope.set_data(SerializeMessage(login));
  return SerializeMessage(envelope);
}

/// The server's side of the connection.
struct Connection {
  Connection(const Settings& settings, std::optional<GameLogic>& logic) : session(settings, peer, logic) {
    const int64_t now = Clock::WallMilliseconds();
    scrambler.SetKey(handshake::MakeServerTime(now));
    session.Receive(Framed(handshake::MakeProof(handshake::kDefaultProofText, now)));
    session.Receive(Framed(handshake::MakeClientTime(now, now)));
    Send(LoginPayload());
  }
  void Send(std::string payload) { session.Receive(Framed(scrambler.Xor(std::move(payload)))); }

  DeafPeer peer;
  Session session;
  NetworkEncryptorForXor scrambler;
};

class Server {
 public:
  void Converse(std::string_view input) {
    if (!m_Folder) Begin();
    if (!m_Connection) m_Connection.emplace(m_Settings, m_Logic), m_Stamps = StampsIn(m_Settings.folder);
    bool closed = false;
    try {
      // A run costs what a few requests cost; a longer conversation is made of runs one after another.
      constexpr int kMostRequests = 4;
      int requests = 0;
      for (std::string& payload : FrameReader(1).ReadAll(input)) {
        if (!Decodes(payload)) continue;
        m_Connection->Send(std::move(payload));
        if (++requests == kMostRequests) break;
      }
    } catch (const Error&) {
      closed = true;  // a refusal closes the connection, as it would a socket's
    }
    // A login costs as much as some ten runs, and a role that two hundred runs have written to already slows them.
    constexpr int kWritesBetweenLogins = 200;
    if (!closed) {
      if (!ChangeStamps(m_Stamps)) return;
      if (++m_Writes < kWritesBetweenLogins) return;
    }
    // Whatever was accepted must leave a role that can still log in: on a new connection, which keeps the managers
    // (the login sets them to what the file holds), or on this one.
    const bool loggedIn = Guarded([&] {
      if (closed) m_Connection.reset(), m_Connection.emplace(m_Settings, m_Logic);
      if (!closed) m_Connection->Send(LoginPayload());
    });
    if (!loggedIn) std::abort();
    m_Stamps = StampsIn(m_Settings.folder);
    // What the runs have piled up would make every later one slower, however often a login comes between them.
    if (m_Writes >= kWritesBetweenLogins) BeginAgain();
  }

  /// At the end of the process, which leaves the rest to the system: the folders are in memory.
  void RemoveFolders() {
    m_Folder.reset();
    m_New.reset();
  }

  void Receive(std::string_view bytes) {
    if (!m_Folder) Begin();
    DeafPeer peer;
    Session session(m_Settings, peer);
    session.Receive(bytes);
  }

 private:
  /// Makes a role as its first login leaves it, to begin each role from: its start-up flows cost as much as a hundred
  /// runs.
  void Begin() {
    const Settings settings{.proofText = m_Settings.proofText, .folder = m_New->Root()};
    if (!Guarded([&] { Connection(settings, m_Logic); })) std::abort();
    BeginAgain();
  }
  /// With a new role, in a folder of its own, and with new managers.
  void BeginAgain() {
    m_Connection.reset();
    m_Logic.reset();
    m_Writes = 0;
    m_Folder.emplace();
    std::filesystem::copy(m_New->Root(), m_Folder->Root(), std::filesystem::copy_options::recursive);
    m_Settings.folder = m_Folder->Root();
  }

  /// Of the role as it begins.
  std::optional<Folder> m_New{std::in_place};
  std::optional<Folder> m_Folder;
  Settings m_Settings{.proofText = std::string(handshake::kDefaultProofText)};
  /// Kept from connection to connection of the same role.
  std::optional<GameLogic> m_Logic;
  std::optional<Connection> m_Connection;
  Stamps m_Stamps;
  /// Runs that wrote to the role since it began.
  int m_Writes = 0;
};

}  // namespace
}  // namespace server

using namespace server;

static void FuzzOne(std::string_view input);

// Only where the fuzzer is linked in; else the seeds are replayed, and every argument is a folder.
extern "C" __attribute__((weak)) int LLVMFuzzerRunDriver(int* argc, char*** argv,
                                                         int (*test)(const uint8_t* data, size_t size));

// Options of the fuzzer's that this target sets otherwise, unless they are given. A run reaches some 150,000 features,
// and weighing each by its rarity would take three times as long as the run. And the target keeps its role from run to
// run, so most runs hold more than they held before: the fuzzer would look for a leak after each of them, in a heap of
// some 600 MB, for the first thousand (then it gives up of itself). A leak is still looked for at the end. And a single
// process has its corpus to itself: listing the folder every second for what others have found, as the fuzzer does
// unless told otherwise, costs more and more as the corpus grows (a thirtieth of the time with a thousand inputs).
constexpr std::string_view kOptions[] = {"-entropic=0", "-detect_leaks=0", "-reload=0"};
/// Options under which several processes share the corpus, and must read each other's finds.
constexpr std::string_view kSharing[] = {"-jobs=", "-workers=", "-fork="};

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static std::vector<char*> arguments(*argv, *argv + *argc);
  static std::vector<std::string> options;
  for (const std::string_view option : kOptions) {
    const std::string_view name = option.substr(0, option.find('=') + 1);
    const auto given = [&](const char* argument) { return std::string_view(argument).starts_with(name); };
    if (!LLVMFuzzerRunDriver || std::ranges::any_of(arguments, given)) continue;
    const auto shares = [](const char* argument) {
      return std::ranges::any_of(
          kSharing, [&](std::string_view sharing) { return std::string_view(argument).starts_with(sharing); });
    };
    if (option == "-reload=0" && std::ranges::any_of(arguments, shares)) continue;
    options.emplace_back(option);
  }
  for (std::string& option : options) arguments.push_back(option.data());
  arguments.push_back(nullptr);
  *argc = static_cast<int>(arguments.size()) - 1;
  *argv = arguments.data();
  ::base::EnterSandbox();
  ::base::Log::SetEcho(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    FuzzOne({reinterpret_cast<const char*>(data), size});
  } catch (const ::base::Error&) {
  }
  return 0;
}

static void FuzzOne(std::string_view input) {
  [[clang::no_destroy]] static Server server = [] {
    google::protobuf::SetLogHandler(nullptr);
    Clock::Freeze();
    InstallGameContent(SmallGame());
    std::atexit([] { server.RemoveFolders(); });
    return Server();
  }();
  if (input.empty()) return;
  input[0] == 0 ? server.Receive(input.substr(1)) : server.Converse(input.substr(1));
}
