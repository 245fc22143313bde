// The automation runs a work's flow with the time at which the work was done, which may lie in the past. These units
// decide whether that time is plausible, and make it the flow's present. Times are milliseconds. See
// docs/game/insects.md.
#pragma once

#include "rules/common.h"
#include "rules/logic/insects/insect_energy.h"

namespace rules::logic {

/// For an insect's own work: it and its helpers must have had the time to walk to the buildings and do the work.
class CUFInsectCheckInsectExecuteTime : public ComputeUnit {
 public:
  /// Where the replay of an absence ends. Any thread.
  static int64_t GetOfflineCalcEndTime(int64_t startTime, int64_t availableTimeOneTime);
  static constexpr auto& GetInsectWakeUpTime = InsectWakeUpTime;
  /// Whether the automation only tries a flow, in a transaction that it will roll back: the insect's time then
  /// passes unchecked and unspent. Set by the automation at load; none counts as a real run.
  static inline bool (*Trying)() = nullptr;

  Status Run(ComputeUnitParam& param) override;
};

/// For a building's work, which the insects placed at it do together. Their time is paid for in bubbles.
class CUFAutomationCheckEntityExecuteTime : public ComputeUnit {
 public:
  static constexpr auto& GetOfflineCalcEndTime = CUFInsectCheckInsectExecuteTime::GetOfflineCalcEndTime;
  /// The bubbles that a crew consuming `bubblesPerHour` spends in `workTimeMs`, rounded up in decimal. Any thread.
  static int64_t GetBubbleCost(int64_t workTimeMs, int64_t bubblesPerHour);

  Status Run(ComputeUnitParam& param) override;
};

}  // namespace rules::logic
