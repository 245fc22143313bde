#include "server/wire/connection.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/signalfd.h>
#include <sys/socket.h>

#include "base/system/clock.h"
#include "server/wire/session.h"

namespace server {
namespace {

/// For the handshake and the login together.
constexpr double kHandshakeSeconds = 10;
/// For a client that does not read. While it lasts, the role cannot be taken over.
constexpr timeval kWriteTimeout{.tv_sec = 3};
constexpr double kLingerSeconds = 1;

/// False if `deadline`, in Clock's seconds, came first.
bool AwaitInput(std::span<pollfd> sources, double deadline) {
  while (Clock::Seconds() < deadline) {
    const double left = std::min(deadline - Clock::Seconds(), 60.0);
    if (poll(sources.data(), sources.size(), std::max(0, static_cast<int>(left * 1000)) + 1) > 0) return true;
  }
  return false;
}

class Connection : private Peer {
 public:
  Connection(const Settings& settings, int socket, double connected, int signals, int logins)
      : m_Settings(settings), m_Socket(socket), m_Connected(connected), m_Signals(signals), m_Logins(logins) {
    const int on = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &kWriteTimeout, sizeof kWriteTimeout);
  }

  void Run() {
    Session session(m_Settings, *this);
    double deadline = m_Connected + HandshakeSeconds(m_Settings);
    bool hasLoggedIn = false;
    while (!m_Broken) {
      std::array<pollfd, 2> sources{{{m_Signals, POLLIN}, {m_Socket, POLLIN}}};
      if (!AwaitInput(sources, deadline)) {
        throw Error(hasLoggedIn ? "The client has fallen silent" : "The client has not logged in in time");
      }
      if (sources[0].revents != 0) {
        if (ReadSignal(m_Signals) != RoleLock::kYieldSignal || session.Yield()) return;
        continue;
      }
      const std::string_view bytes = Read();
      if (bytes.empty()) return;
      session.Receive(bytes);
      if (session.IsLoggedIn() && !std::exchange(hasLoggedIn, true)) {
        const pid_t self = getpid();
        // Unheard, the connection only stays among those that may give way to a new one.
        if (write(m_Logins, &self, sizeof self) != sizeof self) Log::Warning("island-server cannot announce a login");
      }
      if (hasLoggedIn) deadline = Clock::Seconds() + m_Settings.silenceSeconds;
    }
  }

  /// Closing with input unread would reset the connection, and could cost the client our last words.
  void Linger() {
    shutdown(m_Socket, SHUT_WR);
    std::array<pollfd, 1> socket{{{m_Socket, POLLIN}}};
    for (const double end = Clock::Seconds() + kLingerSeconds; AwaitInput(socket, end) && !Read().empty();) continue;
  }

 private:
  /// Nothing when the connection is over.
  std::string_view Read() {
    const ssize_t count = recv(m_Socket, m_Buffer.data(), m_Buffer.size(), 0);
    return {m_Buffer.data(), static_cast<size_t>(std::max<ssize_t>(count, 0))};
  }

  void Write(std::string_view bytes) override {
    while (!bytes.empty() && !m_Broken) {
      const ssize_t count = send(m_Socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (count > 0) bytes.remove_prefix(count);
      m_Broken = count < 0 && errno != EINTR;
    }
  }

  bool HasLeft() const override {
    pollfd socket{m_Socket, POLLRDHUP};
    return m_Broken || poll(&socket, 1, 0) > 0;
  }

  const Settings& m_Settings;
  const int m_Socket;
  const double m_Connected;
  const int m_Signals;
  const int m_Logins;
  bool m_Broken = false;
  std::array<char, 64 << 10> m_Buffer;
};

}  // namespace

double HandshakeSeconds(const Settings& settings) { return std::min(kHandshakeSeconds, settings.silenceSeconds); }

void ServeConnection(const Settings& settings, int socket, double connected, int signals, int logins) {
  Connection connection(settings, socket, connected, signals, logins);
  try {
    connection.Run();
  } catch (const std::exception& error) {
    Log::Warning("island-server closes a connection: {0}", error.what());
  }
  connection.Linger();
}

int ReadSignal(int signals) {
  signalfd_siginfo info;
  Checked(read(signals, &info, sizeof info), "Reading a signal");
  return info.ssi_signo;
}

}  // namespace server
