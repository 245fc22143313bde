// Buttons, start-up and the connection.
#pragma once

#include "project/zendik_sdk/reporter/event_reporter_base.h"

namespace project {

struct MapFormClickEventReport : EventReporterBase {
  enum class EventType : int32_t { Collect = 1, SeaArea, ZoomIn, ZoomOut, Island, Close };
  struct EventInfo {
    EventType eventType{};
  };
  static void ReportEvent(const EventInfo& info);
};

struct ButtonClickEventReporter : EventReporterBase {
  enum class ButtonType : int32_t { Button = 1, Letter, Url };
  struct EventInfo {
    ButtonType type = ButtonType::Button;
    std::string buttonId;
    std::string traceId;
  };
  static void ReportEvent(const EventInfo& info);
};

/// A step of the way into the game is done.
struct LoadingEventReporter : EventReporterBase {
  enum class LoadingType : int32_t { SdkInitialized = 1, ConfigLoaded, StartGame, GameLoaded };
  struct EventInfo {
    LoadingType type{};
  };
  static void ReportEvent(const EventInfo& info);
};

/// A failed reply or a closed connection.
struct NetworkErrorEventReport : EventReporterBase {
  enum class EventType : int32_t { Timeout = 1, Fail, Disconnect, ParseFail, SendFail, ReceiveFail, Exception };
  enum class Action : int32_t { Login = 1, Game };
  struct EventInfo {
    using EventType = NetworkErrorEventReport::EventType;
    using Action = NetworkErrorEventReport::Action;

    EventType eventType{};
    Action action{};
    /// The command or the flow that failed; 0 for a close.
    int64_t type = 0;
  };
  static void ReportEvent(const EventInfo& info);
};

struct NetworkReconnectEventReport : EventReporterBase {
  enum class EventType : int32_t { Success = 1, Fail };
  struct EventInfo {
    EventType eventType{};
    /// How long the attempt took, in milliseconds.
    int64_t time = 0;
    /// 0 for the first attempt.
    int64_t count = 0;
  };
  static void ReportEvent(const EventInfo& info);
};

}  // namespace project
