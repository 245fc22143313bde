// What the replies that a cutting proxy passes on confirmed to the client, and cuts at moments that they choose.
#pragma once

#include <mutex>

#include "orvanta/network/frame.h"
#include "orvanta/network/network_encryptor_for_xor.h"
#include "support/server/cutting_proxy.h"
#include "support/whole/role_rows.h"

namespace server {

/// Follows the connections that a proxy passes on: the replies that reached the client, and what a role holds by
/// them: the latest login's state, with each push, confirmed data_sync and flow or talk reply after it. It holds the
/// proxy once so many replies have been confirmed and no request waits for its reply, so that a kill then leaves
/// nothing half-told.
class ConfirmedReplies {
 public:
  /// Before its first connection; the proxy goes first.
  void Follow(CuttingProxy& proxy);

  /// Holds the proxy after the `count`th confirmed reply of all connections, at the first moment when none waits.
  void HoldAfter(int count) { m_HoldAfter = count; }
  /// Cuts the connection at the next moment when no request waits for its reply.
  void CutBetweenRequests() { m_CutsBetweenRequests = true; }
  /// Holds the proxy now if no request waits for its reply and no message is half passed, and says whether it did:
  /// then nothing is on its way, and the server may be killed without losing what no reply confirmed. Not on the
  /// proxy's thread.
  bool HoldWhileQuiet();
  /// Once the `count`th reply to `cmd` has come, cuts within so many of the bytes that pass next: in the middle of
  /// the request that follows, or before it. For TarnwickDo, `flow` may say which flow's requests count.
  void CutAfterReply(int64_t cmd, int count, int64_t withinBytes, Tid flow = 0);
  /// Once the `count`th request of `cmd` has passed whole, cuts before its reply; `flow` as above.
  void CutAfterRequest(int64_t cmd, int count, Tid flow = 0);
  /// Cuts the `count`th request of `cmd` in its middle, so that the server never has it; `flow` as above.
  void CutInsideRequest(int64_t cmd, int count, Tid flow = 0);

  RoleRows Confirmed() const;
  /// The role of the latest login; 0 before one.
  Uid RoleId() const;
  int ConfirmedCount() const;
  int Logins() const;
  /// The requests sent whose replies have not reached the client.
  int Waiting() const;
  /// For the report: how many of each command were confirmed and refused.
  std::string Summary() const;

 private:
  /// One direction of one connection.
  struct Direction {
    FrameReader reader{4};
    int handshakeFrames = 0;
    /// What has passed of a frame not yet whole: a cut then falls inside it.
    std::string partial;
  };

  void Watch(CuttingProxy::Passed direction, std::string_view bytes);
  void FromClient(const std::string& payload);
  void FromServer(const std::string& payload);
  /// For the report: what a cut left unanswered, and whether it fell inside a message, and which.
  void SayWhatWasCut() const;
  /// How much of bytes on their way to the server may pass before the cut that CutInsideRequest asks for.
  size_t Limit(CuttingProxy::Passed direction, std::string_view bytes);
  /// The command of a frame cut short, when enough of it passed; 0 else.
  int64_t CommandOfPartial(const Direction& stream) const;
  /// Whether a request of that command counts for a cut that names the flow, if it names one.
  static bool CountsFor(int64_t cmd, const std::string& request, int64_t cutCmd, Tid flow);

  CuttingProxy* m_Proxy = nullptr;
  mutable std::mutex m_Mutex;
  Direction m_ToServer, m_ToClient;
  NetworkEncryptorForXor m_Scrambler;
  /// By command and seq: the request.
  std::map<std::pair<int64_t, int64_t>, std::string> m_Waiting;
  RoleRows m_Confirmed;
  Uid m_RoleId = 0;
  int m_Logins = 0;
  int m_ConfirmedCount = 0;
  int m_CutsTold = 0;
  int m_HoldAfter = std::numeric_limits<int>::max();
  std::atomic<bool> m_CutsBetweenRequests = false;
  /// The cuts chosen for a moment.
  struct ReplyCut {
    int64_t cmd = 0;
    int after = 0;
    int64_t within = 0;
    Tid flow = 0;
    int seen = 0;
  } m_ReplyCut;
  struct RequestCut {
    int64_t cmd = 0;
    int after = 0;
    Tid flow = 0;
    int seen = 0;
  } m_RequestCut, m_InsideCut;
  std::map<int64_t, int> m_ConfirmedByCommand, m_RefusedByCommand;
};

/// Each line a row of the role of the latest login in which its saved rows, in the data folder of a LocalServer, are
/// not what the replies confirmed; empty when they agree. Read from the rows themselves, since a login would change
/// some.
std::string SavedAgainstConfirmed(const Path& serverData, const ConfirmedReplies& replies);

}  // namespace server
