// How a step tells the analytics services what the player did:
//
//     ReportOnSuccess<QueueExtendEventReporter>({.entityTid = param.entity->Tid(), .extendTid = row.tid});
//
// The event goes out once, on the main thread, and only if the request that the step serves succeeds. A unit's events
// of one request go out newest first, each in the place of one of its own; those of other units keep their places.
#pragma once

#include "rules/base/offline_calc.h"
#include "rules/common.h"
#include "tarnwick/runtime/success_actions.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace rules::logic {

/// Runs the action once the request succeeds; one unit's actions of a request run newest first.
inline void ReportWhenRequestSucceeds(Action action) {
  const tarnwick::SuccessActions::Stacked stack(tarnwick::SuccessActions::RunningUnit());
  TarnwickManager::Instance()->WhenRequestSucceeds(std::move(action));
}

template <class Reporter>
void ReportOnSuccess(typename Reporter::EventInfo info) {
  ReportWhenRequestSucceeds([info = std::move(info)] { Reporter::Reporter.ReportEvent(info); });
}

/// One run's events, in their order, as one of the unit's entries.
template <class Reporter>
void ReportAllOnSuccess(std::vector<typename Reporter::EventInfo> infos) {
  if (infos.empty()) return;
  ReportWhenRequestSucceeds([infos = std::move(infos)] {
    for (const auto& info : infos) Reporter::Reporter.ReportEvent(info);
  });
}

/// The same, except for work that the offline calculation replays.
template <class Reporter>
void ReportOnSuccessUnlessOffline(typename Reporter::EventInfo info) {
  if (!OfflineCalc::Replaying()) ReportOnSuccess<Reporter>(std::move(info));
}

}  // namespace rules::logic
