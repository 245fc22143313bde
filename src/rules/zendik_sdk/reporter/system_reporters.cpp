/*
 * Fills the analytics properties for map clicks, button clicks, loading steps and the connection,
 * and hooks the network manager up to its error report at load time.
 */
#include "rules/zendik_sdk/reporter/system_reporters.h"

#include "rules/network/network_manager.h"

namespace rules {
namespace {

// Indexed by ButtonType minus 1, so the order must follow the enum: Button (1) takes entry 0, Url
// (3) takes entry 2. A new button type needs its name here too.
constexpr std::array kButtonTypeNames{"按钮", "邮件", "链接"};

}  // namespace

DESCRIBE_ENUM(MapFormClickEventReport::EventType, "Project.ZendikSdk.Reporter.MapFormClickEventReport", Collect,
              SeaArea, ZoomIn, ZoomOut, Island, Close);

void MapFormClickEventReport::OnReport() { AddProperty("page_id", Event.eventType); }

void ButtonClickEventReporter::OnReport() {
  AddProperty("button_type", std::string(At(kButtonTypeNames, static_cast<int32_t>(Event.type) - 1)));
  AddProperty("button_id", Event.buttonId);
  AddProperty("trace_id", Event.traceId);
}

void LoadingEventReporter::OnReport() { AddProperty("stepId", Event.type); }

void NetworkErrorEventReport::OnReport() {
  AddProperty("error_type", Event.eventType);
  AddProperty("scene", Event.action);
  AddProperty("request_type", Event.type);
}

ON_LOAD(NetworkFaultsToAnalytics) {
  // The network manager calls out through this hook, so it needs no knowledge of the reporters.
  NetworkManager::ReportToAnalytics = [](const NetworkFault& fault) {
    NetworkErrorEventReport::Reporter.ReportEvent(fault);
  };
}

void NetworkReconnectEventReport::OnReport() {
  AddProperty("result", Event.eventType);
  AddProperty("delay_sec", Event.time);
  AddProperty("attempt_count", Event.count);
}

}  // namespace rules
