#pragma once

#include <deque>

#include "orvanta/network/server_stream.h"
#include "rules/protobuf/envelope.pb.h"
#include "rules/protobuf/message.h"
#include "server/role/role.h"
#include "server/settings.h"
#include "server/store/role_lock.h"
#include "server/wire/logged_in.h"

namespace server {

/// The far end of a session.
class Peer {
 public:
  virtual void Write(std::string_view bytes) = 0;
  /// It has closed the connection, though what it sent may not all have been read.
  virtual bool HasLeft() const = 0;

 protected:
  ~Peer() = default;
};

/// The protocol of one connection, without the socket. It answers each request before it looks at the next.
class Session {
 public:
  /// Builds the types of every request's message, which each process would otherwise build at its first request.
  static void Prepare();
  /// The database and the managers are asked for only once a request needs them. Without `loggedIn`, any number of
  /// roles may log in.
  Session(const Settings& settings, Peer& peer, LoggedIn* loggedIn = nullptr);
  /// The same, with the managers of `logic`, made at the first login if there are none, and kept for the next session
  /// that is given them: their making costs more than a login, whose load sets them to the role's file.
  Session(const Settings& settings, Peer& peer, std::optional<GameLogic>& logic);
  /// Goes on after a handshake that the listener saw through, which sent the server's time `sentTime`. The connection
  /// to the accounts is `accounts`, opened at the first need if it is not open yet, and left open for the process's
  /// next session: each opening costs the file's schema read anew, and its first commit a wait for the folder.
  Session(const Settings& settings, Peer& peer, LoggedIn* loggedIn, int64_t sentTime,
          std::optional<Database>& accounts);

  /// Takes what the socket delivered, and keeps the requests that it completes for ServeNext. If it throws, the
  /// connection must be closed.
  void Take(std::string_view bytes);
  /// Serves the oldest request kept; false if there is none. If it throws, the connection must be closed.
  bool ServeNext();
  /// Both, for all that the bytes complete.
  void Receive(std::string_view bytes) {
    Take(bytes);
    while (ServeNext()) continue;
  }
  bool IsLoggedIn() const { return m_Role.has_value(); }

  /// Gives the role up, and tells the client who has taken it. False if it had none.
  bool Yield();

 private:
  void Serve(const pb::c2s& request);
  void Dispatch(const pb::c2s& request);
  void LookUpRoles(const pb::c2s& request);
  /// Another role's name, level and last activity (1027), or its card (1030).
  void ShowRole(const pb::c2s& request);
  void LogIn(const pb::c2s& request);
  /// Nothing if the role's lock was not had; else the process that held it until now, or 0.
  std::optional<pid_t> Claim(Uid roleId, const pb::device& device);
  void Release();
  /// The device that claimed the role last, for the take-over's push; kept for the next request if the shared file is
  /// busy.
  void WriteClaimant();
  void RunFlows(const pb::c2s& request);
  void FinishTalk(const pb::c2s& request);
  /// For the requests that are never answered.
  void Note(const pb::c2s& request);
  void ShowShip(const pb::c2s& request);
  void ShowBoard(const pb::c2s& request);

  /// For the replies that are only a `state`: false unless a role is logged in and `perform` agrees.
  template <class Command>
  void Decide(const Command& command, const pb::c2s& request, auto perform);
  void Reply(const pb::c2s& request, const Message& reply);
  /// The reply alone, or a refusal if it is too long for a frame.
  void Answer(const pb::c2s& request, const Message& reply);
  void Refuse(const pb::c2s& request, int64_t errorCode);
  void Send(int64_t cmd, int64_t seq, bool status, std::string data);

  Database& OpenDatabase();

  const Settings& m_Settings;
  Peer& m_Peer;
  LoggedIn* const m_LoggedIn;
  ServerStream m_Stream;
  std::deque<std::string> m_Requests;
  int64_t m_PushSeq = 0;
  // Each needs those before it.
  std::optional<Database> m_OwnDatabase;
  std::optional<Database>& m_Database;
  /// Of the request being served, in Clock::Seconds, and its bound on m_Database.
  std::optional<double> m_WaitsEnd;
  std::optional<StoreFile::WaitBudget> m_Waits;
  /// A role and its claimant, until they are written.
  std::optional<std::pair<Uid, pb::device>> m_UnwrittenClaimant;
  std::optional<GameLogic> m_OwnLogic;
  std::optional<GameLogic>& m_Logic;
  std::optional<RoleLock> m_Lock;
  std::optional<Role> m_Role;
};

}  // namespace server
