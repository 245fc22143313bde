#pragma once

#include <csignal>

#include "server/settings.h"
#include "server/store/database.h"
#include "server/store/descriptor.h"
#include "server/wire/logged_in.h"

namespace server {

/// The seconds from the connect to the login's reply, or less if the settings' silence is shorter.
double HandshakeSeconds(const Settings& settings);
/// A client that has heard nothing for 30 s sends a heartbeat, and the silence allowed is three of them: a connection
/// silent for longer than this has missed one.
double HeartbeatSeconds(const Settings& settings);

/// A connection whose handshake the listener has seen through, as a process takes it over.
struct Handshaken {
  Descriptor socket;
  /// In Clock's seconds.
  double connected = 0;
  /// The server's time that the handshake sent, in milliseconds: the scrambler's key.
  int64_t sentTime = 0;
  /// The processes that it was handed to and that ended before they took it: the listener's alone.
  int lostBy = 0;
};

/// What a connection's process writes to the listener: a write of a few bytes to a pipe is never split.
struct Notice {
  /// Spoken: the client has sent something past its handshake, such as the start of its login. Taken: the process
  /// holds the connection that it was handed and has read nothing of it yet, so the listener may let go of its copy.
  enum class Kind : int32_t { LoggedIn, Idle, Spoken, Taken };
  pid_t process = 0;
  Kind kind = Kind::LoggedIn;
};

/// What the listener sends a connection's process to have its connection, which has not logged in, closed at once for
/// a newer one: the process then waits for the next, which may well be that one.
constexpr int kGiveWaySignal = SIGUSR2;

/// Serves one client until it leaves, falls silent, has not logged in within the handshake's time of its connect or
/// sends something wrong, or until `signals` yields a signal: the role lock's, kGiveWaySignal before the login, or any
/// other to stop. Once the client has logged in, it writes a notice of it to `logins`; its place among the logged-in
/// roles is given back at the end. True if the process may serve another connection: the client left, gave its role
/// up to another or gave way, and nothing went wrong on the server's side, nor did a signal ask the process to stop.
/// The process's connection to the accounts, `accounts`, serves the next connection too.
bool ServeConnection(const Settings& settings, Handshaken connection, int signals, int logins, LoggedIn& loggedIn,
                     std::optional<Database>& accounts);

/// Takes the next signal out of a signal descriptor.
int ReadSignal(int signals);

}  // namespace server
