// Whole games played through a cutting proxy, with cuts and kills at seeded moments, and then the server's saved state
// held against what its replies confirmed.
#pragma once

#include <mutex>

#include "orvanta/network/frame.h"
#include "orvanta/network/network_encryptor_for_xor.h"
#include "rules/protobuf/message.h"
#include "server/store/role_store.h"
#include "support/server/cutting_proxy.h"

namespace rules::pb {
class net_counter_change;
class net_res_change;
class net_talk_over_back;
class net_tarnwick_back;
class net_tarnwick_change;
class net_task_change;
class net_unlock_res_change;
}  // namespace rules::pb

namespace server {

/// A role's state as rows that two can be compared by: one a stack, currency, unlock, task instance, counter, finished
/// talk, entity or dynamic property, each with its value as text. What a login shows, or what the replies told since.
class RoleRows {
 public:
  static RoleRows Of(const RoleState& state);
  /// What a confirmed data_sync keeps.
  void Apply(const pb::data_sync& sync);
  // The pushes: 2001, 2010, 2004 or 2005 (`adds` for 2004), 2007 and 2008.
  void Apply(const pb::net_res_change& push);
  void Apply(const pb::net_unlock_res_change& push);
  void Apply(const pb::net_counter_change& push, bool adds);
  void Apply(const pb::net_task_change& push);
  void Apply(const pb::net_tarnwick_change& push);
  // The replies that tell changes: the flows' and a finished talk's.
  void Apply(const pb::net_tarnwick_back& reply);
  void Apply(const pb::net_talk_over_back& reply);
  /// Each line a row in which the two differ, in the order of kinds above; empty when they agree.
  static std::string Difference(const RoleRows& saved, const RoleRows& confirmed);

 private:
  enum class Kind { Stack, Currency, Unlock, Task, Counter, Talk, Entity, Property };
  struct Key {
    Kind kind;
    int64_t key = 0;
    int64_t subkey = 0;
    auto operator<=>(const Key&) const = default;
  };
  struct Value {
    std::string exact;  ///< compared
    std::string shown;
  };

  void Set(Key row, std::string exact, std::string shown);
  void Set(Key row, const rules::Message& value);
  void SetCounter(Key row, int64_t value);
  /// Every row of that kind whose key is `key`.
  void EraseAll(Kind kind, int64_t key);
  void SetTask(const pb::task& task);
  void ApplyLogic(const auto& entities, const auto& properties, const auto& deletedEntities,
                  const auto& deletedProperties);

  std::map<Key, Value> m_Rows;
  /// The first talk of the chain that a finished talk belongs to, where that is known; a data_sync names chains.
  std::map<Tid, Tid> m_TalkChains;
};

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

/// Before the games are played: they keep their screenshots below the build folder, and read numbers in English.
void PrepareToPlay();

/// Scripts played one after another on one device and one server.
using ScriptGroup = std::vector<std::string>;
/// The groups of all the whole-game scripts below tests/play.
std::vector<ScriptGroup> EveryScriptGroup();

/// Where a cut may fall: only while no request waits for its reply, or anywhere, in the middle of a request or of its
/// reply too.
enum class Cuts { BetweenRequests, Anywhere };

/// Plays each group with a server and a device of its own, through a proxy that cuts the connection at seeded points
/// and, at a seeded reply, kills the server or the game with SIGKILL and starts it again. The scripts must pass
/// through every cut; after a kill the rest of the group is left out. After a kill and after the last script, the
/// role's saved rows must be what the replies confirmed. Reports to the test; says what it did on standard output.
void PlayInChaos(uint64_t seed, const std::vector<ScriptGroup>& groups, Cuts cuts = Cuts::Anywhere);

/// One cut at a chosen moment: after so many replies to a command, or so many of its requests (ConfirmedReplies).
struct FatalCut {
  int64_t cmd = 0;
  int after = 0;
  int64_t withinBytes = 0;
  bool afterRequest = false;
  /// In the middle of the `after`th request.
  bool insideRequest = false;
  Tid flow = 0;
};
/// Plays the group through those cuts, at most one of each kind, and no kill: the scripts must pass, and the saved
/// state must be what the replies confirmed. The seed chooses the bytes.
void PlayThroughCuts(uint64_t seed, const ScriptGroup& scripts, const std::vector<FatalCut>& cuts);

}  // namespace server
