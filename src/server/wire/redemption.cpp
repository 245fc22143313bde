#include "server/wire/redemption.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <nlohmann/json.hpp>

#include "base/system/clock.h"
#include "base/text/text.h"
#include "rules/table/social.schema.h"
#include "server/wire/listener.h"

namespace server {
namespace {

/// The head and the body of a request, or nothing when it is not whole by the deadline.
std::optional<std::pair<std::string, std::string>> ReadRequest(int connection) {
  // For the whole request: else a client that sends a byte now and then would hold the listener, and every login.
  const double deadline = Clock::Seconds() + RedemptionService::kReadMilliseconds / 1000.0;
  std::string data;
  char buffer[4096];
  while (true) {
    const size_t end = data.find("\r\n\r\n");
    if (end != std::string::npos) {
      std::string head = data.substr(0, end);
      size_t length = 0;
      std::string lower = head;
      std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return std::tolower(c); });
      if (const size_t at = lower.find("content-length:"); at != std::string::npos) {
        length = ParseInt32(Trim(std::string_view(head).substr(at + 15, head.find("\r\n", at) - at - 15))).value_or(0);
      }
      if (data.size() >= end + 4 + length) return std::pair(std::move(head), data.substr(end + 4, length));
    }
    if (data.size() > 64 * 1024) return std::nullopt;
    const int left = static_cast<int>((deadline - Clock::Seconds()) * 1000);
    pollfd ready{connection, POLLIN, 0};
    if (left <= 0 || poll(&ready, 1, left) <= 0) return std::nullopt;
    const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
    if (got <= 0) return std::nullopt;
    data.append(buffer, static_cast<size_t>(got));
  }
}

std::string Answer(int status, const std::string& body) {
  const char* reason = status == 200 ? "OK" : status == 404 ? "Not Found" : "Bad Request";
  return Format(
      "HTTP/1.1 {0} {1}\r\nContent-Type: application/json\r\nContent-Length: {2}\r\nConnection: close\r\n\r\n{3}",
      status, reason, body.size(), body);
}

std::string MessageBody(std::string_view text) { return nlohmann::json{{"message", text}}.dump(); }

}  // namespace

RedemptionService::RedemptionService(int port) : m_Socket(ListenOn("127.0.0.1", port)) {}

int RedemptionService::Port() const { return PortOf(m_Socket); }

std::string RedemptionService::BodyFor(const std::string& code, Uid roleId) {
  return nlohmann::json{{"code", code}, {"role_id", roleId}}.dump();
}

std::pair<int, std::string> RedemptionService::Judge(std::string_view body) {
  const nlohmann::json request = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (!request.is_object() || !request.contains("code") || !request["code"].is_string())
    return {400, MessageBody("The request names no code")};
  const std::string code = request["code"].get<std::string>();
  for (const GiftCodeTable& row : GiftCodeTable::Get()) {
    if (row.code == code) return {200, nlohmann::json{{"code", code}}.dump()};
  }
  return {400, MessageBody("This gift code is not valid")};
}

void RedemptionService::AnswerOne() const {
  const Descriptor connection(accept(m_Socket, nullptr, nullptr));
  if (connection < 0) return;
  const auto request = ReadRequest(connection);
  if (!request) return;
  const std::string_view head = request->first;
  const bool known = head.starts_with(Format("POST {0} ", kPath));
  const auto [status, body] = known ? Judge(request->second) : std::pair(404, MessageBody("No such service"));
  const std::string answer = Answer(status, body);
  send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
}

}  // namespace server
