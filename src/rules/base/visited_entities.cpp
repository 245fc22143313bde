#include "rules/base/visited_entities.h"

namespace project {

bool VisitedEntities::UidSet::Add(Uid uid) {
  const std::lock_guard lock(m_Mutex);
  return m_Uids.Add(uid);
}

bool VisitedEntities::UidSet::Contains(Uid uid) const {
  const std::lock_guard lock(m_Mutex);
  return m_Uids.Contains(uid);
}

bool VisitedEntities::UidSet::Empty() const {
  const std::lock_guard lock(m_Mutex);
  return m_Uids.Empty();
}

void VisitedEntities::UidSet::Clear() {
  const std::lock_guard lock(m_Mutex);
  m_Uids.Clear();
}

void VisitedEntities::UidMap::Set(Uid uid, Tid containerTid) {
  const std::lock_guard lock(m_Mutex);
  m_Uids.Set(uid, containerTid);
}

bool VisitedEntities::UidMap::Contains(Uid uid) const {
  const std::lock_guard lock(m_Mutex);
  return m_Uids.Contains(uid);
}

Tid VisitedEntities::UidMap::Get(Uid uid) const {
  const std::lock_guard lock(m_Mutex);
  return m_Uids.GetOr(uid, 0);
}

bool VisitedEntities::UidMap::Empty() const {
  const std::lock_guard lock(m_Mutex);
  return m_Uids.Empty();
}

void VisitedEntities::UidMap::Clear() {
  const std::lock_guard lock(m_Mutex);
  m_Uids.Clear();
}

}  // namespace project
