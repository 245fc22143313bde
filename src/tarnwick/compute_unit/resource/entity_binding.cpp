// Units that note in a resource which entity it stands for.
#include "tarnwick/compute_unit/base/package_unit.h"
#include "tarnwick/compute_unit/resource/resource_steps.h"

namespace tarnwick {
namespace {

// Writes the uid of an entity into a resource's ENTITY_UID extra. One unit takes the entity of the
// run itself; the other two have a new entity created through NewEntityBinder, for a list of
// resources or for a single one. The uid is written last, so a resource whose entity could not be
// created keeps the extra it had.
class CUResourceHandlePropertyBindEntity : public FamilyUnit {
  Status Run(ComputeUnitParam& param) override {
    RequireInput<Ref<Resource>>(param, role::RESOURCE)->SetExtra(ResourcePropertyCode::ENTITY_UID, param.entity->Uid());
    return Success;
  }
};
COMPUTE_UNIT(CUResourceHandlePropertyBindEntity, ComputeUnitCode::RESOURCE_HANDLE_PROPERTY_BIND_ENTITY);

class NewEntityBinder : public FamilyUnit {
 protected:
  /// To an entity that the flow of its kind creates. A flow that goes to the server creates none in time.
  static bool Bind(ComputeUnitParam& param, Resource& resource) {
    const auto rules = ResourceManager::ExternalAction();
    // Absent rules count the same as a resource without a binding: nothing is created.
    const auto binding = rules ? rules->GetBindEntity(resource.Tid()) : std::nullopt;
    if (!binding) return false;
    // A fresh map for each entity, so entities made from one binding do not share it.
    const Ref<PropertyMap> properties = PropertyMap::New();
    for (const auto& [tid, value] : binding->dynamicPropertyMap) properties->SetItem(tid, value);
    // No uid and a uid of 0 are both treated as a failed creation.
    const Uid uid = CreateEntity(binding->flowTid, param, properties).value_or(0);
    if (uid == 0) return false;
    resource.SetExtra(ResourcePropertyCode::ENTITY_UID, uid);
    return true;
  }
};

class CUResourceHandlePropertyBindEntityForNew : public NewEntityBinder {
  Status Run(ComputeUnitParam& param) override {
    const auto resources = RequireInput<ResourceArray>(param, role::RESOURCES);
    const auto bind = [&](const Ref<Resource>& resource) { return Bind(param, *resource); };
    // The test for an empty list is needed because all_of is true for one. The first failure ends
    // the loop, so no entities are created for the resources after it.
    return SucceedIf(!resources.empty() && std::ranges::all_of(resources, bind));
  }
};
COMPUTE_UNIT(CUResourceHandlePropertyBindEntityForNew, ComputeUnitCode::RESOURCE_HANDLE_PROPERTY_BIND_ENTITY_FOR_NEW);

class CUResourceHandlePropertyBindEntitySingleForNew : public NewEntityBinder {
  Status Run(ComputeUnitParam& param) override {
    return SucceedIf(Bind(param, *RequireInput<Ref<Resource>>(param, role::RESOURCE)));
  }
};
COMPUTE_UNIT(CUResourceHandlePropertyBindEntitySingleForNew,
             ComputeUnitCode::RESOURCE_HANDLE_PROPERTY_BIND_ENTITY_SINGLE_FOR_NEW);

}  // namespace
}  // namespace tarnwick
