/*
 * Answers HTTP posts of a gift code with a JSON verdict, from one thread that polls its sockets.
 * Serve accepts clients and keeps them in the order of their connects; Read gathers each one's
 * bytes and passes all of them so far to Respond, which asks ContentLength whether the request is
 * whole and Judge for the verdict. Since Respond and Judge hold no state, a request that comes in
 * pieces is simply looked at again from its start.
 */
#include "server/wire/redemption.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <deque>
#include <nlohmann/json.hpp>

#include "base/system/clock.h"
#include "base/text/text.h"
#include "rules/table/social.schema.h"
#include "server/wire/connection.h"
#include "server/wire/listener.h"

namespace server {
namespace {

std::string Answer(int status, const std::string& body) {
  const char* reason = status == 200 ? "OK" : status == 404 ? "Not Found" : "Bad Request";
  return Format(
      "HTTP/1.1 {0} {1}\r\nContent-Type: application/json\r\nContent-Length: {2}\r\nConnection: close\r\n\r\n{3}",
      status, reason, body.size(), body);
}

std::string MessageBody(std::string_view text) { return nlohmann::json{{"message", text}}.dump(); }

/// The value of the head's Content-Length, 0 without one; nothing when it is no length.
std::optional<size_t> ContentLength(std::string_view head) {
  // Starts at the first line break, so the request line is skipped. In "POST /x
  // HTTP/1.1\r\nContent-Length: 12" the break is at 16, the line read starts at 18, and the result
  // is 12. The first matching header decides.
  for (size_t start = head.find("\r\n"); start != std::string_view::npos;) {
    start += 2;
    const size_t end = head.find("\r\n", start);
    const std::string_view line = head.substr(start, end == std::string_view::npos ? end : end - start);
    // Set before any `continue`, or the loop would read the same line again. The last header has
    // no break after it, so npos ends the loop.
    start = end;
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string name(Trim(line.substr(0, colon)));
    std::ranges::transform(name, name.begin(), [](unsigned char c) { return std::tolower(c); });
    if (name != "content-length") continue;
    const std::optional<int32_t> length = ParseInt32(Trim(line.substr(colon + 1)));
    if (!length || *length < 0) return std::nullopt;
    return static_cast<size_t>(*length);
  }
  return 0;
}

/// One that is served, from its connect.
struct Client {
  Descriptor socket;
  /// In Clock's seconds.
  double deadline = 0;
  // Everything since the connect, as Respond needs the request from its first byte.
  std::string received;
};

/// Reads what has come. True once the client is done with: answered, gone, or past any answer.
bool Read(Client& client) {
  char buffer[4096];
  while (true) {
    const ssize_t got = recv(client.socket, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got == 0) return true;
    // EAGAIN means that all has been read for now, so the client stays until its next bytes or its
    // deadline.
    if (got < 0) return errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
    client.received.append(buffer, static_cast<size_t>(got));
    if (const std::optional<std::string> answer = RedemptionService::Respond(client.received)) {
      // A few hundred bytes, which a fresh socket's buffer always takes whole.
      send(client.socket, answer->data(), answer->size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      return true;
    }
  }
}

}  // namespace

// m_Socket is declared before m_Port, so it already listens when its port is read; that is how
// port 0 turns into the real one.
RedemptionService::RedemptionService(int port) : m_Socket(ListenOn("127.0.0.1", port)), m_Port(PortOf(m_Socket)) {}

std::string RedemptionService::BodyFor(const std::string& code, Uid roleId) {
  return nlohmann::json{{"code", code}, {"role_id", roleId}}.dump();
}

std::pair<int, std::string> RedemptionService::Judge(std::string_view body) {
  const nlohmann::json request = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  // A body that does not parse comes back as a discarded value, which is no object. `contains` has
  // to come before the lookup, since a const object may not be indexed by a missing key.
  if (!request.is_object() || !request.contains("code") || !request["code"].is_string())
    return {400, MessageBody("The request names no code")};
  const std::string code = request["code"].get<std::string>();
  for (const GiftCodeTable& row : GiftCodeTable::Get()) {
    if (row.code == code) return {200, nlohmann::json{{"code", code}}.dump()};
  }
  return {400, MessageBody("This gift code is not valid")};
}

std::optional<std::string> RedemptionService::Respond(std::string_view received) {
  const size_t headEnd = received.find("\r\n\r\n");
  if (headEnd == std::string_view::npos) {
    if (received.size() > kMaxRequestBytes) return "";
    return std::nullopt;
  }
  const std::string_view head = received.substr(0, headEnd);
  const std::optional<size_t> length = ContentLength(head);
  // The limit covers head, separator and body together. A head of 100 bytes with a length of 20 is
  // whole at 124 bytes.
  if (!length || headEnd + 4 + *length > kMaxRequestBytes) return "";
  if (received.size() < headEnd + 4 + *length) return std::nullopt;
  // The space after the path keeps longer paths and query strings from matching.
  if (!head.starts_with(Format("POST {0} ", kPath))) return Answer(404, MessageBody("No such service"));
  const auto [status, body] = Judge(received.substr(headEnd + 4, *length));
  return Answer(status, body);
}

void RedemptionService::Serve(int signals) {
  std::deque<Client> clients;
  std::vector<pollfd> sources;
  while (true) {
    sources.assign({{signals, POLLIN}, {m_Socket, POLLIN}});
    for (const Client& client : clients) sources.push_back({client.socket, POLLIN});
    // The oldest is always the first to be due.
    const double left = clients.empty() ? 60 : clients.front().deadline - Clock::Seconds();
    // The cast rounds down, so the added millisecond keeps poll from waking just before a deadline
    // and spinning: 0.4 ms left gives 1, not 0.
    if (poll(sources.data(), sources.size(), static_cast<int>(std::clamp(left, 0.0, 60.0) * 1000) + 1) < 0) continue;
    if (sources[0].revents != 0) {
      if (const int number = ReadSignal(signals); number == SIGTERM || number == SIGINT) return;
    }

    const double now = Clock::Seconds();
    std::deque<Client> kept;
    for (size_t i = 0; i < clients.size(); ++i) {
      Client& client = clients[i];
      // Entry 2 + i belongs to client i because `clients` does not change between the poll and
      // this sweep; new ones join only afterwards. Reading comes before the deadline check, so a
      // request that is whole by now is still answered.
      if (sources[2 + i].revents != 0 && Read(client)) continue;
      if (now < client.deadline) kept.push_back(std::move(client));
    }
    clients = std::move(kept);

    if (sources[1].revents == 0) continue;
    // So many at most, and then those held are looked at again.
    for (size_t i = 0; i < kMaxConnections; ++i) {
      Descriptor socket(accept4(m_Socket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
      if (socket < 0) break;
      // Every client gets the same time, so the front is both the oldest and the next due.
      if (clients.size() >= kMaxConnections) clients.pop_front();
      clients.push_back({std::move(socket), Clock::Seconds() + kReadSeconds});
    }
  }
}

}  // namespace server
