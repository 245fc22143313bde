// What the connection tells of a failed reply or a closed connection.
#pragma once

#include <cstdint>
#include "rules/common.h"

namespace rules {
namespace event_info {

struct NetworkErrorEventReport {
  enum class EventType : int32_t { Timeout = 1, Fail, Disconnect, ParseFail, SendFail, ReceiveFail, Exception };
  enum class Action : int32_t { Login = 1, Game };
  EventType eventType{};
  Action action{};
  /// The command or the flow that failed; 0 for a close.
  int64_t type = 0;
};

}  // namespace event_info

/// A failed reply or a closed connection, in the terms of the analytics event "network_error".
using NetworkFault = event_info::NetworkErrorEventReport;

}  // namespace rules
