#pragma once

#include "orvanta/network/server_stream.h"
#include "server/settings.h"
#include "server/store/descriptor.h"
#include "server/wire/logged_in.h"

namespace server {

/// The seconds from the connect to the login's reply, or less if the settings' silence is shorter.
double HandshakeSeconds(const Settings& settings);
/// A client that has heard nothing for 30 s sends a heartbeat, and the silence allowed is three of them: a connection
/// silent for longer than this has missed one.
double HeartbeatSeconds(const Settings& settings);

/// A connection while the listener sees it through the handshake, and then as its process takes it over.
struct Handshake {
  Handshake(Descriptor accepted, const Settings& settings);

  Descriptor socket;
  /// In Clock's seconds.
  double connected = 0;
  /// Apart, as it cannot move.
  std::unique_ptr<ServerStream> stream;
  /// The payloads that came after the handshake, in the same reads.
  std::vector<std::string> payloads;
  /// Any byte of it, whether it made sense or not.
  bool hasSpoken = false;
};

/// Serves one client until it leaves, falls silent, has not logged in within the handshake's time of its connect or
/// sends something wrong, or until `signals` yields a signal: the role lock's, or any other to stop. It is all that its
/// process does. Once the client has logged in, it writes the process's id to `logins`.
void ServeConnection(const Settings& settings, Handshake connection, int signals, int logins, LoggedIn& loggedIn);

/// Takes the next signal out of a signal descriptor.
int ReadSignal(int signals);

}  // namespace server
