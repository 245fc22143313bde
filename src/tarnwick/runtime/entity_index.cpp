/*
 * Keeps the uids in order, the entities by kind and arrival, and the child counts by parent and
 * kind in step with the entity map's events. The queries only read these containers. OnDeleted
 * finds its entries again by the entity's kind, parent and arrival number, so these must still be
 * what they were when OnAdded ran.
 */
#include "tarnwick/runtime/entity_index.h"

namespace tarnwick {

EntityIndex::EntityIndex(Ptr<EntityMap> entities) {
  entities->OnGenericItemAddRealTime.Add(this, &EntityIndex::OnAdded);
  entities->OnGenericItemDeletedRealTime.Add(this, &EntityIndex::OnDeleted);
}

std::vector<Ref<Entity>> EntityIndex::OfKind(Tid entityTid) const {
  std::vector<Ref<Entity>> entities;
  if (const auto kind = m_Kinds.find(entityTid); kind != m_Kinds.end()) {
    for (const auto& [arrival, entity] : kind->second) entities.push_back(entity);
  }
  return entities;
}

int64_t EntityIndex::CountOfKind(Tid entityTid) const {
  const auto kind = m_Kinds.find(entityTid);
  return kind == m_Kinds.end() ? 0 : std::ssize(kind->second);
}

int64_t EntityIndex::CountChildrenOfKind(Uid parentUid, Tid entityTid) const {
  const auto count = m_ChildCounts.find({parentUid, entityTid});
  return count == m_ChildCounts.end() ? 0 : count->second;
}

void EntityIndex::OnAdded(Ptr<Object>, const Uid& uid, const Ref<Entity>& entity) {
  // One that a rollback brings back has its number already, and with it its old place.
  if (entity->m_Arrival == 0) entity->m_Arrival = ++m_LastArrival;
  m_Uids.insert(uid);
  m_Kinds[entity->Tid()][entity->m_Arrival] = entity;
  ++m_ChildCounts[{entity->Parent(), entity->Tid()}];
}

void EntityIndex::OnDeleted(Ptr<Object>, const Uid& uid, const Ref<Entity>& entity) {
  m_Uids.erase(uid);
  // A kind's inner map stays when its last entity goes; the queries then give an empty list and 0,
  // as for an unknown kind.
  m_Kinds[entity->Tid()].erase(entity->m_Arrival);
  const std::pair siblings(entity->Parent(), entity->Tid());
  if (--m_ChildCounts[siblings] <= 0) m_ChildCounts.erase(siblings);
}

}  // namespace tarnwick
