#include "support/engine/http_server.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "base/text/text.h"

namespace engine {

HttpServer::HttpServer(Handler handler, int port)
    : m_Handler(std::move(handler)), m_Listener(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  sockaddr_in address{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
  const int reuse = 1;
  setsockopt(m_Listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  socklen_t size = sizeof address;
  auto* generic = reinterpret_cast<sockaddr*>(&address);
  // With port 0 the kernel picks a free one, and getsockname writes it back into `address` for
  // m_Port.
  if (bind(m_Listener, generic, size) != 0 || listen(m_Listener, SOMAXCONN) != 0 ||
      getsockname(m_Listener, generic, &size) != 0) {
    throw Error("Cannot listen on loopback");
  }
  m_Port = ntohs(address.sin_port);
  m_Thread = std::thread([this] {
    for (int connection; (connection = accept(m_Listener, nullptr, nullptr)) >= 0; close(connection)) {
      // A handler that throws fails its test, rather than ending the program and every test that it runs.
      try {
        Serve(connection);
      } catch (const std::exception& error) {
        ADD_FAILURE() << "The web server's handler threw: " << error.what();
        const std::string reply = Reply(500, error.what());
        send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
      }
    }
  });
}

HttpServer::~HttpServer() {
  // On Linux this makes the blocked accept fail, which ends the loop. The descriptor is closed
  // only after the join, while nothing else uses it.
  shutdown(m_Listener, SHUT_RDWR);
  m_Thread.join();
  close(m_Listener);
}

std::string HttpServer::Url(std::string_view path) const { return Format("http://127.0.0.1:{0}{1}", m_Port, path); }

// The CR LF after the headers makes the blank line before the body, so `headers` must not bring
// its own.
std::string HttpServer::Reply(int status, std::string_view body, std::string_view headers) {
  return Format("HTTP/1.1 {0} -\r\nConnection: close\r\nContent-Length: {1}\r\n{2}\r\n{3}", status, body.size(),
                headers, body);
}

void HttpServer::Serve(int connection) const {
  std::string received;
  const auto receive = [&] {
    char chunk[4096];
    const ssize_t count = recv(connection, chunk, sizeof chunk, 0);
    if (count > 0) received.append(chunk, count);
    return count > 0;
  };
  constexpr std::string_view kBlankLine = "\r\n\r\n";
  // TCP may split the head anywhere, so this reads on until the blank line. A client that leaves
  // early gets no reply.
  while (!Contains(received, kBlankLine)) {
    if (!receive()) return;
  }

  Request request{.head = received.substr(0, received.find(kBlankLine))};
  size_t length = 0;
  for (const std::string& line : SplitLines(request.head)) {
    const auto [name, value] = SplitOnce(line, ':');
    if (EqualsIgnoringCase(name, "Content-Length")) length = ParseUInt32(value).value_or(0);
  }
  // What remains is the start of the body, which may have arrived along with the head.
  received.erase(0, request.head.size() + kBlankLine.size());
  while (received.size() < length) {
    if (!receive()) return;
  }

  // "GET /a HTTP/1.1" gives the method "GET" and the path "/a"; the later words are ignored.
  const std::vector<std::string> words = Split(request.head, ' ');
  request.method = At(words, 0);
  request.path = At(words, 1);
  request.body = received;
  const std::string reply = m_Handler(request);
  send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
}

}  // namespace engine
