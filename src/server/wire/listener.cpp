#include "server/wire/listener.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "base/system/clock.h"
#include "base/system/heap.h"
#include "base/system/random.h"
#include "base/text/text.h"
#include "orvanta/thread/worker_thread.h"
#include "server/role/game_logic.h"
#include "server/store/database.h"
#include "server/store/role_lock.h"
#include "server/store/role_store.h"
#include "server/wire/connection.h"
#include "server/wire/session.h"

namespace server {
namespace {

/// From here on these signals wait to be read. A forked process reads its own through the same descriptor.
Descriptor QueueSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int number : {SIGTERM, SIGINT, SIGCHLD, RoleLock::kYieldSignal, kGiveWaySignal})
    sigaddset(&signals, number);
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

namespace {

/// The memory that the machine has available now, from /proc/meminfo; a lot if that cannot be read.
int64_t AvailableBytes() {
  std::ifstream info("/proc/meminfo");
  for (std::string line; std::getline(info, line);) {
    int64_t kibibytes = 0;
    if (line.starts_with("MemAvailable:") && std::istringstream(line.substr(13)) >> kibibytes) return kibibytes << 10;
  }
  return std::numeric_limits<int64_t>::max();
}

/// What this process holds in memory now, from /proc/self/statm; nothing if that cannot be read.
int64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  int64_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

/// What a waiting process may hold beyond what it held once it last gave memory back.
constexpr int64_t kFreedBytesKept = int64_t{4} << 20;

Settings WithMemory(Settings settings) {
  if (settings.memoryBytes <= 0) settings.memoryBytes = AvailableBytes();
  return settings;
}

}  // namespace

Listener::Listener(Settings settings)
    : m_Settings(WithMemory(std::move(settings))),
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
  m_Folder.emplace(m_Settings.folder);
  Database(m_Settings.folder).CatchUpWithFolder();
  Rehearse();
}

void Listener::Rehearse() {
  Session::Prepare();
  {
    const GameLogic started;  // and stopped again
  }
  // What the managers let go of, so that no process starts with it.
  Heap::GiveBackFreeMemory();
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
      MakeRoom();
      // A process that gives way serves the next connection sooner than a new one could.
      if (m_Idle.empty() && SecondsUntilRoom()) break;
      Handshaken next = std::move(m_Handshaken.front());
      m_Handshaken.pop_front();
      if (const std::optional<int> exitCode = Hand(std::move(next))) return *exitCode;
    }
    sources.assign({{m_Signals, POLLIN}, {m_Logins, POLLIN}, {m_Socket, POLLIN}});
    constexpr size_t kFirstHandshake = 3;
    for (const Handshake& connection : m_Handshaking) sources.push_back({connection.socket, POLLIN});
    int timeout = -1;
    if (!m_Handshaking.empty()) {
      const double left = m_Handshaking.front().connected + HandshakeSeconds(m_Settings) - Clock::Seconds();
      timeout = static_cast<int>(std::clamp(left, 0.0, 60.0) * 1000) + 1;
    }
    if (const std::optional<double> left = m_Handshaken.empty() ? std::nullopt : SecondsUntilRoom()) {
      const int untilRoom = static_cast<int>(*left * 1000) + 1;
      timeout = timeout < 0 ? untilRoom : std::min(timeout, untilRoom);
    }
    if (poll(sources.data(), sources.size(), timeout) < 0) continue;
    if (sources[0].revents != 0) {
      if (const int number = ReadSignal(m_Signals); number == SIGTERM || number == SIGINT) break;
      Reap(/*wait=*/false);
      continue;
    }
    ReadNotices();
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
    if (sources[i].revents != 0 && Conclude(connection) != Step::Waiting) continue;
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
  // What the processes have told so far counts: a client that has begun its login is not closed for one that has not.
  ReadNotices();
  std::vector<std::map<pid_t, Child>::iterator> waiting;
  for (auto child = m_Children.begin(); child != m_Children.end(); ++child) {
    const Child& state = child->second;
    if (!state.isLeaving && !state.hasLoggedIn && !state.isIdle && !state.givingWaySince) waiting.push_back(child);
  }
  if (waiting.size() >= kMaxWaiting) {
    // The oldest of those that have sent nothing past the handshake, while there are any. Its process stays, to serve
    // the next connection: ending it would cost a new one a fork, and the pages that a new process touches.
    const auto oldest = std::ranges::min(
        waiting, {}, [](auto child) { return std::pair(child->second.hasSpoken, child->second.number); });
    kill(oldest->first, kGiveWaySignal);
    oldest->second.givingWaySince = Clock::Seconds();
  }
}

std::optional<double> Listener::SecondsUntilRoom() const {
  const double now = Clock::Seconds();
  std::optional<double> soonest;
  for (const auto& [process, child] : m_Children) {
    if (!child.givingWaySince) continue;
    const double left = *child.givingWaySince + kGiveWaySeconds - now;
    if (left > 0) soonest = std::min(soonest.value_or(left), left);
  }
  return soonest;
}

void Listener::AcceptAll() {
  // So many at most, and then the connections held are looked at again, so that a flood cannot hide one that speaks.
  for (size_t i = 0; i < kMaxSilent; ++i) {
    Descriptor socket(accept(m_Socket, nullptr, nullptr));
    if (socket < 0) return;
    if (m_Handshaking.size() >= kMaxSilent) MakeRoomForHandshake();
    m_Handshaking.emplace_back(std::move(socket), m_Settings);
  }
}

void Listener::MakeRoomForHandshake() {
  // From the oldest on, each is read before it is judged: one whose handshake is over meanwhile goes on, and one that
  // has left or sent something wrong makes the room. The first that has not been sent the server's time is closed, so
  // that a flood, silent or sending pieces of proofs, cannot close an honest client while it answers that time, and a
  // new client still has as long as before to send its proof. Only when every one held has been sent it does the
  // oldest go.
  for (auto connection = m_Handshaking.begin(); connection != m_Handshaking.end(); ++connection) {
    if (connection->isAnswered) continue;
    if (Conclude(*connection) == Step::Waiting && connection->isAnswered) continue;
    m_Handshaking.erase(connection);
    return;
  }
  Handshake& oldest = m_Handshaking.front();
  if (std::string failure; Advance(oldest, failure) == Step::Over) HandOn(oldest);
  m_Handshaking.pop_front();
}

Listener::Step Listener::Conclude(Handshake& connection) {
  std::string failure;
  const Step step = Advance(connection, failure);
  if (step == Step::Over) HandOn(connection);
  if (step == Step::Failed) {
    m_Failure = std::move(failure);
    ++m_Failed;
  }
  return step;
}

void Listener::HandOn(Handshake& connection) {
  m_Handshaken.push_back({std::move(connection.socket), connection.connected, connection.stream->SentTime()});
}

Listener::Handshake::Handshake(Descriptor accepted, const Settings& settings)
    : socket(std::move(accepted)),
      connected(Clock::Seconds()),
      stream(std::make_unique<ServerStream>(settings.proofText, &Clock::WallMilliseconds)) {}

Listener::Step Listener::Advance(Handshake& connection, std::string& failure) {
  // All that has arrived, a frame's part at a time and never beyond the handshake's last frame: what follows it is the
  // process's to read.
  while (!connection.stream->IsVerified()) {
    std::array<char, ServerStream::kMaxHandshakeLength> bytes;
    const size_t wanted = std::min(bytes.size(), connection.stream->HandshakeBytesWanted());
    const ssize_t count = recv(connection.socket, bytes.data(), wanted, MSG_DONTWAIT);
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return Step::Waiting;
    if (count <= 0) return Step::Left;
    connection.hasSpoken = true;
    try {
      connection.stream->Receive({bytes.data(), static_cast<size_t>(count)});
    } catch (const FrameError& error) {
      failure = error.what();
      return Step::Failed;
    }
    // The server's time is the only thing written, on a socket that has written nothing: it always fits.
    const std::string output = connection.stream->TakeOutput();
    if (output.empty()) continue;
    if (send(connection.socket, output.data(), output.size(), MSG_NOSIGNAL | MSG_DONTWAIT) !=
        static_cast<ssize_t>(output.size())) {
      return Step::Left;
    }
    connection.isAnswered = true;
  }
  return Step::Over;
}

namespace {

/// What goes with a connection's socket to the process that takes it over.
struct Offer {
  double connected = 0;
  int64_t sentTime = 0;
};

}  // namespace

bool Listener::Send(const Child& child, const Handshaken& connection) {
  Offer offer{connection.connected, connection.sentTime};
  iovec part{&offer, sizeof offer};
  alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int))> control{};
  msghdr message{.msg_iov = &part, .msg_iovlen = 1, .msg_control = control.data(), .msg_controllen = control.size()};
  cmsghdr& socket = *CMSG_FIRSTHDR(&message);
  socket.cmsg_level = SOL_SOCKET;
  socket.cmsg_type = SCM_RIGHTS;
  socket.cmsg_len = CMSG_LEN(sizeof(int));
  const int number = connection.socket;
  std::memcpy(CMSG_DATA(&socket), &number, sizeof number);
  return sendmsg(child.channel, &message, MSG_NOSIGNAL | MSG_DONTWAIT) == sizeof offer;
}

std::optional<int> Listener::Hand(Handshaken connection) {
  while (!m_Idle.empty()) {
    const pid_t idle = m_Idle.back();
    m_Idle.pop_back();
    Child& child = m_Children.at(idle);
    if (!Send(child, connection)) {
      kill(idle, SIGTERM);  // it cannot be told, so it ends and makes way
      child.isLeaving = true;
      continue;
    }
    // This copy stays open until the process has taken the socket, as one that is killed meanwhile would take the
    // connection with it.
    child = {.channel = std::move(child.channel),
             .number = ++m_Accepted,
             .hasServedALogin = child.hasServedALogin,
             .handed = std::move(connection)};
    return std::nullopt;
  }
  std::array<int, 2> ends{};
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends.data()) < 0) {
    Log::Warning("island-server closes a connection: {0}", std::strerror(errno));
    return std::nullopt;
  }
  Descriptor mine(ends[0]), theirs(ends[1]);
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child == 0) {
    mine.Close();
    return Serve(std::move(connection), std::move(theirs), parent);
  }
  if (child < 0) {
    Log::Warning("island-server closes a connection: {0}", std::strerror(errno));
    return std::nullopt;
  }
  m_Children.emplace(child, Child{.channel = std::move(mine), .number = ++m_Accepted, .handed = std::move(connection)});
  return std::nullopt;
}

int Listener::Serve(Handshaken connection, Descriptor channel, pid_t parent) {
  m_Socket.Close();
  m_Logins.Close();
  // Else another's connection would stay open for as long as this one lasts.
  m_Handshaking.clear();
  m_Handshaken.clear();
  m_Children.clear();
  m_Idle.clear();
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) return 0;  // it died before that call
  // Opened in this process, after the fork, and kept for its connections one after the other; and so is the managers'
  // worker thread, which holds nothing of a role once they have stopped.
  std::optional<Database> accounts;
  WorkerThread::KeepBetweenRuns();
  for (std::optional<Handshaken> next = std::move(connection); next; next = AwaitConnection(channel)) {
    // Before a byte of it is read: until the listener has heard this, it hands the connection to another process if
    // this one ends. Unheard, the process must not serve it, as the connection could then be served twice.
    const Notice taken{.process = getpid(), .kind = Notice::Kind::Taken};
    if (write(m_LoginsForChildren, &taken, sizeof taken) != sizeof taken) return 0;
    Random::Shared().Seed(Random::NewSeed());
    if (!ServeConnection(m_Settings, std::move(*next), m_Signals, m_LoginsForChildren, m_LoggedIn, accounts)) return 0;
  }
  return 0;
}

std::optional<Handshaken> Listener::AwaitConnection(int channel) {
  RoleStore::MakeSpare(m_Settings.folder);
  // What the last role left in memory goes back to the system while the process waits, where it is more than the
  // few freed pages that every role touches again: handed back, each of those would cost the next login a page fault.
  if (!m_KeptBytes || ResidentBytes() > *m_KeptBytes + kFreedBytesKept) {
    Heap::GiveBackFreeMemory();
    m_KeptBytes = ResidentBytes();
  }
  // A yield that came too late for the last role must not be taken for one of the next, nor a request to give way
  // that came after the client had left.
  const auto isLate = [](int number) { return number == RoleLock::kYieldSignal || number == kGiveWaySignal; };
  for (pollfd signals{m_Signals, POLLIN}; poll(&signals, 1, 0) > 0;) {
    if (!isLate(ReadSignal(m_Signals))) return std::nullopt;
  }
  const Notice idle{.process = getpid(), .kind = Notice::Kind::Idle};
  if (write(m_LoginsForChildren, &idle, sizeof idle) != sizeof idle) return std::nullopt;
  while (true) {
    std::array<pollfd, 2> sources{{{m_Signals, POLLIN}, {channel, POLLIN}}};
    if (poll(sources.data(), sources.size(), -1) < 0) continue;
    if (sources[0].revents != 0) {
      if (!isLate(ReadSignal(m_Signals))) return std::nullopt;
      continue;
    }
    Offer offer;
    iovec part{&offer, sizeof offer};
    alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int))> control{};
    msghdr message{.msg_iov = &part, .msg_iovlen = 1, .msg_control = control.data(), .msg_controllen = control.size()};
    if (recvmsg(channel, &message, MSG_CMSG_CLOEXEC) != sizeof offer) return std::nullopt;  // the listener has gone
    const cmsghdr* socket = CMSG_FIRSTHDR(&message);
    if (socket == nullptr || socket->cmsg_type != SCM_RIGHTS) return std::nullopt;
    int number = -1;
    std::memcpy(&number, CMSG_DATA(socket), sizeof number);
    return Handshaken{Descriptor(number), offer.connected, offer.sentTime};
  }
}

void Listener::ReadNotices() {
  Notice notice;
  // A write of a few bytes to a pipe is never split.
  while (read(m_Logins, &notice, sizeof notice) == sizeof notice) {
    const auto found = m_Children.find(notice.process);
    if (found == m_Children.end()) continue;
    Child& child = found->second;
    if (notice.kind == Notice::Kind::LoggedIn) {
      // One that was asked to give way too late stays with its role.
      child.hasLoggedIn = child.hasServedALogin = true;
      child.givingWaySince.reset();
    } else if (notice.kind == Notice::Kind::Spoken) {
      child.hasSpoken = true;
    } else if (notice.kind == Notice::Kind::Taken) {
      child.handed.reset();
    } else {
      Idle(notice.process, child);
    }
  }
}

void Listener::Idle(pid_t process, Child& child) {
  child.givingWaySince.reset();
  // One that has served a login serves the next one faster than a process that has only ever held connections that
  // never logged in: it goes last in, where the next connection is taken from, and a full pool ends one of the others
  // to make room for it.
  if (!child.isLeaving && m_Idle.size() >= m_Settings.idleProcesses && child.hasServedALogin) {
    Child& first = m_Children.at(m_Idle.front());
    if (!first.hasServedALogin) {
      kill(m_Idle.front(), SIGTERM);
      first.isIdle = false, first.isLeaving = true;
      m_Idle.erase(m_Idle.begin());
    }
  }
  if (child.isLeaving || m_Idle.size() >= m_Settings.idleProcesses) {
    kill(process, SIGTERM);
    child.isLeaving = true;
    return;
  }
  child.isIdle = true;
  m_Idle.insert(child.hasServedALogin ? m_Idle.end() : m_Idle.begin(), process);
}

void Listener::Reap(bool wait) {
  std::vector<std::pair<pid_t, int>> ended;
  int code = 0;
  for (pid_t child; (child = waitpid(-1, &code, wait ? 0 : WNOHANG)) > 0;) ended.emplace_back(child, code);
  // Read once they have ended, what they told counts in full: a connection that one took before it ended was its own.
  if (!ended.empty()) ReadNotices();
  for (const auto& [child, status] : ended) {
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
  if (const auto found = m_Children.find(process); found != m_Children.end() && found->second.handed) {
    Handshaken lost = std::move(*found->second.handed);
    if (++lost.lostBy < kMostLosses) {
      m_Handshaken.push_front(std::move(lost));
    } else {
      Log::Warning("island-server closes a connection: {0} processes have ended before they could take it",
                   lost.lostBy);
    }
  }
  m_Children.erase(process);
  std::erase(m_Idle, process);
  // Also when it crashed, before it could leave its place.
  m_LoggedIn.Forget(process);
}

}  // namespace server
