// Units for the inventory's containers, and for holders: resources, such as a bucket, that contain another.
#include "tarnwick/compute_unit/base/package_unit.h"
#include "tarnwick/compute_unit/resource/resource_steps.h"

namespace tarnwick {
namespace {

bool HoldsCurrency(Tid containerTid) {
  return Require(ResourceManager::ExternalAction(), "the rules of resources")->IsCurrencyContainer(containerTid);
}

/// Fails for a container that is still locked.
class SetContainerCapacity : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    const Tid containerTid = Read<Tid>(param, role::CONTAINER);
    const auto capacity = Read<int64_t>(param, role::CAPACITY);
    return SucceedIf(HoldsCurrency(containerTid)
                         ? Inventory().SetCurrencyContainerCapacity(containerTid, capacity, /*ignoreNotUnlock=*/false)
                         : Inventory().SetContainerCapacity(containerTid, capacity, /*ignoreNotUnlock=*/false));
  }
};

/// A new container has no room until its capacity is set.
class CUResourceHandleResourceContainerUnlock : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    const Tid containerTid = Read<Tid>(param, role::CONTAINER);
    return SucceedIf(HoldsCurrency(containerTid)
                         ? Inventory().UnlockCurrencyContainer(containerTid, 0, /*ignoreUnlocked=*/true)
                         : Inventory().UnlockContainer(containerTid, 0, /*ignoreUnlocked=*/true));
  }
};
COMPUTE_UNIT(CUResourceHandleResourceContainerUnlock, ComputeUnitCode::RESOURCE_HANDLE_RESOURCE_CONTAINER_UNLOCK);

/// Takes out the holder whose uid is the client parameter, changes it and puts it back. On a failure it stays where it
/// was, even if the flow goes on.
class HolderUnit : public FamilyUnit {
  /// The unit's own static value, if it has one. Read before the container, and so before the holder is looked for.
  virtual int64_t ReadSetting(const ComputeUnitParam& param) const { return 0; }
  /// Without the rules of resources no holder can be changed; each unit says so in its own error.
  virtual Status Change(Resource& holder, int64_t setting, const IResourceExternalAction* rules) = 0;

  Status Run(ComputeUnitParam& param) final {
    const Uid uid = ClientNumber(param);
    const int64_t setting = ReadSetting(param);
    const Tid containerTid = Read<Tid>(param, role::CONTAINER);

    TransactionScope transaction;
    if (!Inventory().Change(containerTid, {.delUidList = {uid}})) return Refuse(role::RESOURCE_UID_NOT_EXIST, uid);
    const ResourceArray taken = Inventory().DeleteResources();
    if (Change(*taken.front(), setting, ResourceManager::ExternalAction().get()) != Success) return Fail();
    if (!Inventory().Change(containerTid, {.addList = taken})) return Fail();
    transaction.Commit(/*requireSync=*/false);
    return Success;
  }
};

class CUResourceHandleFillContainer : public HolderUnit {
  int64_t ReadSetting(const ComputeUnitParam& param) const override { return Read<Tid>(param, role::RESOURCE_TID); }

  Status Change(Resource& holder, int64_t fillTid, const IResourceExternalAction* rules) override {
    if (!rules || !rules->CanHold(holder.Tid(), fillTid)) {
      return Refuse(role::CONTAINER_CANOT_FILL_RESOURCE, ResourceName(holder.Tid()), ResourceName(fillTid));
    }
    const int64_t tidExtra = rules->GetExtraTidByContainerResourceTid();
    const int64_t countExtra = rules->GetExtraTidByContainerResourceCount();
    const Tid heldTid = ValueOf(Cast<Int64>(holder.GetExtra(tidExtra)));
    if (heldTid != fillTid && ValueOf(Cast<Int64>(holder.GetExtra(countExtra))) > 0) {
      return Refuse(role::CONTAINER_HAD_FILL_RESOURCE, ResourceName(holder.Tid()), ResourceName(heldTid));
    }
    holder.SetExtra(tidExtra, fillTid);
    holder.SetExtra(countExtra, rules->GetContainerCapacity(holder.Tid()));
    return Success;
  }
};
COMPUTE_UNIT(CUResourceHandleFillContainer, ComputeUnitCode::RESOURCE_HANDLE_FILL_CONTAINER).TakesRequestParam();

class CUResourceHandleClearContainer : public HolderUnit {
  Status Change(Resource& holder, int64_t, const IResourceExternalAction* rules) override {
    if (!rules || !rules->IsContainer(holder.Tid())) {
      return Refuse(role::RESOURCE_NOT_CONTAINER, ResourceName(holder.Tid()));
    }
    holder.SetExtra(rules->GetExtraTidByContainerResourceCount(), int64_t{0});
    return Success;
  }
};
COMPUTE_UNIT(CUResourceHandleClearContainer, ComputeUnitCode::RESOURCE_HANDLE_CLEAR_CONTAINER).TakesRequestParam();

ON_LOAD(ContainerCapacityUnits) {
  const auto codes = ComputeUnitCode::Numbers();

  DeclareNamedEach<SetContainerCapacity>(codes, {"CUResourceHandleResourceContainerCapacitySetting",
                                                 "CUResourceHandleResourceContainerCapacitySettingForMemory"});
}

}  // namespace
}  // namespace tarnwick
