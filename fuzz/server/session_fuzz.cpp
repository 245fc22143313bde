// What a client sends on one connection. After a first byte of 0 that is all of it. After any other it follows the
// handshake and a login, and is not scrambled: each payload has one byte of length.
#include <google/protobuf/stubs/logging.h>

#include "base/system/clock.h"
#include "server/wire/session.h"
#include "support/fuzz.h"
#include "support/project/tables.h"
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
  pb::c2s envelope;
  envelope.set_cmd(1002);
  envelope.set_data(SerializeMessage(login));
  return SerializeMessage(envelope);
}

void Converse(Session& session, std::string_view input) {
  const int64_t now = Clock::WallMilliseconds();
  NetworkEncryptorForXor scrambler;
  scrambler.SetKey(handshake::MakeServerTime(now));
  session.Receive(Framed(handshake::MakeProof(handshake::kDefaultProofText, now)));
  session.Receive(Framed(handshake::MakeClientTime(now, now)) + Framed(scrambler.Xor(LoginPayload())));
  for (std::string& payload : FrameReader(1).ReadAll(input)) session.Receive(Framed(scrambler.Xor(std::move(payload))));

  // Whatever was accepted must leave a role that can still log in.
  if (!Guarded([&] { session.Receive(Framed(scrambler.Xor(LoginPayload()))); })) std::abort();
}

}  // namespace
}  // namespace server

using namespace server;

FUZZ(std::string_view input) {
  [[maybe_unused]] static const bool started = [] {
    google::protobuf::SetLogHandler(nullptr);
    Clock::Freeze();
    InstallGameContent(SmallGame());
    return true;
  }();
  if (input.empty()) return;

  const TempFolder folder;
  const Settings settings{.proofText = std::string(handshake::kDefaultProofText), .folder = folder.Root()};
  DeafPeer peer;
  Session session(settings, peer);
  input[0] == 0 ? session.Receive(input.substr(1)) : Converse(session, input.substr(1));
}
