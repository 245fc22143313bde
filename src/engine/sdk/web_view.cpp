#include "engine/sdk/web_view.h"

#include "engine/frame/frame.h"
#include "engine/sdk/html_text.h"

namespace engine {

DESCRIBE(WebView, "Engine")
    .Field(FIELD(horizontalScrollBar))
    .Field(FIELD(verticalScrollBar))
    .Field(FIELD(backgroundColor));

void WebView::Load(std::string url) {
  CancelLoad();
  m_Url = std::move(url);
  Frame::Post({this, [this, number = m_LoadNumber] {
                 if (number == m_LoadNumber) BeginLoad();
               }});
}

void WebView::CancelLoad() {
  ++m_LoadNumber;
  if (m_Request) m_Request->Cancel();
  m_Request = nullptr;
}

void WebView::BeginLoad() {
  m_Request = WebRequest::Get(m_Url);
  m_Request->Then({this, [this, number = m_LoadNumber] {
                     if (number == m_LoadNumber) EndLoad(std::exchange(m_Request, nullptr)->Response());
                   }});
  OnPageStarted.Raise(std::string(m_Url));
}

void WebView::EndLoad(const HttpResponse& response) {
  if (!response.Succeeded()) return OnPageError.Raise(response.status, response.Failure());
  m_PageText = HtmlToText(response.body);
  OnPageFinished.Raise(response.status, std::string(m_Url));
}

}  // namespace engine
