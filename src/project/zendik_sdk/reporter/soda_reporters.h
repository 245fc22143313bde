// Making, selling and drinking soda.
#pragma once

#include "project/zendik_sdk/reporter/event_reporter_base.h"

namespace project {

/// Also says whether an order or a mission is waiting for that soda.
struct SodaEventReporter : EventReporterBase {
  enum class EventType : int32_t { Produce = 1, Sell };
  enum class Way : int32_t { Main = 1, Detail, Sell };
  struct EventInfo {
    EventType eventType{};
    Tid resourceTid = 0;
  };
  static void ReportEvent(const EventInfo& info);

  /// How the player last came to the soda screens. Main thread.
  static inline Way EnterWay = Way::Main;
};

struct SodaUseEventReport : EventReporterBase {
  struct EventInfo {
    int64_t value = 0;
    Tid sodaId = 0;
  };
  static void ReportEvent(const EventInfo& info);
};

/// A technology replaces the one before it in its line, if there was one.
struct SodaResearchEventReporter : EventReporterBase {
  struct EventInfo {
    Tid lastAbilityId = 0;
    int64_t lastAbilityLevel = 0;
    Tid abilityId = 0;
    int64_t abilityLevel = 0;
  };
  static void ReportEvent(const EventInfo& info);
};

/// A selling challenge is over; `Supper` is the last of its line.
struct SodaChallengeEventReporter : EventReporterBase {
  enum class EventType : int32_t { Normal = 1, Supper };
  struct EventInfo {
    EventType eventType{};
    Tid resourceTid = 0;
    int64_t count = 0;
  };
  static void ReportEvent(const EventInfo& info);
};

}  // namespace project
