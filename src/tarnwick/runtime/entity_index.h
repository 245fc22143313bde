#pragma once

#include <set>

#include "tarnwick/data_structure/entity.h"

namespace tarnwick {

/// Answers what creating an entity asks, without a walk over all of them. It follows the map's real-time events, and so
/// every rollback too. For the worker.
class EntityIndex : public RefCounted {
 public:
  explicit EntityIndex(Ptr<EntityMap> entities);

  std::vector<Ref<Entity>> OfKind(Tid entityTid) const;
  int64_t CountOfKind(Tid entityTid) const;
  int64_t CountChildrenOfKind(Uid parentUid, Tid entityTid) const;
  Uid LargestUid() const { return m_Uids.empty() ? 0 : *m_Uids.rbegin(); }

 private:
  void OnAdded(Ptr<Object> map, const Uid& uid, const Ref<Entity>& entity);
  void OnDeleted(Ptr<Object> map, const Uid& uid, const Ref<Entity>& entity);

  std::set<Uid> m_Uids;
  /// By kind, and then by arrival.
  std::unordered_map<Tid, std::map<uint64_t, Ref<Entity>>> m_Kinds;
  /// By parent and kind.
  std::map<std::pair<Uid, Tid>, int64_t> m_ChildCounts;
  uint64_t m_LastArrival = 0;
};

}  // namespace tarnwick
