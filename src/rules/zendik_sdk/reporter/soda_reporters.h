// Making, selling and drinking soda.
#pragma once

#include "rules/common.h"
#include "rules/zendik_sdk/reporter/event_reporter_base.h"

namespace rules {
namespace event_info {

struct SodaEventReporter {
  enum class EventType : int32_t { Produce = 1, Sell };
  EventType eventType{};
  Tid resourceTid = 0;
};

struct SodaUseEventReport {
  int64_t value = 0;
  Tid sodaId = 0;
};

struct SodaResearchEventReporter {
  Tid lastAbilityId = 0;
  int64_t lastAbilityLevel = 0;
  Tid abilityId = 0;
  int64_t abilityLevel = 0;
};

struct SodaChallengeEventReporter {
  enum class EventType : int32_t { Normal = 1, Supper };
  EventType eventType{};
  Tid resourceTid = 0;
  int64_t count = 0;
};

}  // namespace event_info

/// Also says whether an order or a mission is waiting for that soda.
struct SodaEventReporter : SharedEventReporter<SodaEventReporter, event_info::SodaEventReporter, "soda"> {
  enum class Way : int32_t { Main = 1, Detail, Sell };

  /// How the player last came to the soda screens. Main thread.
  static inline Way EnterWay = Way::Main;

 private:
  void OnReport() override;
};

struct SodaUseEventReport : SharedEventReporter<SodaUseEventReport, event_info::SodaUseEventReport, "soda_use"> {
 private:
  void OnReport() override;
};

/// A technology replaces the one before it in its line, if there was one.
struct SodaResearchEventReporter
    : SharedEventReporter<SodaResearchEventReporter, event_info::SodaResearchEventReporter, "soda_core"> {
 private:
  void OnReport() override;
};

/// A selling challenge is over; `Supper` is the last of its line.
struct SodaChallengeEventReporter
    : SharedEventReporter<SodaChallengeEventReporter, event_info::SodaChallengeEventReporter, "fizzer_challenge"> {
 private:
  void OnReport() override;
};

}  // namespace rules
