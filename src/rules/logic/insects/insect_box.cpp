// Moving an insect into its box.
#include "rules/extension/random_extension.h"
#include "rules/logic/insects/insect.h"
#include "rules/table/container.schema.h"
#include "rules/table/insects.schema.h"

namespace rules::logic {

class CUFInsectBoxGetInsectResByUid : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const Ref<Resource> insect = FindInsect(param.RequireRequestParam<Int64>()->Value());
    if (!insect) return Fail();
    param.SetMemory(role::INSECT_RESOURCE, insect);
    return Success;
  }
};
COMPUTE_UNIT(CUFInsectBoxGetInsectResByUid, ComputeUnitCode::F_INSECT_BOX_GET_INSECT_RES_BY_UID).TakesRequestParam();

/// Draws its efficiency at each workplace, then its speed. A new insect gets its record here: a stack that a package
/// or a flow makes has only its type's numeric extras, and nothing else gives it one, so an insect refused for lacking
/// it could never be made ready to work.
class CUFInsectBoxInitInsect : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const Ref<Resource> resource = RequireInsect(param, role::INSECT);
    const auto& kind = RequireRow<InsectTable>(resource->Tid());
    if (!InsectDataOf(resource)) resource->SetExtra(ResourcePropertyCode::INSECT_DATA, DSInsectData::New());
    const DSInsectDataData& insect = RequireInsectData(resource);
    // What it drew before goes even when its kind has no ranges to draw from.
    insect.WorkEfficiencyMap->Clear();
    if (kind.work_efficiency_range == 0) return Fail();

    const auto& range = RequireRow<InsectWorkEfficiencyRangeTable>(kind.work_efficiency_range);
    for (int index = 0; index < range.work_place.Count(); ++index) {
      const double efficiency = RandomExtension::NextDouble(Random::Shared(), range.min[index], range.max[index]);
      insect.WorkEfficiencyMap->SetItem(range.work_place[index], efficiency);
    }
    insect.MoveSpeed->SetValue(RandomExtension::NextDouble(Random::Shared(), kind.move_speed_min, kind.move_speed_max));
    return Success;
  }
};
COMPUTE_UNIT(CUFInsectBoxInitInsect, ComputeUnitCode::F_INSECTBOX_INIT_INSECT);

/// The insect takes its base values from the capsule that the flow's box was placed from.
class CUFInsectBoxSetInsectCapsuleTid : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const DSInsectDataData& insect = RequireInsectData(RequireInsect(param, role::INSECT_RESOURCE));
    const Uid capsuleUid =
        ValueOf(param.GetDynamicProperty<Int64>(param.entity, DynamicPropertyCode::CAPSULE_RESOURCE_UID));
    const Ref<Resource> capsule =
        Require(ResourceManager::Instance()->GetResourceFromContainer(capsuleUid, ResourceContainerCode::CAPSULE),
                "the box's capsule");
    insect.InsectBoxCapsuleTid->SetValue(RequireRow<InsectBoxInfoTable>(capsule->Tid()).tid);
    return Success;
  }
};
COMPUTE_UNIT(CUFInsectBoxSetInsectCapsuleTid, ComputeUnitCode::F_INSECT_BOX_SET_INSECT_CAPSULE_TID);

/// Pads a list, such as the box's places, to a length.
class CUFInsectBoxCheckAndInitInt64List : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto count = param.GetMemory<int64_t>(role::LIST_COUNT);
    const auto value = param.GetMemory<int64_t>(role::DEFAULT_VALUE);
    const auto list = param.GetOrCreateDynamicProperty<List<Int64>>(tarnwick::DynamicPropertyCode::INT64_ARRAY);
    while (list->Count() < count) list->AddItem(Int64::New(value));
    return Success;
  }
};
COMPUTE_UNIT(CUFInsectBoxCheckAndInitInt64List, ComputeUnitCode::F_INSECT_BOX_CHECK_AND_INIT_INT64_LIST)
    .Uses({tarnwick::DynamicPropertyCode::INT64_ARRAY});

}  // namespace rules::logic
