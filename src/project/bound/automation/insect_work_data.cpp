/*
 * Tells what one position of an insect's work record refers to, a resource container or a logic
 * entity. The record keeps two parallel lists, the kind of each position and its id, and both
 * checks read the same index from each: first the kind, then the id, then whether the target
 * exists.
 */
#include "project/bound/automation/insect_work_data.h"

#include "orvanta/resource/resource_manager.h"
#include "rules/structure/records/creatures.h"
#include "rules/table/automation.schema.h"
#include "rules/table/buildings.schema.h"
#include "tarnwick/data_structure/entity.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {
namespace {

/// A missing entry reads as 0.
int64_t EntryOf(const Ref<List<Int64>>& list, int32_t index) {
  if (!list || index < 0 || index >= list->Count()) return 0;
  const Ref<Int64> value = list->GetItem(index);
  return value ? value->Value() : 0;
}

}  // namespace

bool DSInsectWorkDataExtension::ResContainerBuildingCheck(const DSInsectWorkData& workData, int32_t index,
                                                          Tid& containerTid) {
  // Cleared first, so a position of another kind yields 0.
  containerTid = 0;
  if (EntryOf(workData.Members().WorkBuildingTypeList, index) != BuildingDataTypeCode::RESOURCE_CONTAINER) return false;
  containerTid = EntryOf(workData.Members().WorkBuildingDataList, index);
  return static_cast<bool>(FindResourceContainer(containerTid));
}

bool DSInsectWorkDataExtension::EntityBuildingCheck(const DSInsectWorkData& workData, int32_t index, Uid& entityUid) {
  entityUid = 0;
  if (EntryOf(workData.Members().WorkBuildingTypeList, index) != BuildingDataTypeCode::ENTITY) return false;
  // Stays set even if a later test fails, so the return value decides whether the uid may be used.
  entityUid = EntryOf(workData.Members().WorkBuildingDataList, index);
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
  const Ref<Entity> entity = logic ? logic->GetEntity(entityUid) : nullptr;
  if (!entity) return false;
  const Ref<Int64>& workType = workData.Members().WorkTypeTid;
  const auto row = AutomationTaskFlowTable::Get(workType ? workType->Value() : 0);
  // The entity's kind must be among those the flow row lists; a work type without a row accepts
  // none.
  return row && row->entity.IndexOf(entity->Tid()) >= 0;
}

}  // namespace project
