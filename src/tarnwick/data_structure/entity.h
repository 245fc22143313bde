#pragma once

#include "tarnwick/data_structure/flow_running.h"

namespace tarnwick {

/// Dynamic properties by tid.
using PropertyMap = Dictionary<int64_t, Object>;

struct EntityData {
  int64_t Uid = 0, Tid = 0, Index = 0, Parent = 0;
  Ref<List<Int64>> Children;
  Ref<Int64> Owner;
  Ref<List<Int64>> Entities;
  Ref<PropertyMap> DynamicPropertyMap;
  Ref<Dictionary<int64_t, FlowRunning>> FlowRunningMap;
  Ref<List<Buff>> BuffList;
  RECORD_FIELDS(Uid, Tid, Index, Parent, Children, Owner, Entities, DynamicPropertyMap, FlowRunningMap, BuffList)
};

/// A thing in the game that flows run on: a plot, a ship, a machine.
class Entity final : public RecordOf<Entity, EntityData> {
  REFLECTED(Entity);

 public:
  using RecordOf::New;
  static Ref<Entity> New(int64_t uid, int64_t tid, int64_t index, int64_t parent);

  int64_t Uid() const { return Get(&EntityData::Uid); }
  /// Its kind: a row of EntityTable.
  int64_t Tid() const { return Get(&EntityData::Tid); }
  /// Its place among those of its kind, from 1. Its level is a dynamic property.
  int64_t Index() const { return Get(&EntityData::Index); }
  /// The uid of the entity that it was created under, or 0.
  int64_t Parent() const { return Get(&EntityData::Parent); }

  /// Uids, also of children that are gone.
  const Ref<List<Int64>>& Children() const { return Members().Children; }
  /// The uid of the entity that owns it, or 0. Ownership has nothing to do with parenthood.
  const Ref<Int64>& Owner() const { return Members().Owner; }
  /// The uids of those that it owns.
  const Ref<List<Int64>>& Entities() const { return Members().Entities; }
  const Ref<PropertyMap>& DynamicPropertyMap() const { return Members().DynamicPropertyMap; }
  /// Its suspended flows, by flow tid.
  const Ref<Dictionary<int64_t, FlowRunning>>& FlowRunningMap() const { return Members().FlowRunningMap; }
  /// Oldest first.
  const Ref<List<Buff>>& BuffList() const { return Members().BuffList; }

  /// None when it has no such property; one of another class is a CastError.
  template <class T = Object>
  Ref<T> GetDynamicProperty(int64_t propertyTid) const {
    return Cast<T>(DynamicPropertyMap()->GetItem(propertyTid));
  }
  /// The position of its oldest buff with that tid, or -1.
  int IndexOfBuff(int64_t buffTid) const;
  /// That buff, or none.
  Ref<Buff> FindBuff(int64_t buffTid) const { return BuffList()->GetItem(IndexOfBuff(buffTid)); }

 private:
  friend class EntityIndex;

  void OnKeyMismatch(const EntityData& own, const EntityData& source) override;
  void Prepare() override;

  /// Orders the entities as the manager's map does; 0 until it has been in there.
  uint64_t m_Arrival = 0;
};

/// Entities by uid.
using EntityMap = Dictionary<int64_t, Entity>;

/// The element of an item event.
inline Ref<Entity> GetEntity(const Reference& reference) { return reference.Get<Ref<Entity>>(); }

}  // namespace tarnwick

extern template class orvanta::RecordOf<tarnwick::Entity, tarnwick::EntityData>;
extern template class orvanta::Dictionary<int64_t, tarnwick::Entity>;
