/*
 * Finds insects and reads their two records, with two ways to meet an absence. The "Of" functions
 * pass a null on, for callers that can carry on without the record, and the "Require" functions
 * are built on them and fail the step.
 */
#include "rules/logic/insects/insect.h"

#include "rules/table/container.schema.h"

namespace rules::logic {

Ref<Resource> FindInsect(Uid insectUid) {
  return ResourceManager::Instance()->GetResourceFromContainer(insectUid, ResourceContainerCode::INSECT);
}

Ref<DSInsectData> InsectDataOf(Ptr<const Resource> insect) {
  if (!insect) return nullptr;
  return As<DSInsectData>(insect->GetExtra(ResourcePropertyCode::INSECT_DATA));
}

Ref<DSInsectWorkData> InsectWorkOf(Ptr<const Resource> insect) {
  if (!insect) return nullptr;
  return As<DSInsectWorkData>(insect->GetExtra(ResourcePropertyCode::INSECT_WORK_DATA));
}

Ref<Resource> RequireInsect(const ComputeUnitParam& param, Role input) {
  return Require(param.GetMemory<Ref<Resource>>(input), "the insect");
}

const DSInsectDataData& RequireInsectData(Ptr<const Resource> insect) {
  // One check covers both a null insect and a missing record, as InsectDataOf gives null for
  // either.
  return Require(InsectDataOf(insect), "the insect's record")->Members();
}

const DSInsectWorkDataData& RequireInsectWork(Ptr<const Resource> insect) {
  return Require(InsectWorkOf(insect), "the insect's work record")->Members();
}

}  // namespace rules::logic
