/*
 * Gives OfflineCalc a replay flag that tests switch by hand.
 */
#include "support/rules/absence_replay.h"
#include "rules/common.h"

#include <atomic>

#include "rules/base/offline_calc.h"
#include "support/base/clean_slate.h"

namespace rules {
namespace {
std::atomic<bool> s_Replaying = false;
}  // namespace

ON_EACH_TEST(AbsenceReplay) { s_Replaying = false; }

void TellReplaying(bool replaying) {
  OfflineCalc::SetSource({.scheduled = nullptr, .replaying = [] { return s_Replaying.load(); }});
  // The flag changes before the announcement, so a listener that asks reads the new value.
  // Repeating a state announces nothing.
  if (s_Replaying.exchange(replaying) != replaying) OfflineCalc::StateChanged(replaying);
}

}  // namespace rules
