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
    while (!m_Handshaken.empty()) {
      Handshake next = std::move(m_Handshaken.front());
      m_Handshaken.pop_front();
      if (const std::optional<int> exitCode = Fork(std::move(next))) return *exitCode;
    }
    sources.assign({{m_Signals, POLLIN}, {m_Logins, POLLIN}, {m_Socket, POLLIN}});
    constexpr size_t kFirstHandshake = 3;
    for (const Handshake& connection : m_Handshaking) sources.push_back({connection.socket, POLLIN});
    int timeout = -1;
    if (!m_Handshaking.empty()) {
      const double left = m_Handshaking.front().connected + HandshakeSeconds(m_Settings) - Clock::Seconds();
      timeout = static_cast<int>(std::clamp(left, 0.0, 60.0) * 1000) + 1;
    }
    if (poll(sources.data(), sources.size(), timeout) < 0) continue;
    if (sources[0].revents != 0) {
      if (const int number = ReadSignal(m_Signals); number == SIGTERM || number == SIGINT) break;
      Reap(/*wait=*/false);
      continue;
    }
    ReadLogins();
    SweepHandshakes(std::span(sources).subspan(kFirstHandshake));
    if (sources[2].revents != 0) AcceptAll();
    if (m_Failed > 0) {
      // One line for a flood.
      Log::Warning("island-server closes {0} in the handshake: {1}",
                   m_Failed == 1 ? "a connection" : Format("{0} connections", m_Failed), m_Failure);
      m_Failed = 0;
    }
  }

  m_Socket.Close();
  m_Handshaking.clear();
  m_Handshaken.clear();
  for (const auto& [child, state] : m_Children) kill(child, SIGTERM);
  if (m_RedemptionProcess > 0) kill(m_RedemptionProcess, SIGTERM);
  Reap(/*wait=*/true);
  return m_ChildCrashed ? 1 : 0;
}

void Listener::SweepHandshakes(std::span<const pollfd> sources) {
  // Input that has arrived counts before the time is looked at: a listener that the machine ran late must not close
  // a client that spoke in time.
  const double now = Clock::Seconds();
  std::deque<Handshake> going;
  size_t silent = 0;
  size_t unfinished = 0;
  for (size_t i = 0; i < m_Handshaking.size(); ++i) {
    Handshake& connection = m_Handshaking[i];
    if (sources[i].revents != 0) {
      std::string failure;
      switch (Advance(connection, failure)) {
        case Step::Waiting:
          break;
        case Step::Over:
          m_Handshaken.push_back(std::move(connection));
          continue;
        case Step::Left:
          continue;
        case Step::Failed:
          m_Failure = std::move(failure);
          ++m_Failed;
          continue;
      }
    }
    if (now < connection.connected + HandshakeSeconds(m_Settings)) {
      going.push_back(std::move(connection));
    } else {
      ++(connection.hasSpoken ? unfinished : silent);
    }
  }
  m_Handshaking = std::move(going);
  // One line for a flood.
  for (const auto& [count, what] :
       {std::pair{silent, "that sent nothing"}, {unfinished, "whose handshake is not over"}}) {
    if (count == 0) continue;
    Log::Warning("island-server closes {0} {1}: the client has not logged in in time",
                 count == 1 ? "a connection" : Format("{0} connections", count), what);
  }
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
    if (m_Handshaking.size() >= kMaxSilent) {
      Handshake oldest = std::move(m_Handshaking.front());
      m_Handshaking.pop_front();
      std::string failure;
      if (Advance(oldest, failure) == Step::Over) m_Handshaken.push_back(std::move(oldest));
    }
    m_Handshaking.emplace_back(std::move(socket), m_Settings);
  }
}

Listener::Step Listener::Advance(Handshake& connection, std::string& failure) {
  // Frames 1 and 3 fit with room to spare; what follows them in the same read goes with them to the process.
  std::array<char, 1024> bytes;
  const ssize_t count = recv(connection.socket, bytes.data(), bytes.size(), MSG_DONTWAIT);
  if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return Step::Waiting;
  if (count <= 0) return Step::Left;
  connection.hasSpoken = true;
  try {
    std::ranges::move(connection.stream->Receive({bytes.data(), static_cast<size_t>(count)}),
                      std::back_inserter(connection.payloads));
  } catch (const FrameError& error) {
    failure = error.what();
    return Step::Failed;
  }
  // The server's time is the only thing written, on a socket that has written nothing: it always fits.
  const std::string output = connection.stream->TakeOutput();
  if (!output.empty() && send(connection.socket, output.data(), output.size(), MSG_NOSIGNAL | MSG_DONTWAIT) !=
                             static_cast<ssize_t>(output.size())) {
    return Step::Left;
  }
  return connection.stream->IsVerified() ? Step::Over : Step::Waiting;
}

std::optional<int> Listener::Fork(Handshake connection) {
  MakeRoom();
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child == 0) return Serve(std::move(connection), parent);
  if (child > 0) m_Children.emplace(child, Child{.number = ++m_Accepted});
  return std::nullopt;
}

int Listener::Serve(Handshake connection, pid_t parent) {
  m_Socket.Close();
  m_Logins.Close();
  // Else another's connection would stay open for as long as this one lasts.
  m_Handshaking.clear();
  m_Handshaken.clear();
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) return 0;  // it died before that call
  Random::Shared().Seed(uint64_t{std::random_device()()} << 32 | std::random_device()());
  ServeConnection(m_Settings, std::move(connection), m_Signals, m_LoginsForChildren, m_LoggedIn);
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
