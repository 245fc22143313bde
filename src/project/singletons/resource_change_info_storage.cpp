/*
 * Turns pushed inventory changes into a shared list of the gained resources. OnEnabled subscribes
 * OnBatchResourceChanged, which replaces the list's contents, and OnDisabled unsubscribes before
 * it gives the stacks and the list back. The list is class-wide, so all instances write to the
 * same one.
 */
#include "project/singletons/resource_change_info_storage.h"
#include "base/system/fresh_start.h"
#include "orvanta/data_structure/list.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/resource/resource_utility.h"
#include "project/common.h"
#include "rules/base/batch_resource_change_info.h"
#include "rules/table/container.schema.h"

namespace project {

DESCRIBE(ResourceChangeInfoStorage, "Project.Runtime.Function");

ON_FRESH_START(ResourceChangeInfoStorage) { ResourceChangeInfoStorage::addResList = nullptr; }

void ResourceChangeInfoStorage::OnEnabled() {
  // The former subscription is dropped first, so that two never exist at once.
  m_Batch = {};
  m_Batch = BatchResourceChangeInfo::Pushed.Subscribe(this, &Self::OnBatchResourceChanged);
}

void ResourceChangeInfoStorage::OnDisabled() {
  m_Batch = {};
  if (!addResList) return;
  for (const Ref<Resource>& resource : addResList->Value()) resource->Recycle();
  addResList->Recycle();
  addResList = nullptr;
}

void ResourceChangeInfoStorage::OnBatchResourceChanged(const BatchResourceChangeInfo& info) {
  // A push without added entries leaves the former list in place.
  if (info.AddList().empty()) return;
  const Ptr<ResourceManager> resources = ResourceManager::Instance();
  if (!resources) return;
  if (!addResList) addResList = List<Resource>::New();
  // The stacks are recycled while the list still refers to them.
  for (const Ref<Resource>& old : addResList->Value()) old->Recycle();
  addResList->Clear();
  for (const auto& added : info.AddList()) {
    rules::ResourceUtility::AddResource(addResList,
                                        resources->Create(added.ResTid, added.ResCount - added.ResOldCount));
  }
  for (const auto& currency : info.CurrencyInfoList()) {
    // A count that goes from 50 to 80 gives a stack of 30; a fall is skipped, and so is a currency
    // without a container row.
    const int64_t rise = currency.Count - currency.OldCount;
    const auto row = table::ResourceContainerTable::Get(currency.ContainerTid);
    if (rise < 1 || !row) continue;
    rules::ResourceUtility::AddResource(addResList, resources->Create(row->currency_represent, rise));
  }
  rules::ResourceUtility::IgnoreSuperposition(addResList, true);
}

}  // namespace project
