#include "project/scene/other_player_display_manager.h"

namespace project {

bool OtherPlayerDisplayManager::UidSet::Add(Uid uid) {
  const std::lock_guard lock(m_Mutex);
  return m_Uids.Add(uid);
}

bool OtherPlayerDisplayManager::UidSet::Contains(Uid uid) const {
  const std::lock_guard lock(m_Mutex);
  return m_Uids.Contains(uid);
}

bool OtherPlayerDisplayManager::UidSet::Empty() const {
  const std::lock_guard lock(m_Mutex);
  return m_Uids.Empty();
}

void OtherPlayerDisplayManager::UidSet::Clear() {
  const std::lock_guard lock(m_Mutex);
  m_Uids.Clear();
}

void OtherPlayerDisplayManager::UidMap::Set(Uid uid, Tid containerTid) {
  const std::lock_guard lock(m_Mutex);
  m_Uids.Set(uid, containerTid);
}

bool OtherPlayerDisplayManager::UidMap::Contains(Uid uid) const {
  const std::lock_guard lock(m_Mutex);
  return m_Uids.Contains(uid);
}

Tid OtherPlayerDisplayManager::UidMap::Get(Uid uid) const {
  const std::lock_guard lock(m_Mutex);
  return m_Uids.GetOr(uid, 0);
}

bool OtherPlayerDisplayManager::UidMap::Empty() const {
  const std::lock_guard lock(m_Mutex);
  return m_Uids.Empty();
}

void OtherPlayerDisplayManager::UidMap::Clear() {
  const std::lock_guard lock(m_Mutex);
  m_Uids.Clear();
}

}  // namespace project
