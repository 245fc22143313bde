// Work costs an insect energy. When that is used up it sleeps, until its box has given all of it back. The record holds
// the energy as a proportion of the maximum.
#pragma once

#include "rules/common.h"
#include "rules/logic/insects/insect.h"
#include "rules/table/insects.schema.h"
#include "rules/table/resource.schema.h"

namespace rules::logic {

/// The most energy that the insect holds in that box.
double MaxInsectEnergy(const InsectBoxInfoTable& box, const DSInsectDataData& insect);
/// From empty to full, in milliseconds; infinite in a box that gives nothing. Any thread.
double InsectSleepDuration(const InsectBoxInfoTable& box, const ResourceTable& kind, const DSInsectDataData& insect);
/// When a sleeping insect will have all its energy again, in milliseconds. Any thread.
int64_t InsectWakeUpTime(const InsectBoxInfoTable& insectBoxInfo, const ResourceTable& resTable,
                         const DSInsectData& insectData);

/// Brings a sleeping insect's energy up to date. Its SleepTime stays, so a flow goes on to set that.
class CUFInsectBoxCalculateInsectEnergy : public ComputeUnit {
 public:
  /// Energy for each millisecond; more in a box that suits the species. Any thread.
  static double GetInsectEnergyRecoverySpeed(const ResourceTable& resourceTable,
                                             const InsectBoxInfoTable& insectBoxInfo);

  Status Run(ComputeUnitParam& param) override;
};

/// Charges an insect for a piece of work, and the same again to each of its helpers that is awake.
class CUFInsectDeductInsectEnergy : public ComputeUnit {
 public:
  /// One that is awake can always pay. For one that has not slept enough, the answer is `ignoreSleepingInsect`.
  static bool DeductInsectEnergy(Ptr<const Resource> insectRes, double energy, int64_t nowMillisecond,
                                 bool ignoreSleepingInsect);

  Status Run(ComputeUnitParam& param) override;
};

}  // namespace rules::logic
