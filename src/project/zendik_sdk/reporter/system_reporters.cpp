/*
 * Reports map clicks, button clicks, loading steps and connection trouble, passing enumerations on
 * as numbers except for the button type, which goes out as a name.
 */
#include "project/zendik_sdk/reporter/system_reporters.h"

namespace project {
namespace {

// In the order of ButtonType; a new button type needs its name at the same place.
constexpr std::array kButtonTypeNames{"按钮", "邮件", "链接"};

}  // namespace

void MapFormClickEventReport::ReportEvent(const EventInfo& info) { Send("map_click", {{"page_id", info.eventType}}); }

void ButtonClickEventReporter::ReportEvent(const EventInfo& info) {
  // ButtonType starts at 1 and the array at 0, so Letter, which is 2, takes the name at index 1.
  Send("button_click", {{"button_type", std::string(At(kButtonTypeNames, static_cast<int32_t>(info.type) - 1))},
                        {"button_id", info.buttonId},
                        {"trace_id", info.traceId}});
}

void LoadingEventReporter::ReportEvent(const EventInfo& info) { Send("loading", {{"stepId", info.type}}); }

void NetworkErrorEventReport::ReportEvent(const EventInfo& info) {
  Send("network_error", {{"error_type", info.eventType}, {"scene", info.action}, {"request_type", info.type}});
}

void NetworkReconnectEventReport::ReportEvent(const EventInfo& info) {
  Send("network_reconnect", {{"result", info.eventType}, {"delay_sec", info.time}, {"attempt_count", info.count}});
}

}  // namespace project
