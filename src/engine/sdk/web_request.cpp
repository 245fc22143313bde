/*
 * Runs each request's fetch on its own thread and brings the result back to the main thread. Send
 * puts the request in a shared list, which keeps it alive while its thread uses its members;
 * DeliverAnswers later takes out the arrived ones, joins their threads and completes or fails
 * them.
 */
#include "engine/sdk/web_request.h"

#include "engine/frame/application.h"
#include "engine/frame/frame.h"
#include "engine/frame/waiting.h"

namespace engine {

/// Holds every request until its thread is joined. Main thread.
class RequestsInFlight {
 public:
  static RequestsInFlight& Get() {
    static RequestsInFlight requests;
    return requests;
  }

  ~RequestsInFlight() { Abandon(); }

  void Add(Ref<WebRequest> request) { m_Requests.push_back(std::move(request)); }

  void DeliverAnswers() {
    std::vector<Ref<WebRequest>> arrived;
    // Arrived requests leave the list before any of them ends, since a completion handler may send
    // another request and so change m_Requests.
    std::erase_if(m_Requests, [&](const Ref<WebRequest>& request) {
      return request->m_Arrived && (arrived.push_back(request), true);
    });
    for (const Ref<WebRequest>& request : arrived) request->m_Thread.join();
    for (const Ref<WebRequest>& request : arrived) {
      request->m_Response.Succeeded() ? request->Complete() : request->Fail(request->m_Response.Failure());
    }
  }

 private:
  RequestsInFlight() {
    Frame::On(Phase::Loading, &WebRequest::DeliverAnswers);
    Application::OnShutdown.Add([this] { Abandon(); });
    Waiting::OnList.Add([this](std::vector<std::string>& tags) {
      for (const Ref<WebRequest>& request : m_Requests) tags.push_back("request " + request->m_Request.url);
    });
  }

  // Cancels them all before the first join, so that they wind down together. The joins must
  // precede the clear: destroying a joinable std::thread terminates the program.
  void Abandon() {
    for (const Ref<WebRequest>& request : m_Requests) request->Cancel();
    for (const Ref<WebRequest>& request : m_Requests) request->m_Thread.join();
    m_Requests.clear();
  }

  std::vector<Ref<WebRequest>> m_Requests;
};

WebRequest::WebRequest(HttpRequest request)
    : m_Request(std::move(request)), m_Thread([this] {
        m_Response = Fetch(m_Request, &m_Transfer);
        // Set last, because the main thread reads m_Response once it sees this flag.
        m_Arrived = true;
      }) {}

Ref<WebRequest> WebRequest::Send(HttpRequest request) {
  auto sent = Ref<WebRequest>::Adopt(new WebRequest(std::move(request)));
  RequestsInFlight::Get().Add(sent);
  return sent;
}

void WebRequest::DeliverAnswers() { RequestsInFlight::Get().DeliverAnswers(); }

const HttpResponse& WebRequest::Response() const {
  if (!IsDone()) ThrowAbsent("the answer to " + m_Request.url);
  return m_Response;
}

}  // namespace engine
