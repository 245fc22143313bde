// What the server says: the login data, replies and pushes.
#include "orvanta/thread/thread_manager.h"
#include "tarnwick/runtime/auto_flush.h"
#include "tarnwick/runtime/flow_run.h"
#include "tarnwick/runtime/server_entry.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace tarnwick {
namespace {

bool HaveSameKeys(const Entity& a, const Entity& b) {
  return a.Tid() == b.Tid() && a.Index() == b.Index() && a.Parent() == b.Parent();
}

}  // namespace

void TarnwickManager::OnLogin(Ref<EntityMap> entities, Ref<PropertyMap> properties) {
  // After an earlier login the uid may stand for another entity, whose contents this one could not take.
  for (const auto& [uid, entity] : entities) {
    if (const Ref<Entity> held = GetEntity(uid); held && !HaveSameKeys(*held, *entity)) RemoveEntity(uid);
  }
  m_EntityMap->SetValue(entities);
  m_DynamicPropertyMap->SetValue(properties);
  entities->Recycle();
  properties->Recycle();

  for (const auto& [uid, entity] : m_EntityMap) {
    for (Tid flowTid : entity->FlowRunningMap()->Keys()) Guarded([&] { m_AutoFlush->Record(entity, flowTid); });
  }
  if (m_EntityMap->Count() == 0) RunStartupFlows();
}

void TarnwickManager::RunStartupFlows() {
  for (const StartupTable& row : StartupTable::Get()) {
    const bool done = DoInternal({0, row.flowTid}, {});
    // Its step's error, if any, is nobody's to show.
    ComputeUnit::ExtractError();
    if (!done) Log::Error("初始化执行流程失败！[{0}]", row.flowTid);
  }
}

void TarnwickManager::OnReceiveMessage(const TarnwickReceiveMessage& message) {
  DoAtNextChance(this, [=, this] { ApplyMessage(message, /*isReply=*/false); }, "TarnwickManager.OnReceiveMessage");
}

void TarnwickManager::OnDynamicChanged(Ptr<Entity> entity, Tid propertyTid, const Any& value) {
  DynamicPropertyChangeEvent.Raise(entity, propertyTid, value, true);
}

void TarnwickManager::ApplyMessage(const TarnwickReceiveMessage& message, bool isReply) {
  TransactionScope transaction;
  for (Uid uid : message.deletedEntityUidList) RemoveEntity(uid);
  for (Tid tid : message.deletedDynamicPropertyList) m_DynamicPropertyMap->DelItem(tid);
  for (const auto& [uid, entity] : message.entityMap) {
    ApplyServerEntry("entity", uid, [&] { HandleEntityAddOrModify(uid, entity); });
  }
  for (const auto& [tid, value] : message.dynamicPropertyMap) {
    ApplyServerEntry("dynamic property", tid, [&] { HandleDynamicAddOrModify(tid, value); });
  }
  if (isReply) HandleDataPersistent();
  transaction.Commit(/*requireSync=*/false);
}

void TarnwickManager::HandleEntityAddOrModify(Uid uid, Ptr<Entity> entity) {
  if (entity->Uid() != uid) throw KeyError(Format("its own uid is {0}", entity->Uid()));
  if (Same(GetEntity(uid), entity)) return;
  m_EntityMap->SetItem(uid, entity);
  for (Tid flowTid : entity->FlowRunningMap()->Keys()) WatchIfAutoFlush(uid, flowTid);
}

void TarnwickManager::HandleDynamicAddOrModify(Tid propertyTid, Ptr<Object> value) {
  if (!Same(GetDynamicProperty(propertyTid), value)) m_DynamicPropertyMap->SetItem(propertyTid, value);
}

void TarnwickManager::WatchIfAutoFlush(Uid entityUid, Tid flowTid) {
  const Ref<Entity> entity = GetEntity(entityUid);
  const RowPtr<EntityFlowTable> flow = EntityFlowTable::Get(flowTid);
  if (entity && flow && flow->autoFlush && entity->FlowRunningMap()->ContainsKey(flowTid)) {
    AddToAutoFlush(entityUid, flowTid);
  }
}

}  // namespace tarnwick
