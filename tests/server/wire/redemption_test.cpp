// Gift codes: the game server hands out a body, and the loopback service redeems the codes of its table.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "rules/protobuf/net_resource.pb.h"
#include "server/wire/redemption.h"
#include "support/server/local_server.h"
#include "support/server/wire_client.h"

namespace server {
namespace {

using namespace small_game;

/// The status and the body of a POST to the loopback port.
std::pair<int, std::string> Post(int port, std::string_view path, std::string_view body) {
  const int connection = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(static_cast<uint16_t>(port))};
  inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
  EXPECT_EQ(connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const std::string request = Format(
      "POST {0} HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
      "Content-Length: {1}\r\n\r\n{2}",
      path, body.size(), body);
  send(connection, request.data(), request.size(), MSG_NOSIGNAL);
  std::string answer;
  char buffer[4096];
  for (ssize_t got; (got = recv(connection, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, got);
  close(connection);
  const size_t bodyAt = answer.find("\r\n\r\n");
  if (answer.size() < 12 || bodyAt == std::string::npos) return {0, answer};
  return {std::stoi(answer.substr(9, 3)), answer.substr(bodyAt + 4)};
}

TEST(GiftCodes, TheServiceRedeemsTheCodesOfItsTable) {
  LocalServer server(SmallGame() + R"(
table GiftCodeTable
  1  code="SPRING"
)",
                     {"--redemption-port", "0"});
  constexpr std::string_view kGreeting = "Redeeming gift codes on 127.0.0.1:";
  server.Process().AwaitOutput(kGreeting);
  const std::string output = server.Process().Output();
  const int port = std::stoi(output.substr(output.find(kGreeting) + kGreeting.size()));

  WireClient client(server.Port());
  client.LogIn("gifted");
  const auto body = [&](const std::string& code) {
    pb::net_gift_code_get request;
    request.set_code(code);
    return client.Ask(Cmd::GiftGet, request).parameter();
  };
  const std::string spring = body("SPRING");
  EXPECT_THAT(spring, testing::HasSubstr(R"("code":"SPRING")"));

  const std::string kPath = "/api/v1.0/cdk/game/submit-check";
  EXPECT_EQ(Post(port, kPath, spring).first, 200);
  const auto [status, message] = Post(port, kPath, body("WINTER"));
  EXPECT_EQ(status, 400);
  EXPECT_THAT(message, testing::HasSubstr(R"("message":)"));
  EXPECT_EQ(Post(port, kPath, "not json").first, 400);
  EXPECT_EQ(Post(port, "/elsewhere", spring).first, 404);
}

// A length that is no length, or more than a request may hold, has no answer: the request is dropped whole.
TEST(GiftCodes, ARequestWhoseLengthIsNoneIsDropped) {
  const std::string body = R"({"code": "SPRING"})";
  const auto request = [&](std::string_view length) {
    return Format("POST {0} HTTP/1.1\r\nContent-Length: {1}\r\n\r\n{2}", RedemptionService::kPath, length, body);
  };
  for (const std::string_view length : {"-1", "-2147483648", "many", "4294967296", "65537"}) {
    EXPECT_EQ(RedemptionService::Respond(request(length)), "") << length;
  }
  // One whose body is still to come waits for it.
  EXPECT_EQ(RedemptionService::Respond(request(ToText(body.size() + 1))), std::nullopt);

  // The length is found among the other lines of the head, in any case.
  const std::string amid = Format("POST {0} HTTP/1.1\r\ncontent-LENGTH: {1}\r\nHost: 127.0.0.1\r\n\r\n{2}",
                                  RedemptionService::kPath, body.size(), body);
  EXPECT_THAT(RedemptionService::Respond(amid).value_or(""), testing::StartsWith("HTTP/1.1 "));
}

/// Whether the service has closed that connection, without waiting.
bool IsClosed(int connection) {
  char byte = 0;
  const ssize_t got = recv(connection, &byte, 1, MSG_DONTWAIT);
  return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

TEST(GiftCodes, ClientsThatSendNothingOrDripsHoldUpNoLoginAndNoOtherRequest) {
  LocalServer server(SmallGame() + "\ntable GiftCodeTable\n  1  code=\"SPRING\"\n", {"--redemption-port", "0"});
  std::vector<Descriptor> idle, dripping;
  for (int i = 0; i < 200; ++i) idle.push_back(ConnectToLoopback(server.RedemptionPort()));
  for (int i = 0; i < 50; ++i) dripping.push_back(ConnectToLoopback(server.RedemptionPort()));
  // A byte every half second each, within any time that a service could wait for the next, until the test ends.
  std::jthread drip([&](const std::stop_token& stop) {
    while (!stop.stop_requested()) {
      for (const Descriptor& connection : dripping) send(connection, "P", 1, MSG_NOSIGNAL);
      usleep(500'000);
    }
  });

  // Each is served at once, while the service still waits for the first of the others.
  WireClient(server.Port()).LogIn("ann");
  EXPECT_EQ(Post(server.RedemptionPort(), "/api/v1.0/cdk/game/submit-check", R"({"code": "SPRING"})").first, 200);
  EXPECT_FALSE(IsClosed(idle.front()));

  // Each has a second for its whole request.
  const auto allClosed = [&] { return std::ranges::all_of(idle, IsClosed) && std::ranges::all_of(dripping, IsClosed); };
  for (int wait = 0; wait < 100 && !allClosed(); ++wait) usleep(100'000);
  EXPECT_TRUE(allClosed());
}

TEST(GiftCodes, ALoneIdleClientIsClosedAtItsDeadline) {
  LocalServer server(SmallGame(), {"--redemption-port", "0"});
  const Descriptor idle = ConnectToLoopback(server.RedemptionPort());
  // Nothing else wakes the service: it must wake for the deadline itself, a second after the connect.
  for (int wait = 0; wait < 100 && !IsClosed(idle); ++wait) usleep(100'000);
  EXPECT_TRUE(IsClosed(idle));
}

TEST(GiftCodes, AConnectionBeyondTheMostClosesTheOldest) {
  LocalServer server(SmallGame() + "\ntable GiftCodeTable\n  1  code=\"SPRING\"\n", {"--redemption-port", "0"});
  std::vector<Descriptor> held;
  for (size_t i = 0; i < RedemptionService::kMaxConnections; ++i) {
    held.push_back(ConnectToLoopback(server.RedemptionPort()));
  }
  // Connections are taken in their order, so by the time this one is answered the service has held all the others.
  EXPECT_EQ(Post(server.RedemptionPort(), RedemptionService::kPath, R"({"code": "SPRING"})").first, 200);
  EXPECT_TRUE(IsClosed(held.front())) << "the oldest makes room, well before its second is over";
}

}  // namespace
}  // namespace server
