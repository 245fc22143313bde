// The gift-code service as this machine plays it. See docs/server/server.md.
#pragma once

#include "server/store/descriptor.h"

namespace server {

/// A web endpoint on the loopback address that redeems the bodies that the gift-code command hands out, for the codes
/// of GiftCodeTable. It answers one request at a time, in the listener's process.
class RedemptionService {
 public:
  static constexpr std::string_view kPath = "/api/v1.0/cdk/game/submit-check";
  /// A client that has not sent its whole request in this long is dropped.
  static constexpr int kReadMilliseconds = 1000;

  /// 0 takes a free port. Throws when it cannot listen.
  explicit RedemptionService(int port);

  int Port() const;
  const Descriptor& Socket() const { return m_Socket; }
  void Close() { m_Socket.Close(); }
  /// Takes one waiting connection, and answers it.
  void AnswerOne() const;

  /// What the game server hands the client for a code.
  static std::string BodyFor(const std::string& code, Uid roleId);
  /// The status and the body that answer a posted body: 200 for a code of the table, else 400 with a message.
  static std::pair<int, std::string> Judge(std::string_view body);

 private:
  Descriptor m_Socket;
};

}  // namespace server
