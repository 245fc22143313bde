// Units that hand an entity from one owner to another. Both sides record it: Owner here, and Entities there.
#include "orvanta/data_structure/id_list.h"
#include "tarnwick/compute_unit/base/package_unit.h"

namespace tarnwick {
namespace {

// Clears only the owner's side. It finds the owner through the entity's Owner, so call it before
// that is overwritten, and set Owner afterwards. An owner that can't be found is passed over.
void LeaveOwner(const Entity& entity) {
  const Ref<Entity> owner = TarnwickManager::Instance()->GetEntity(entity.Owner()->Value());
  if (owner) owner->Entities()->DelItem(owner->Entities()->GetItemIndexByValue(entity.Uid()));
}

ComputeUnit::Status TransferTo(Uid ownerUid, ComputeUnitParam& param, int64_t noSuchEntity) {
  const Entity& entity = *param.entity;
  // Handing an entity to its present owner succeeds and changes nothing.
  if (ownerUid == entity.Owner()->Value()) return ComputeUnit::Success;
  const Ref<Entity> owner = TarnwickManager::Instance()->GetEntity(ownerUid);
  // The new owner is looked up before anything is changed, so a failure leaves the old ownership
  // whole on both sides.
  if (!owner) return ComputeUnit::Fail(noSuchEntity, ownerUid);

  LeaveOwner(entity);
  entity.Owner()->SetValue(ownerUid);
  AddIfAbsent(*owner->Entities(), entity.Uid());
  // The slot ENTITY_UID receives the new owner's uid, not that of the entity handed over.
  param.SetMemory(role::ENTITY_UID, ownerUid);
  return ComputeUnit::Success;
}

class CUOwnershipTransfer : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto owner = param.RequireRequestParam<Int64>(ErrorId(role::CLIENT_PARAM_ENTITYT_UID_NOT_INT64));
    return TransferTo(owner->Value(), param, ErrorId(role::CLIENT_PARAM_ENTITY_UID_NOT_EXIST));
  }
};
COMPUTE_UNIT(CUOwnershipTransfer, ComputeUnitCode::OWNERSHIP_TRANSFER).TakesRequestParam();

// Differs from the unit above in taking the uid from memory, and so in its error.
class CUOwnershipTransferForMemory : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    return TransferTo(param.GetMemory<Uid>(role::OWNER), param, ErrorId(role::ENTITY_UID_NOT_EXIST));
  }
};
COMPUTE_UNIT(CUOwnershipTransferForMemory, ComputeUnitCode::OWNERSHIP_TRANSFER_FOR_MEMORY);

class CUOwnershipRemove : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    LeaveOwner(*param.entity);
    // An owner of 0 stands for none.
    param.entity->Owner()->SetValue(0);
    return Success;
  }
};
COMPUTE_UNIT(CUOwnershipRemove, ComputeUnitCode::OWNERSHIP_REMOVE);

}  // namespace
}  // namespace tarnwick
