// Each analytics event has a reporter: its record `EventInfo`, its name and the properties that it makes of the record.
// A reporter names its record and its event in its base, and says only how the one becomes properties. Most have one
// shared instance, `Reporter`. See docs/game/analytics.md.
#pragma once

#include "engine/sdk/event_properties.h"
#include "rules/common.h"

namespace rules {

/// What an event's record must be: a plain value with a default.
template <class T>
concept IEventInfo = std::is_class_v<T> && std::default_initializable<T> && std::copyable<T>;

template <class T = void>
class EventReporterBase;

/// A record's `EventType`, where it has one, named on its reporters too.
template <class T>
struct EventTypeOf {};
template <class T>
  requires requires { typename T::EventType; }
struct EventTypeOf<T> {
  using EventType = typename T::EventType;
};

/// The root of every reporter, whatever its record.
template <>
class EventReporterBase<void> {
 public:
  virtual ~EventReporterBase() = default;

 protected:
  /// To the store's event log, then to the analytics service; or to neither, while the store's SDK is not up.
  static void Send(const std::string& eventName, const EventProperties& table);
  static void LogDuplicate(const std::string& eventName, std::string_view propName, const Error& error);
};

/// A reporter over the record T. One instance makes one report at a time: its table and record are reused.
template <class T>
class EventReporterBase : public EventReporterBase<>, public EventTypeOf<T> {
  static_assert(IEventInfo<T>, "an event's record is a plain value with a default");

 public:
  using EventInfo = T;

  void ReportEvent(const T& info) {
    Event = info;
    ReportEvent();
  }

 protected:
  virtual std::string EventName() const = 0;
  /// Adds the event's properties, in their order.
  virtual void OnReport() = 0;

  void ReportEvent() {
    const std::string name = EventName();
    if (name.empty()) return Log::Error("上报属性名称不应为空！");
    _eventTable.Clear();
    OnReport();
    Send(name, _eventTable);
  }

  void AddProperty(std::string_view propName, const std::optional<std::string>& propValue) {
    AddPropertyInternal(propName, propValue);
  }
  void AddProperty(std::string_view propName, std::optional<bool> propValue) {
    AddPropertyInternal(propName, propValue);
  }
  void AddProperty(std::string_view propName, std::optional<int64_t> propValue) {
    AddPropertyInternal(propName, propValue);
  }
  void AddProperty(std::string_view propName, std::optional<float> propValue) {
    AddPropertyInternal(propName, propValue);
  }
  void AddProperty(std::string_view propName, const std::optional<std::vector<int64_t>>& propValue) {
    AddPropertyInternal(propName, propValue);
  }
  /// Numbers, enumerations and truth values go out as 64-bit numbers.
  template <class Number>
    requires std::is_integral_v<Number> || std::is_enum_v<Number>
  void AddProperty(std::string_view propName, Number propValue) {
    AddPropertyInternal(propName, std::optional<int64_t>(static_cast<int64_t>(propValue)));
  }
  /// Leaves the event as it is: a property without a value is never added.
  void AddNullProperty(std::string_view propName) { AddPropertyInternal(propName, std::optional<int64_t>()); }

  T Event{};

 private:
  /// The one place that writes the table. The first value of a name stays.
  template <class V>
  void AddPropertyInternal(std::string_view propName, const std::optional<V>& propValue) {
    if (!propValue) return;
    try {
      _eventTable.Add(std::string(propName), PropertyValue(*propValue));
    } catch (const Error& error) {
      LogDuplicate(EventName(), propName, error);
    }
  }

  EventProperties _eventTable;
};

/// An event's name, as a template's argument: `"agr"`.
template <size_t N>
struct EventNameText {
  consteval EventNameText(const char (&text)[N]) { std::copy_n(text, N, chars); }
  char chars[N];
};

/// A reporter over the record Info that is sent as Name. What is left to its leaf is OnReport.
template <class Info, EventNameText Name>
class EventReport : public EventReporterBase<Info> {
 protected:
  std::string EventName() const final { return Name.chars; }
};

/// The same, with one instance, `Reporter`, that the whole program shares, made when it is first used.
template <class Self, class Info, EventNameText Name>
struct SharedEventReporter : EventReport<Info, Name> {
  static inline Self& Reporter = *new Self();
};

}  // namespace rules
