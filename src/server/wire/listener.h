#pragma once

#include <poll.h>

#include <deque>
#include <map>

#include "orvanta/network/server_stream.h"
#include "server/settings.h"
#include "server/store/descriptor.h"
#include "server/store/folder_lock.h"
#include "server/wire/connection.h"
#include "server/wire/logged_in.h"
#include "server/wire/redemption.h"

namespace server {

/// A listening socket, which accepts without blocking. Throws when it cannot listen.
Descriptor ListenOn(const std::string& address, int port);
/// The port that a listening socket was given.
int PortOf(const Descriptor& listener);

/// The server's first process. The game's managers are singletons, so each connection is served by a process of its
/// own, once its handshake is over and in the order in which the handshakes end. That shares the tables, and keeps
/// whatever goes wrong with one client from the others. A process whose client has left, with nothing gone wrong, waits
/// to serve the next connection, one at a time, and a process is forked only when none waits: so a login costs no fork,
/// nor the pages that a new process must touch. A connection in its handshake costs no process: the listener reads it
/// without waiting for it, refuses a wrong proof itself and goes on accepting, so that connections which send a part
/// of a proof and stay cannot keep an honest client waiting. The gift-code service has a process of its own. No
/// thread may be running.
class Listener {
 public:
  /// Roles that are logged in at once: see LoggedIn.
  static constexpr size_t kMaxRoles = LoggedIn::kMaxRoles;
  /// Connections past the handshake that have not logged in yet. A new one beyond them closes the oldest that has sent
  /// nothing since, or the oldest where every one has, and is served by that one's process.
  static constexpr size_t kMaxWaiting = 64;
  /// How long a connection waits for a process that gives way, before it is given a new one.
  static constexpr double kGiveWaySeconds = 0.1;
  /// Processes in a row that may end before they take a connection handed to them, before it is closed: where every
  /// new one ends at once, the connection would go round for good.
  static constexpr int kMostLosses = 3;
  /// Connections in their handshake, silent or not. A new one beyond them closes the oldest that has not been sent the
  /// server's time, or the oldest where every one has, unless that one's handshake is over meanwhile.
  static constexpr size_t kMaxSilent = 1024;

  /// Throws if the address or the database cannot be used, or if another server uses the data folder.
  explicit Listener(Settings settings);

  int Port() const;
  /// Of the gift-code service; 0 when it runs none.
  int RedemptionPort() const { return m_Redemption ? m_Redemption->Port() : 0; }

  /// Until SIGTERM or SIGINT. It returns in every process, with that one's exit code: the first process's is 1 if one
  /// of the others has crashed.
  int Run();

 private:
  struct Child {
    /// The listener's end of the socket that hands it its connections.
    Descriptor channel;
    /// Counts the connections, so the smallest is the oldest.
    uint64_t number = 0;
    bool hasLoggedIn = false;
    /// Its client has sent something past the handshake.
    bool hasSpoken = false;
    bool isLeaving = false;
    bool isIdle = false;
    /// When it was asked to close its connection for a newer one, in Clock's seconds: it is idle again in a moment,
    /// unless its client has logged in meanwhile.
    std::optional<double> givingWaySince;
    /// Some connection of it has logged in: its pages and files for a login are its own already.
    bool hasServedALogin = false;
    /// The connection last handed to it, until it tells that it has taken it: a process that ends before that, killed
    /// while it waited or before its first connection, has read nothing of it, and it goes to another.
    std::optional<Handshaken> handed;
  };

  /// A connection in its handshake.
  struct Handshake {
    Handshake(Descriptor accepted, const Settings& settings);

    Descriptor socket;
    /// In Clock's seconds.
    double connected = 0;
    /// Apart, as it cannot move.
    std::unique_ptr<ServerStream> stream;
    /// Any byte of it, whether it made sense or not.
    bool hasSpoken = false;
    /// Its proof was right and it has been sent the server's time, which it has still to answer.
    bool isAnswered = false;
  };

  /// Makes here, once, what every connection's process would otherwise make at its first login, for about a millisecond
  /// of processor time: the types of the requests' messages, and what the managers' first start leaves made. Their
  /// thread has ended again before any process is forked.
  void Rehearse();
  /// Only ever returns in the gift-code service's process, with its exit code.
  std::optional<int> StartRedemption();
  /// Among those that have not logged in yet, for a new connection: asks the oldest to give way where they are too
  /// many. The logged-in roles make room at the login.
  void MakeRoom();
  /// Until the soonest of the processes asked to give way is given up on; nothing where none is awaited.
  std::optional<double> SecondsUntilRoom() const;
  /// Closes one connection in its handshake, for a new one beyond kMaxSilent.
  void MakeRoomForHandshake();
  /// How a read of a connection in its handshake has left it.
  enum class Step { Waiting, Over, Left, Failed };
  /// Reads what it has sent, without waiting, and answers its proof. With Failed, `failure` says why.
  static Step Advance(Handshake& connection, std::string& failure);
  /// Advances it, and hands it on when its handshake is over or counts its failure: what it was left in.
  Step Conclude(Handshake& connection);
  /// To those past the handshake.
  void HandOn(Handshake& connection);
  /// Takes in the connections that wait to be accepted, dropping the oldest ones in their handshake beyond their
  /// number.
  void AcceptAll();
  /// Reads those in their handshake that `sources` finds something from, and closes those whose time is up.
  void SweepHandshakes(std::span<const pollfd> sources);
  /// Hands one whose handshake is over to a process that waits, or to a new one. Only ever returns in a new process,
  /// with its exit code.
  std::optional<int> Hand(Handshaken connection);
  /// False if that process cannot be told.
  static bool Send(const Child& child, const Handshaken& connection);
  /// In the forked process: serves connections until it may not, or is asked to stop.
  int Serve(Handshaken connection, Descriptor channel, pid_t parent);
  /// In a forked process whose connection has ended: the next one that the listener hands it, or nothing if it is
  /// asked to stop.
  std::optional<Handshaken> AwaitConnection(int channel);
  /// Takes the news of the processes whose connections have logged in, or ended.
  void ReadNotices();
  /// A process that has told it waits for a connection: it waits among the others, or ends where they are enough.
  void Idle(pid_t process, Child& child);
  void Reap(bool wait);
  /// Of a process that has ended: a connection handed to it that it had not taken yet goes to the front of those to be
  /// handed on.
  void Forget(pid_t process);

  const Settings m_Settings;
  Descriptor m_Signals;
  Descriptor m_Socket;
  /// Taken once the address is, before anything in the folder is touched.
  std::optional<FolderLock> m_Folder;
  std::optional<RedemptionService> m_Redemption;
  pid_t m_RedemptionProcess = 0;
  LoggedIn m_LoggedIn;
  /// A process writes its notices here.
  Descriptor m_Logins{-1};
  Descriptor m_LoginsForChildren{-1};
  std::map<pid_t, Child> m_Children;
  /// The last to have gone idle last, as its memory is the likeliest still to be in the caches.
  std::vector<pid_t> m_Idle;
  /// The oldest first.
  std::deque<Handshake> m_Handshaking;
  /// In the order in which their handshakes ended, which is the order they are handed on in.
  std::deque<Handshaken> m_Handshaken;
  /// Why the sweep under way closed connections, and how many: logged once for a flood.
  std::string m_Failure;
  size_t m_Failed = 0;
  uint64_t m_Accepted = 0;
  bool m_ChildCrashed = false;
  /// In a forked process: what it held once it last gave freed memory back, which the next role is likely to touch
  /// again; nothing before the first time.
  std::optional<int64_t> m_KeptBytes;
};

}  // namespace server
