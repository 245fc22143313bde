#pragma once

#include <thread>

#include "engine/common.h"
#include "engine/frame/operation.h"
#include "engine/sdk/http.h"

namespace engine {

/// A request that runs on a thread of its own and ends on the main thread, in a later frame. It has failed unless the
/// answer's status is a success; the response is there either way.
///
///     auto request = WebRequest::Post(url, body, "application/json");
///     request->Then({this, [this, request] { Show(request->Response().body); }});
class WebRequest final : public Operation {
 public:
  static Ref<WebRequest> Send(HttpRequest request);
  static Ref<WebRequest> Get(std::string url) { return Send({.url = std::move(url)}); }
  static Ref<WebRequest> Post(std::string url, std::string body, std::string contentType) {
    return Send({.url = std::move(url), .body = std::move(body), .contentType = std::move(contentType)});
  }

  /// Ends the requests whose transfer is over. Every frame does it; start-up does it before there are frames.
  static void DeliverAnswers();

  /// Throws until it is done.
  const HttpResponse& Response() const;
  int64_t ReceivedBytes() const { return m_Transfer.receivedBytes; }
  /// Makes it fail soon, unless its answer has arrived.
  void Cancel() { m_Transfer.cancelled = true; }

 private:
  friend class RequestsInFlight;

  explicit WebRequest(HttpRequest request);

  const HttpRequest m_Request;
  HttpProgress m_Transfer;
  /// The thread's until it sets m_Arrived.
  HttpResponse m_Response;
  std::atomic<bool> m_Arrived = false;
  std::thread m_Thread;
};

}  // namespace engine
