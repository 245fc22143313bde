// How a step tells the analytics services what the player did:
//
//     ReportOnSuccess<QueueExtendEventReporter>({.entityTid = param.entity->Tid(), .extendTid = row.tid});
//
// The event goes out once, on the main thread, and only if the request that the step serves succeeds.
#pragma once

#include "rules/base/offline_calc.h"
#include "rules/common.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace rules::logic {

template <class Reporter>
void ReportOnSuccess(typename Reporter::EventInfo info) {
  TarnwickManager::Instance()->WhenRequestSucceeds([info = std::move(info)] { Reporter::Reporter.ReportEvent(info); });
}

/// The same, except for work that the offline calculation replays.
template <class Reporter>
void ReportOnSuccessUnlessOffline(typename Reporter::EventInfo info) {
  if (!OfflineCalc::Replaying()) ReportOnSuccess<Reporter>(std::move(info));
}

}  // namespace rules::logic
