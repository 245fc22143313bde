#include "server/wire/listener.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>

#include <random>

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

int Listener::Run() {
  const pid_t self = getpid();
  while (true) {
    const int redemption = m_Redemption ? int(m_Redemption->Socket()) : -1;
    std::array<pollfd, 4> sources{{{m_Signals, POLLIN}, {m_Logins, POLLIN}, {m_Socket, POLLIN}, {redemption, POLLIN}}};
    if (poll(sources.data(), sources.size(), -1) <= 0) continue;
    if (sources[0].revents != 0) {
      if (const int number = ReadSignal(m_Signals); number == SIGTERM || number == SIGINT) break;
      Reap(/*wait=*/false);
      continue;
    }
    ReadLogins();
    if (sources[3].revents != 0) m_Redemption->AnswerOne();
    if (sources[2].revents == 0) continue;
    const Descriptor socket(accept(m_Socket, nullptr, nullptr));
    if (socket < 0 || !MakeRoom()) continue;
    const pid_t child = fork();
    if (child == 0) return Serve(socket, self);
    if (child > 0) m_Children.emplace(child, Child{.number = ++m_Accepted});
  }

  m_Socket.Close();
  for (const auto& [child, state] : m_Children) kill(child, SIGTERM);
  Reap(/*wait=*/true);
  return m_ChildCrashed ? 1 : 0;
}

bool Listener::MakeRoom() {
  size_t roles = 0;
  std::vector<std::map<pid_t, Child>::iterator> waiting;
  for (auto child = m_Children.begin(); child != m_Children.end(); ++child) {
    if (child->second.isLeaving) continue;
    child->second.hasLoggedIn ? void(++roles) : waiting.push_back(child);
  }
  if (roles >= kMaxRoles) return false;
  if (waiting.size() >= kMaxWaiting) {
    const auto oldest = std::ranges::min(waiting, {}, [](auto child) { return child->second.number; });
    kill(oldest->first, SIGTERM);
    oldest->second.isLeaving = true;
  }
  return true;
}

int Listener::Serve(const Descriptor& socket, pid_t parent) {
  m_Socket.Close();
  m_Logins.Close();
  if (m_Redemption) m_Redemption->Close();
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) return 0;  // it died before that call
  Random::Shared().Seed(uint64_t{std::random_device()()} << 32 | std::random_device()());
  ServeConnection(m_Settings, socket, m_Signals, m_LoginsForChildren);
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
    m_Children.erase(child);
    if (status == 0) continue;
    m_ChildCrashed = true;
    Log::Error("island-server: a connection's process has ended with {0} {1}", WIFEXITED(status) ? "code" : "signal",
               WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
  }
}

}  // namespace server
