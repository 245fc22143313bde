#pragma once

#include <thread>

#include "engine/common.h"

namespace engine {

/// A web server on a free loopback port, which answers one request at a time on its own thread.
class HttpServer {
 public:
  struct Request {
    std::string method;
    std::string path;
    /// The lines before the body.
    std::string head;
    std::string body;
  };
  /// Gives the bytes to send: usually a Reply.
  using Handler = std::function<std::string(const Request&)>;

  /// On `port`, or on a free one; throws if it is taken.
  explicit HttpServer(Handler handler, int port = 0);
  ~HttpServer();

  std::string Url(std::string_view path = "/") const;
  /// Each of `headers` ends with CR LF.
  static std::string Reply(int status, std::string_view body, std::string_view headers = {});

 private:
  void Serve(int connection) const;

  Handler m_Handler;
  int m_Listener;
  int m_Port = 0;
  std::thread m_Thread;
};

}  // namespace engine
