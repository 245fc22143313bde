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
/// The client sends one after so long in which it has heard nothing.
constexpr double kHeartbeatSeconds = 30;
/// For a client that takes nothing of what is written to it.
constexpr double kWriteSeconds = 3;
constexpr double kLingerSeconds = 1;

/// False if `deadline`, in Clock's seconds, came first. With `evenIfLate`, input that is already waiting counts
/// however late this is asked.
bool AwaitInput(std::span<pollfd> sources, double deadline, bool evenIfLate = false) {
  if (evenIfLate && Clock::Seconds() >= deadline) return poll(sources.data(), sources.size(), 0) > 0;
  while (Clock::Seconds() < deadline) {
    const double left = std::min(deadline - Clock::Seconds(), 60.0);
    if (poll(sources.data(), sources.size(), std::max(0, static_cast<int>(left * 1000)) + 1) > 0) return true;
  }
  return false;
}

class Connection : private Peer {
 public:
  Connection(const Settings& settings, const Handshaken& handshaken, int signals, int logins, LoggedIn& loggedIn,
             std::optional<Database>& accounts)
      : m_Settings(settings),
        m_Socket(handshaken.socket),
        m_Connected(handshaken.connected),
        m_Signals(signals),
        m_Logins(logins),
        m_LoggedIn(loggedIn) {
    const int on = 1;
    setsockopt(m_Socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    m_Session.emplace(m_Settings, static_cast<Peer&>(*this), &m_LoggedIn, handshaken.sentTime, accounts);
  }

  void Run() {
    Session& session = *m_Session;
    double deadline = m_Connected + HandshakeSeconds(m_Settings);
    // Past the deadline, what the client sent before it counts once: a process that the machine ran late must not
    // close a client that spoke in time, nor may a client that keeps on talking hold the deadline off.
    bool mayBeLate = true;
    while (!m_Broken && m_Asked == Asked::Nothing) {
      std::array<pollfd, 2> sources{{{m_Signals, POLLIN}, {m_Socket, POLLIN}}};
      if (!AwaitInput(sources, deadline, std::exchange(mayBeLate, Clock::Seconds() < deadline))) {
        throw Error(m_HasLoggedIn ? "The client has fallen silent" : "The client has not logged in in time");
      }
      if (sources[0].revents != 0) {
        TakeSignal();
        continue;
      }
      const std::string_view bytes = Read();
      if (bytes.empty()) return;
      if (!std::exchange(m_HasSpoken, true)) Announce(Notice::Kind::Spoken);
      m_LoggedIn.Stir();
      session.Take(bytes);
      // Between any two requests, so that a client that sends many at once cannot keep a take-over waiting.
      while (!m_Broken && m_Asked == Asked::Nothing) {
        if (HasSignal()) {
          TakeSignal();
        } else if (!session.ServeNext()) {
          break;
        }
        AnnounceLogin();
      }
      if (m_HasLoggedIn) {
        deadline = Clock::Seconds() + m_Settings.silenceSeconds;
        mayBeLate = true;
      }
    }
    if (m_Asked == Asked::Yield) session.Yield();
  }

  /// Asked to stop by a signal.
  bool IsStopped() const { return m_Asked == Asked::Stop; }

  /// Gives up the role, if it still has one.
  void End() { m_Session.reset(); }

  /// Closing with input unread would reset the connection, and could cost the client our last words. One that gives way
  /// has been told nothing past its handshake, and closes at once, as another client waits for its process.
  void Linger() {
    if (m_Asked == Asked::GiveWay) return;
    shutdown(m_Socket, SHUT_WR);
    std::array<pollfd, 1> socket{{{m_Socket, POLLIN}}};
    for (const double end = Clock::Seconds() + kLingerSeconds; AwaitInput(socket, end) && !Read().empty();) continue;
  }

 private:
  /// What the signals so far ask of the connection.
  enum class Asked { Nothing, Yield, GiveWay, Stop };

  bool HasSignal() const {
    pollfd signals{m_Signals, POLLIN};
    return poll(&signals, 1, 0) > 0;
  }

  /// A yield asked of a connection that has no role, as it gave it up meanwhile, is passed over, and so is a request to
  /// give way that came after the login: the listener learns of that from the login's notice.
  void TakeSignal() {
    const int number = ReadSignal(m_Signals);
    if (number == RoleLock::kYieldSignal) {
      if (m_Session->IsLoggedIn()) m_Asked = Asked::Yield;
    } else if (number == kGiveWaySignal) {
      if (!m_Session->IsLoggedIn()) m_Asked = Asked::GiveWay;
    } else {
      m_Asked = Asked::Stop;
    }
  }

  void AnnounceLogin() {
    if (m_Session->IsLoggedIn() && !std::exchange(m_HasLoggedIn, true)) Announce(Notice::Kind::LoggedIn);
  }

  /// Unheard, the connection only stays among those that may give way to a new one first.
  void Announce(Notice::Kind kind) {
    const Notice notice{.process = getpid(), .kind = kind};
    if (write(m_Logins, &notice, sizeof notice) != sizeof notice)
      Log::Warning("island-server cannot tell the listener of its connection");
  }

  /// Nothing when the connection is over.
  std::string_view Read() {
    const ssize_t count = recv(m_Socket, m_Buffer.data(), m_Buffer.size(), 0);
    return {m_Buffer.data(), static_cast<size_t>(std::max<ssize_t>(count, 0))};
  }

  void Write(std::string_view bytes) override {
    double deadline = Clock::Seconds() + kWriteSeconds;
    while (!bytes.empty() && !m_Broken) {
      const ssize_t count = send(m_Socket, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (count > 0) {
        bytes.remove_prefix(count);
        deadline = Clock::Seconds() + kWriteSeconds;
        m_LoggedIn.Stir();
      } else if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        AwaitRoom(deadline);
      } else {
        m_Broken = count < 0 && errno != EINTR;
      }
    }
  }

  /// Until the client takes some of what waits to be written, or `deadline`. A signal meanwhile is taken: the rest is
  /// given up when it asks the connection to end. A yield lets the write go on, in its time, so that the client then
  /// hears who has taken its role; one that reads nothing holds the role no longer than that.
  void AwaitRoom(double deadline) {
    std::array<pollfd, 2> sources{{{m_Socket, POLLOUT}, {m_Signals, POLLIN}}};
    if (!AwaitInput(sources, deadline)) {
      Log::Warning("island-server closes a connection: the client has read nothing for {0} s", kWriteSeconds);
      m_Broken = true;
      return;
    }
    if (sources[1].revents == 0) return;
    TakeSignal();
    m_Broken = m_Asked == Asked::Stop || m_Asked == Asked::GiveWay;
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
  LoggedIn& m_LoggedIn;
  std::optional<Session> m_Session;
  Asked m_Asked = Asked::Nothing;
  bool m_Broken = false;
  bool m_HasLoggedIn = false;
  bool m_HasSpoken = false;
  std::array<char, 64 << 10> m_Buffer;
};

}  // namespace

double HandshakeSeconds(const Settings& settings) { return std::min(kHandshakeSeconds, settings.silenceSeconds); }

double HeartbeatSeconds(const Settings& settings) { return std::min(kHeartbeatSeconds, settings.silenceSeconds / 3); }

bool ServeConnection(const Settings& settings, Handshaken handshaken, int signals, int logins, LoggedIn& loggedIn,
                     std::optional<Database>& accounts) {
  Connection connection(settings, handshaken, signals, logins, loggedIn, accounts);
  bool isSound = true;
  try {
    connection.Run();
  } catch (const std::exception& error) {
    Log::Warning("island-server closes a connection: {0}", error.what());
    isSound = false;
  }
  // The place first, so that whoever finds the role free finds its place free too.
  loggedIn.Leave();
  connection.End();
  connection.Linger();
  return isSound && !connection.IsStopped();
}

int ReadSignal(int signals) {
  signalfd_siginfo info;
  Checked(read(signals, &info, sizeof info), "Reading a signal");
  return info.ssi_signo;
}

}  // namespace server
