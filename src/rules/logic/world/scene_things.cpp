// What stands on the islands: entities that a scene brings into being, and boxes to be emptied.
#include "rules/logic/base/common_steps.h"
#include "rules/table/entities.schema.h"
#include "rules/table/islands.schema.h"
#include "tarnwick/compute_unit/resource/resource_steps.h"

namespace rules::logic {
namespace {

/// The row of EntityInSceneTable that an entity was made from.
constexpr Tid kSceneRow = DynamicPropertyCode::F_GLOBAL_FUNCTION_FOR_ENTITY_IN_SCENE_TID;

/// Creates the row's entity, unless it exists.
class CUFGlobalFunctionForCreateEntityInScene : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto& row = RequireRow<EntityInSceneTable>(param.GetMemory<Tid>(role::ENTITY));
    const auto flow = EntityFlowTable::Get(row.flow);
    // A row whose flow is unknown counts as done, and so does one whose entity already stands, so
    // a second run makes no second entity.
    if (!flow || Exists(param, flow->entityTid, row.tid)) return Success;

    const Ref<PropertyMap> properties = PropertyMap::New();
    // The two columns are parallel: value i belongs to property i, so a row needs a value for each
    // property.
    for (int i = 0; i < row.dynamic_property.Count(); ++i) {
      properties->SetItem(row.dynamic_property[i], row.dynamic_property_value[i]);
    }
    // This is the mark that Exists looks for. Without it, the next run would create the entity
    // again.
    properties->SetItem(param.DynamicPropertyId(kSceneRow), row.tid);
    return SucceedIf(CreateEntity(row.flow, param, properties) && Exists(param, flow->entityTid, row.tid));
  }

  static bool Exists(const ComputeUnitParam& param, Tid kind, Tid row) {
    return std::ranges::any_of(TarnwickManager::Instance()->EntitiesOfKind(kind), [&](const Ref<Entity>& entity) {
      const Ref<Int64> origin = As<Int64>(param.GetDynamicProperty(entity, kSceneRow));
      return origin && origin->Value() == row;
    });
  }
};
COMPUTE_UNIT(CUFGlobalFunctionForCreateEntityInScene, ComputeUnitCode::F_GLOBAL_FUNCTION_FOR_CREATE_ENTITY_IN_SCENE)
    .Uses({kSceneRow});

// Running totals, by box tid and then by resource tid.
constexpr Tid kTakenFromBoxes = DynamicPropertyCode::G_ISLAND_BOX_TID_COLLECTED_RESOURCE_TID_COUNT_MAP;
constexpr Tid kEmptyBoxes = DynamicPropertyCode::G_ISLAND_BOX_EMPTY_TID_LIST;

/// Books what the player takes against what the box holds.
class CUFGlobalIslandBoxCollect : public ComputeUnit {
  Status Run(ComputeUnitParam& param) override {
    const auto taking = param.RequireMemory<CountMap>(role::TID_COUNT_MAP);
    const auto& box = RequireRow<IslandBoxTable>(param.GetMemory<Tid>(role::BOX_ID));
    if (IsListedIn(param, kEmptyBoxes, box.tid)) return Fail();
    const auto books = param.GetOrCreateDynamicProperty<Dictionary<Tid, Counts>>(kTakenFromBoxes);

    // Totals gather here and are stored after the loop, so a refusal at a later resource leaves
    // the box's entry as it was.
    CountMap taken;
    bool emptied = true;
    for (const auto& [tid, held] : Inventory().ParsePackageResourceCount(box.package)) {
      const int64_t before = EntryOf(books->GetItem(box.tid), tid), count = taking.GetOr(tid);
      // With 10 held and 7 booked, a count of 3 passes and 4 is refused.
      if (count < 0 || count > SaturatingSubtract(held, before)) return Fail();
      // One resource short of its held amount is enough to clear the flag: 7 booked and 2 taken
      // make 9 of 10.
      emptied &= taken.Add(tid, SaturatingAdd(before, count)) == held;
    }
    if (emptied) {
      // The check at the top refuses a listed box, so its totals need no update.
      AddToListIn(param, kEmptyBoxes, box.tid);
    } else {
      // This replaces the whole entry, which is why `taken` also carries the earlier totals of
      // resources not taken this time.
      books->SetItem(box.tid, Counts::New(taken));
    }
    return Success;
  }
};
COMPUTE_UNIT(CUFGlobalIslandBoxCollect, ComputeUnitCode::F_GLOBAL_ISLAND_BOX_COLLECT)
    .Uses({kTakenFromBoxes, kEmptyBoxes});

}  // namespace
}  // namespace rules::logic
