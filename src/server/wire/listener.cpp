#include "server/wire/listener.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>

#include <random>

#include "base/system/clock.h"
#include "base/system/random.h"
#include "server/store/database.h"
#include "server/store/role_lock.h"
#include "server/wire/connection.h"

namespace server {
namespace {

/// From here on these signals wait to be read. A forked process reads its own through the same descriptor.
Descriptor QueueSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int number : {SIGTERM, SIGINT, SIGCHLD, RoleLock::kYieldSignal}) sigaddset(&signals, number);
  sigprocmask(SIG_BLOCK, &signals, nullptr);
  return Descriptor(Checked(signalfd(-1, &signals, 0), "Watching signals"));
}

}  // namespace

Descriptor ListenOn(const std::string& address, int port) {
  const std::string failure = Format("Cannot listen on {0}:{1}", address, port);
  const addrinfo wanted{.ai_flags = AI_NUMERICSERV, .ai_socktype = SOCK_STREAM};
  addrinfo* found = nullptr;
  if (const int error = getaddrinfo(address.c_str(), std::to_string(port).c_str(), &wanted, &found)) {
    throw Error(Format("{0}: {1}", failure, gai_strerror(error)));
  }
  const ScopeExit release([found] { freeaddrinfo(found); });

  Descriptor listener(Checked(socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK, 0), failure));
  const int on = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  Checked(bind(listener, found->ai_addr, found->ai_addrlen), failure);
  Checked(listen(listener, SOMAXCONN), failure);
  return listener;
}

int PortOf(const Descriptor& listener) {
  // Both families keep the port in the same place.
  sockaddr_in6 address{};
  socklen_t length = sizeof address;
  Checked(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), "Finding the port");
  return ntohs(address.sin6_port);
}

namespace {

std::pair<Descriptor, Descriptor> OpenPipe() {
  std::array<int, 2> ends{};
  Checked(pipe2(ends.data(), O_NONBLOCK | O_CLOEXEC), "Opening a pipe");
  return {Descriptor(ends[0]), Descriptor(ends[1])};
}

}  // namespace

Listener::Listener(Settings settings)
    : m_Settings(std::move(settings)),
      m_Signals(QueueSignals()),
      m_Socket(ListenOn(m_Settings.address, m_Settings.port)) {
  std::tie(m_Logins, m_LoginsForChildren) = OpenPipe();
  // The gift codes are a side show: a port that is taken leaves the game playable.
  if (m_Settings.redemptionPort >= 0) {
    try {
      m_Redemption.emplace(m_Settings.redemptionPort);
    } catch (const Error& error) {
      Log::Warning("island-server: no gift codes: {0}", error.what());
    }
  }
  const Database createdAndClosed(m_Settings.folder);
}

int Listener::Port() const { return PortOf(m_Socket); }

std::optional<int> Listener::StartRedemption() {
  if (!m_Redemption) return std::nullopt;
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child < 0) Log::Warning("island-server: no gift codes: {0}", std::strerror(errno));
  if (child == 0) {
    m_Socket.Close();
    m_Logins.Close();
    m_LoginsForChildren.Close();
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) return 0;  // it died before that call
    m_Redemption->Serve(m_Signals);
    return 0;
  }
  m_RedemptionProcess = std::max(child, 0);
  // Else each connection's process would hold the port too.
  m_Redemption->Close();
  return std::nullopt;
}

int Listener::Run() {
  if (const std::optional<int> exitCode = StartRedemption()) return *exitCode;
  std::vector<pollfd> sources;
  while (true) {
    while (!m_Spoken.empty()) {
      Silent next = std::move(m_Spoken.back());
      m_Spoken.pop_back();
      if (const std::optional<int> exitCode = Fork(std::move(next))) return *exitCode;
    }
    sources.assign({{m_Signals, POLLIN}, {m_Logins, POLLIN}, {m_Socket, POLLIN}});
    constexpr size_t kFirstSilent = 3;
    for (const Silent& silent : m_Silent) sources.push_back({silent.socket, POLLIN});
    int timeout = -1;
    if (!m_Silent.empty()) {
      const double left = m_Silent.front().connected + HandshakeSeconds(m_Settings) - Clock::Seconds();
      timeout = static_cast<int>(std::clamp(left, 0.0, 60.0) * 1000) + 1;
    }
    if (poll(sources.data(), sources.size(), timeout) < 0) continue;
    if (sources[0].revents != 0) {
      if (const int number = ReadSignal(m_Signals); number == SIGTERM || number == SIGINT) break;
      Reap(/*wait=*/false);
      continue;
    }
    ReadLogins();

    // Those that have spoken get a process; those that have left, or kept silent for the handshake's time, are closed.
    const double now = Clock::Seconds();
    std::deque<Silent> silent;
    size_t expired = 0;
    for (size_t i = 0; i < m_Silent.size(); ++i) {
      Silent& connection = m_Silent[i];
      if (sources[kFirstSilent + i].revents != 0) {
        if (const std::optional<bool> spoken = HasSpoken(connection.socket)) {
          if (*spoken) m_Spoken.push_back(std::move(connection));
          continue;
        }
      }
      if (now < connection.connected + HandshakeSeconds(m_Settings)) {
        silent.push_back(std::move(connection));
      } else {
        ++expired;
      }
    }
    m_Silent = std::move(silent);
    // One line for a flood.
    if (expired > 0)
      Log::Warning("island-server closes {0} that sent nothing: the client has not logged in in time",
                   expired == 1 ? "a connection" : Format("{0} connections", expired));
    if (sources[2].revents != 0) AcceptAll();
  }

  m_Socket.Close();
  m_Silent.clear();
  m_Spoken.clear();
  for (const auto& [child, state] : m_Children) kill(child, SIGTERM);
  if (m_RedemptionProcess > 0) kill(m_RedemptionProcess, SIGTERM);
  Reap(/*wait=*/true);
  return m_ChildCrashed ? 1 : 0;
}

void Listener::MakeRoom() {
  std::vector<std::map<pid_t, Child>::iterator> waiting;
  for (auto child = m_Children.begin(); child != m_Children.end(); ++child) {
    if (!child->second.isLeaving && !child->second.hasLoggedIn) waiting.push_back(child);
  }
  if (waiting.size() >= kMaxWaiting) {
    const auto oldest = std::ranges::min(waiting, {}, [](auto child) { return child->second.number; });
    kill(oldest->first, SIGTERM);
    oldest->second.isLeaving = true;
  }
}

void Listener::AcceptAll() {
  // So many at most, and then the connections held are looked at again, so that a flood cannot hide one that speaks.
  for (size_t i = 0; i < kMaxSilent; ++i) {
    Descriptor socket(accept(m_Socket, nullptr, nullptr));
    if (socket < 0) return;
    if (m_Silent.size() >= kMaxSilent) {
      Silent oldest = std::move(m_Silent.front());
      m_Silent.pop_front();
      if (HasSpoken(oldest.socket).value_or(false)) m_Spoken.push_back(std::move(oldest));
    }
    m_Silent.push_back({std::move(socket), Clock::Seconds()});
  }
}

std::optional<bool> Listener::HasSpoken(int socket) {
  char first = 0;
  const ssize_t count = recv(socket, &first, 1, MSG_PEEK | MSG_DONTWAIT);
  if (count > 0) return true;
  if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return std::nullopt;
  return false;  // it has left, without a word
}

std::optional<int> Listener::Fork(Silent connection) {
  MakeRoom();
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child == 0) return Serve(connection, parent);
  if (child > 0) m_Children.emplace(child, Child{.number = ++m_Accepted});
  return std::nullopt;
}

int Listener::Serve(const Silent& connection, pid_t parent) {
  m_Socket.Close();
  m_Logins.Close();
  // Else another's connection would stay open for as long as this one lasts.
  m_Silent.clear();
  m_Spoken.clear();
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) return 0;  // it died before that call
  Random::Shared().Seed(uint64_t{std::random_device()()} << 32 | std::random_device()());
  ServeConnection(m_Settings, connection.socket, connection.connected, m_Signals, m_LoginsForChildren, m_LoggedIn);
  return 0;
}

void Listener::ReadLogins() {
  pid_t child = 0;
  // A write of a few bytes to a pipe is never split.
  while (read(m_Logins, &child, sizeof child) == sizeof child) {
    if (const auto found = m_Children.find(child); found != m_Children.end()) found->second.hasLoggedIn = true;
  }
}

void Listener::Reap(bool wait) {
  int status = 0;
  for (pid_t child; (child = waitpid(-1, &status, wait ? 0 : WNOHANG)) > 0;) {
    const bool isRedemption = child == m_RedemptionProcess;
    if (isRedemption) m_RedemptionProcess = 0;
    Forget(child);
    if (status == 0) continue;
    m_ChildCrashed = true;
    Log::Error("island-server: {0} has ended with {1} {2}",
               isRedemption ? "the gift-code service's process" : "a connection's process",
               WIFEXITED(status) ? "code" : "signal", WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
  }
}

void Listener::Forget(pid_t process) {
  m_Children.erase(process);
  // Also when it crashed, before it could leave its place.
  m_LoggedIn.Forget(process);
}

}  // namespace server
