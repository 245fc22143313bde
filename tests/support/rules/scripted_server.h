#pragma once

#include "rules/common.h"
#include "rules/network/commands.h"
#include "rules/protobuf/envelope.pb.h"
#include "support/orvanta/loopback_peer.h"
#include "support/orvanta/runtime_fixture.h"

namespace rules {

std::string ReplyPayload(int64_t cmd, int64_t seq, bool status, std::string data);

/// A LoopbackPeer that speaks in envelopes.
class ScriptedServer : public LoopbackPeer {
 public:
  void Reply(const pb::c2s& request, const Message& reply);
  void Refuse(const pb::c2s& request, const std::string& failureText);
  /// Numbered from 1 on each connection.
  void Push(int64_t id, const Message& push);
  /// An empty push that repeats the last number.
  void PushMarker(int64_t id);

 private:
  int64_t& PushSeq();

  int m_PushConnection = 0;
  int64_t m_PushSeq = 0;
};

/// The game client, pointed at a scripted server:
///
///     Cmd::TalkOver(request, [&](const pb::net_talk_over_back& reply) { ... });
///     server.Reply(NextRequest(), reply);
///     Drain();
///
/// A fixture that needs more singletons overrides SetUp and names them to StartClient.
class GameClientTest : public RuntimeTest {
 protected:
  void SetUp() override { StartClient(); }
  void StartClient(std::vector<const TypeInfo*> singletons = {});

  /// WaitUntil, with the server polled.
  void Await(const Condition& condition, std::source_location where = std::source_location::current());
  /// Waits for the oldest request not yet taken. A heartbeat is one with command 0.
  pb::c2s NextRequest(std::source_location where = std::source_location::current());
  /// Waits until the client has handled all that the server has sent, and the server has read all that the client has
  /// sent in return. The connection must stay open.
  void Drain(std::source_location where = std::source_location::current());

  /// What waits for the error dialog; it is cleared.
  static std::string TakeShownError();

  ScriptedServer server;
  Ptr<NetworkManager> client;
};

}  // namespace rules
