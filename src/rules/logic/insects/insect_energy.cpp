/*
 * Keeps an insect's energy without any timer: the record has a proportion, a sleeping flag and the
 * time the sleep began, and amounts are worked out from the box's table row when a step asks.
 * Deducting energy puts an insect to sleep when it runs out, and either a later deduction or the
 * calculating unit wakes it once enough time has passed. Both use the same maximum and recovery
 * speed, so a change to either formula moves the wake-up time, the recovery and the cost together.
 */
#include "rules/logic/insects/insect_energy.h"

namespace rules::logic {
double MaxInsectEnergy(const InsectBoxInfoTable& box, const DSInsectDataData& insect) {
  return box.base_insect_max_energy * insect.MaxEnergyCoefficient->Value();
}

double InsectSleepDuration(const InsectBoxInfoTable& box, const ResourceTable& kind, const DSInsectDataData& insect) {
  // A maximum of 100 at 0.002 for each millisecond takes 50,000 milliseconds.
  return MaxInsectEnergy(box, insect) / CUFInsectBoxCalculateInsectEnergy::GetInsectEnergyRecoverySpeed(kind, box);
}

namespace {

// SleepTime keeps its old value, so it means something only while IsSleeping is set.
void WakeInsect(const DSInsectDataData& insect) {
  insect.ProportionOfResidualEnergy->SetValue(1);
  insect.IsSleeping->SetValue(false);
}

}  // namespace

int64_t InsectWakeUpTime(const InsectBoxInfoTable& insectBoxInfo, const ResourceTable& resTable,
                         const DSInsectData& insectData) {
  const DSInsectDataData& insect = insectData.Members();
  // Rounded up so that the time given is never before the sleep is complete: 1,500.2 milliseconds
  // count as 1,501. The addition stops at the limit of the type instead of wrapping into the past.
  return SaturatingAdd(insect.SleepTime->Value(), CeilToInt64(InsectSleepDuration(insectBoxInfo, resTable, insect)));
}

double CUFInsectBoxCalculateInsectEnergy::GetInsectEnergyRecoverySpeed(const ResourceTable& resourceTable,
                                                                       const InsectBoxInfoTable& insectBoxInfo) {
  // The table's rate is for a second, but the times it is multiplied with are in milliseconds.
  const double speed = insectBoxInfo.insect_energy_recovery_velocity_per_second / 1000;
  const auto isAtHome = [&](Tid species) { return insectBoxInfo.habitable_insect_species.Contains(species); };
  // One matching type is enough, and the bonus is applied once however many match.
  if (std::ranges::none_of(resourceTable.type, isAtHome)) return speed;
  return speed * RequireRow<InsectBoxFixedValueTable>(InsectBoxFixedValueCode::HABITABILITY_BUFF).float_value;
}

ComputeUnit::Status CUFInsectBoxCalculateInsectEnergy::Run(ComputeUnitParam& param) {
  const Ref<Resource> resource = RequireInsect(param, role::INSECT_RESOURCE);
  const DSInsectDataData& insect = RequireInsectData(resource);
  if (!insect.IsSleeping->Value()) return Success;

  const auto& box = RequireRow<InsectBoxInfoTable>(insect.InsectBoxCapsuleTid->Value());
  const double speed = GetInsectEnergyRecoverySpeed(RequireRow<ResourceTable>(resource->Tid()), box);
  const double most = MaxInsectEnergy(box, insect);
  // With a maximum of 100, a proportion of 0.2 and a speed of 0.002, 30,000 milliseconds give 20 +
  // 60 = 80, stored as 0.8; 45,000 give 110, which wakes the insect at exactly full. Running this
  // twice without moving SleepTime would add the same stretch of sleep again.
  const double energy =
      most * insect.ProportionOfResidualEnergy->Value() + speed * (param.nowMillisecond - insect.SleepTime->Value());
  if (energy >= most) {
    WakeInsect(insect);
  } else {
    insect.ProportionOfResidualEnergy->SetValue(energy / most);
  }
  return Success;
}
COMPUTE_UNIT(CUFInsectBoxCalculateInsectEnergy, ComputeUnitCode::F_INSECT_BOX_CALCULATE_INSECT_ENERGY);

/// A sleeping insect's recovery counts from now.
class CUFInsectBoxSetInsectSleepTime : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const DSInsectDataData& insect = RequireInsectData(RequireInsect(param, role::INSECT_RESOURCE));
    // An insect that is awake is left alone, since it recovers nothing.
    if (insect.IsSleeping->Value()) insect.SleepTime->SetValue(param.nowMillisecond);
    return Success;
  }
};
COMPUTE_UNIT(CUFInsectBoxSetInsectSleepTime, ComputeUnitCode::F_INSECT_BOX_SET_INSECT_SLEEP_TIME);

bool CUFInsectDeductInsectEnergy::DeductInsectEnergy(Ptr<const Resource> insectRes, double energy,
                                                     int64_t nowMillisecond, bool ignoreSleepingInsect) {
  const Ref<DSInsectData> record = InsectDataOf(insectRes);
  const Ref<DSInsectWorkData> work = InsectWorkOf(insectRes);
  // A missing record, like a missing box below, gives false whatever ignoreSleepingInsect says,
  // and nothing has been changed by then.
  if (!record || !work) return false;
  const DSInsectDataData& insect = record->Members();
  const auto box = InsectBoxInfoTable::Get(insect.InsectBoxCapsuleTid->Value());
  if (!box) return false;

  if (insect.IsSleeping->Value()) {
    const double needed = InsectSleepDuration(*box, RequireRow<ResourceTable>(insectRes->Tid()), insect);
    // Leaves without charging, so a helper that sleeps on pays nothing and its sleep is not
    // restarted.
    if (needed > nowMillisecond - insect.SleepTime->Value()) return ignoreSleepingInsect;
    // Enough sleep has passed, so the cost below comes off a full store even if no step has
    // recorded the recovery yet.
    WakeInsect(insect);
  }
  // The coefficient is an offset from the full price. At -0.25, an energy of 20 costs 15; with a
  // maximum of 100, that takes a proportion of 0.5 down to 0.35.
  const double cost = (work->Members().EnergySpentOffsetCoefficient->Value() + 1) * energy;
  const double left = insect.ProportionOfResidualEnergy->Value() - cost / MaxInsectEnergy(*box, insect);
  if (left > 0) {
    insect.ProportionOfResidualEnergy->SetValue(left);
    return true;
  }
  // The shortfall is forgiven: with 0.1 left and a cost of 0.15, the work is still paid for, and
  // the insect sleeps from now at 0. Exactly 0 left also means sleep.
  insect.ProportionOfResidualEnergy->SetValue(0);
  insect.IsSleeping->SetValue(true);
  insect.SleepTime->SetValue(nowMillisecond);
  return true;
}

ComputeUnit::Status CUFInsectDeductInsectEnergy::Run(ComputeUnitParam& param) {
  const Ref<Resource> insect = RequireInsect(param, role::INSECT_RESOURCE);
  const auto energy = param.GetMemory<double>(role::ENERGY);
  // The sign is tested first, because a negative energy would add to the store. The working insect
  // itself must be awake or fully rested, hence false.
  if (energy <= 0 || !DeductInsectEnergy(insect, energy, param.nowMillisecond, false)) return Fail();

  const auto collaborators = param.GetDynamicProperty<CollaboratorMap>(DynamicPropertyCode::G_INSECT_COLLABORATOR_MAP);
  for (const Uid helper : ToPlain(collaborators ? collaborators->GetItem(insect->Uid()) : nullptr)) {
    // A helper still asleep does not stop the work, but a uid with no insect behind it does:
    // FindInsect gives null, and the deduction answers false.
    if (!DeductInsectEnergy(FindInsect(helper), energy, param.nowMillisecond, true)) return Fail();
  }
  return Success;
}
COMPUTE_UNIT(CUFInsectDeductInsectEnergy, ComputeUnitCode::F_INSECT_DEDUCT_INSECT_ENERGY)
    .Uses({DynamicPropertyCode::G_INSECT_COLLABORATOR_MAP});

}  // namespace rules::logic
