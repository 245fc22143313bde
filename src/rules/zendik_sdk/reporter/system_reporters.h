// Buttons, start-up and the connection.
#pragma once

#include "rules/common.h"
#include "rules/network/network_fault.h"
#include "rules/zendik_sdk/reporter/event_reporter_base.h"

namespace rules {
namespace event_info {

struct MapFormClickEventReport {
  enum class EventType : int32_t { Collect = 1, SeaArea, ZoomIn, ZoomOut, Island, Close };
  EventType eventType{};
};

struct ButtonClickEventReporter {
  enum class ButtonType : int32_t { Button = 1, Letter, Url };
  ButtonType type = ButtonType::Button;
  std::string buttonId;
  std::string traceId;
};

struct LoadingEventReporter {
  enum class LoadingType : int32_t { SdkInitialized = 1, ConfigLoaded, StartGame, GameLoaded };
  LoadingType type{};
};

struct NetworkReconnectEventReport {
  enum class EventType : int32_t { Success = 1, Fail };
  EventType eventType{};
  /// How long the attempt took, in milliseconds.
  int64_t time = 0;
  /// 0 for the first attempt.
  int64_t count = 0;
};

}  // namespace event_info

struct MapFormClickEventReport
    : SharedEventReporter<MapFormClickEventReport, event_info::MapFormClickEventReport, "map_click"> {
 private:
  void OnReport() override;
};

/// Each renderer that reports a click has its own.
struct ButtonClickEventReporter : EventReport<event_info::ButtonClickEventReporter, "button_click"> {
  using ButtonType = EventInfo::ButtonType;

 private:
  void OnReport() override;
};

/// A step of the way into the game is done. The table loader reports from its own thread, so one report waits for
/// another.
struct LoadingEventReporter : SharedEventReporter<LoadingEventReporter, event_info::LoadingEventReporter, "loading"> {
  using LoadingType = EventInfo::LoadingType;

  void ReportEvent(const EventInfo& info) {
    const std::scoped_lock lock(m_Reporting);
    EventReporterBase::ReportEvent(info);
  }

 private:
  void OnReport() override;

  std::mutex m_Reporting;
};

/// A failed reply or a closed connection; the network manager hands each one over.
struct NetworkErrorEventReport
    : SharedEventReporter<NetworkErrorEventReport, event_info::NetworkErrorEventReport, "network_error"> {
  using Action = EventInfo::Action;

 private:
  void OnReport() override;
};

struct NetworkReconnectEventReport
    : SharedEventReporter<NetworkReconnectEventReport, event_info::NetworkReconnectEventReport, "network_reconnect"> {
 private:
  void OnReport() override;
};

}  // namespace rules
