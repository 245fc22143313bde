#include "server/role/client_changes.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include "orvanta/data_structure/id_list.h"
#include "orvanta/resource/resource_manager.h"
#include "rules/protobuf/message.h"
#include "rules/structure/resource_utility.h"
#include "rules/structure/value_kinds.h"
#include "server/role/sections.h"

namespace server {
namespace {

void ApplyClientStacks(const pb::data_sync& changes) {
  const Ptr<ResourceManager> inventory = ResourceManager::Instance();
  for (const auto& [tid, uids] : changes.delete_resources()) {
    const Ref<ResourceContainer> container = inventory->GetResourceContainer(tid);
    if (!container) continue;
    for (const Uid uid : uids.value()) container->DeleteByUid(uid);
  }
  for (const auto& [tid, update] : SortedByKey(changes.update_resources())) {
    inventory->UnlockContainer(tid, update.capacity(), /*ignoreUnlocked=*/true);
    const Ref<ResourceContainer> container = inventory->GetResourceContainer(tid);
    container->SetCapacity(update.capacity());
    for (const pb::resource& stack : update.resources()) {
      container->DeleteByUid(stack.uid());
      container->Resources()->AddItem(project::ResourceUtility::NewResource(stack));
    }
  }
}

void ApplyClientResources(const pb::data_sync& changes) {
  ApplyClientStacks(changes);
  const Ptr<ResourceManager> inventory = ResourceManager::Instance();
  for (const auto& [tid, currency] : SortedByKey(changes.update_resource_currencies())) {
    inventory->GetAllCurrencyContainers()->SetItem(
        tid, ResourceCurrencyContainer::New(currency.capacity(), currency.value()));
  }
  List<Int64>& unlocked = *inventory->GetUnlockResourceList();
  for (const Tid tid : changes.update_unlock_resources()) {
    AddIfAbsent(unlocked, tid);
  }
}

bool IsKnownValue(const pb::any_value& value) {
  const ValueNesting nesting;
  const ValueKind* kind = ValueKind::OfCode(value.id());
  if (!kind) return false;
  if (kind->messageName.empty()) return true;
  const std::unique_ptr<Message> payload = NewMessage(kind->messageName);
  MergeMessage(*payload, value.value());
  return HoldsOnlyKnownValues(*payload);
}

}  // namespace

bool HoldsOnlyKnownValues(const Message& message) {
  using google::protobuf::FieldDescriptor;
  if (const auto* value = dynamic_cast<const pb::any_value*>(&message)) return IsKnownValue(*value);
  const google::protobuf::Reflection& reflection = *message.GetReflection();
  std::vector<const FieldDescriptor*> fields;
  reflection.ListFields(message, &fields);
  for (const FieldDescriptor* field : fields) {
    if (field->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE) continue;
    if (!field->is_repeated()) {
      if (!HoldsOnlyKnownValues(reflection.GetMessage(message, field))) return false;
      continue;
    }
    for (int i = 0; i < reflection.FieldSize(message, field); ++i) {
      if (!HoldsOnlyKnownValues(reflection.GetRepeatedMessage(message, field, i))) return false;
    }
  }
  return true;
}

void ApplyClientChanges(const pb::data_sync& changes) {
  TransactionScope transaction;
  ApplyClientResources(changes);
  for (const Section& section : DataSyncSections()) {
    if (section.apply) section.apply(changes);
  }
  transaction.Commit(/*requireSync=*/false);
}

}  // namespace server
