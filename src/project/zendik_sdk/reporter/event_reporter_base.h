// Each analytics event has a reporter: its record `EventInfo`, and a static `ReportEvent` that names the event and its
// properties. Reporters keep nothing between reports. See docs/analytics.md.
#pragma once

#include "engine/sdk/event_properties.h"
#include "project/common.h"

namespace project {

class EventReporterBase {
 protected:
  struct Property {
    /// One without a value is left out of the event.
    Property(const char* name, std::optional<PropertyValue> value) : name(name), value(std::move(value)) {}
    /// Enumerations and booleans go out as their numbers.
    template <class Number>
      requires std::is_integral_v<Number> || std::is_enum_v<Number>
    Property(const char* name, Number number) : name(name), value(static_cast<int64_t>(number)) {}

    const char* name;
    std::optional<PropertyValue> value;
  };

  /// To the store's event log, then to the analytics service; or to neither, while the store's SDK is not up. Any
  /// thread.
  static void Send(const std::string& eventName, std::initializer_list<Property> properties);
};

}  // namespace project
