// The gift-code service as this machine plays it. See docs/server/server.md.
#pragma once

#include "server/store/descriptor.h"

namespace server {

/// A web endpoint on the loopback address that redeems the bodies that the gift-code command hands out, for the codes
/// of GiftCodeTable. It runs in a process of its own, apart from the game's listener, and serves many connections at
/// once, each with a deadline of its own: so no client of it can hold up a login, nor another client of it.
class RedemptionService {
 public:
  static constexpr std::string_view kPath = "/api/v1.0/cdk/game/submit-check";
  /// A client that has not sent its whole request this long after its connect is dropped.
  static constexpr double kReadSeconds = 1;
  /// Served at once. A new connection beyond them closes the oldest, which has the least of its second left.
  static constexpr size_t kMaxConnections = 512;
  /// A request that is longer is dropped.
  static constexpr size_t kMaxRequestBytes = 64 << 10;

  /// 0 takes a free port. Throws when it cannot listen.
  explicit RedemptionService(int port);

  int Port() const { return m_Port; }
  /// Serves until `signals`, a signal descriptor, yields SIGTERM or SIGINT. It is all that its process does.
  void Serve(int signals);
  /// In the processes that do not serve it.
  void Close() { m_Socket.Close(); }

  /// What the game server hands the client for a code.
  static std::string BodyFor(const std::string& code, Uid roleId);
  /// The status and the body that answer a posted body: 200 for a code of the table, else 400 with a message.
  static std::pair<int, std::string> Judge(std::string_view body);
  /// The whole answer to what a client has sent so far: nothing while its request is not whole, and an empty text
  /// for one that can never be answered, which is dropped.
  static std::optional<std::string> Respond(std::string_view received);

 private:
  Descriptor m_Socket;
  int m_Port;
};

}  // namespace server
