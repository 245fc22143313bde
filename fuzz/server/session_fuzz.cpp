// What a client sends on one connection. After a first byte of 0 that is all of it, to a connection of its own. After
// any other it follows the handshake and a login, and is not scrambled: each payload has one byte of length. The role,
// its files and the logged-in connection are kept from run to run, so that the runs go to the requests; a request that
// closes the connection costs the next run a login.
#include <google/protobuf/stubs/logging.h>

#include "base/system/clock.h"
#include "server/wire/session.h"
#include "support/fuzz.h"
#include "support/rules/tables.h"
#include "support/server/local_server.h"

namespace server {
namespace {

class DeafPeer final : public Peer {
  void Write(std::string_view) override {}
  bool HasLeft() const override { return false; }
};

std::string Framed(const std::string& payload) { return GenHeader(payload.size(), 4) + payload; }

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
  explicit Connection(const Settings& settings) : session(settings, peer) {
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
    if (!m_Connection) m_Connection.emplace(m_Settings);
    bool closed = false;
    try {
      for (std::string& payload : FrameReader(1).ReadAll(input)) m_Connection->Send(std::move(payload));
    } catch (const Error&) {
      closed = true;  // a refusal closes the connection, as it would a socket's
    }
    // Whatever was accepted must leave a role that can still log in: on a new connection, or on this one.
    const bool loggedIn = Guarded([&] {
      if (closed) m_Connection.reset(), m_Connection.emplace(m_Settings);
      if (!closed) m_Connection->Send(LoginPayload());
    });
    if (!loggedIn) std::abort();
  }

  void Receive(std::string_view bytes) {
    DeafPeer peer;
    Session session(m_Settings, peer);
    session.Receive(bytes);
  }

 private:
  const TempFolder m_Folder;
  const Settings m_Settings{.proofText = std::string(handshake::kDefaultProofText), .folder = m_Folder.Root()};
  std::optional<Connection> m_Connection;
};

}  // namespace
}  // namespace server

using namespace server;

FUZZ(std::string_view input) {
  [[clang::no_destroy]] static Server server = [] {
    google::protobuf::SetLogHandler(nullptr);
    Clock::Freeze();
    InstallGameContent(SmallGame());
    return Server();
  }();
  if (input.empty()) return;
  input[0] == 0 ? server.Receive(input.substr(1)) : server.Converse(input.substr(1));
}
