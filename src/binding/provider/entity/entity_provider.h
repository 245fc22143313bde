#pragma once

#include "binding/base/data_provider_of.h"
#include "binding/common.h"
#include "tarnwick/data_structure/entity.h"

namespace binding {

/// The provider of one logic entity, which every component that works on an entity points at.
class DPEntityBase : public DataProvider {
  REFLECTED(DPEntityBase);

 public:
  const TypeInfo& Type() const override { return TypeOf<Entity>(); }
  /// The kind that it is meant to provide.
  virtual int64_t EntityTid() const = 0;

  /// Level 1 is the entity itself, 2 its parent, and so on up to the highest ancestor there is. None without an entity.
  Ref<Entity> GetEntity(int64_t entityLevel);
};

using EntityInput = Input<Entity, DPEntityBase>;

/// Picks an entity out of the logic runtime's, and picks again when that one goes or a better one may have come.
class EntityPicker : public DPEntityBase {
  REFLECTED(EntityPicker);

 public:
  int64_t entityTid = 0;

  int64_t EntityTid() const override { return entityTid; }

 protected:
  virtual bool Accepts(const Entity& entity) = 0;
  /// The first that it accepts.
  virtual Ref<Entity> Pick();
  /// Whether an entity that arrives makes it choose again: while it has none, one of its kind.
  virtual bool Heeds(const Entity& added) { return !CurrentValue() && added.Tid() == entityTid; }

 private:
  Ref<Object> Initialize() override;
  void OnValueChange() override { ReDoInitialize(); }
  void OnEachItemAdd(const ItemEvent& item) override;
  void OnEachItemDeleted(const ItemEvent& item) override;
};

/// The first entity of a kind that has a certain index.
class DPEntity : public EntityPicker {
  REFLECTED(DPEntity);

 public:
  /// (provider, entity uid): while set, only the entities that it accepts are provided.
  static Callback<bool(Ptr<Component>, Uid)> FilterCallback;

  int64_t entityIndex = 1;

 private:
  bool Accepts(const Entity& entity) override;
  /// Each that it accepts, so that the first is chosen again; those that read it hear of the rebuild.
  bool Heeds(const Entity& added) override { return Accepts(added); }
};

/// The base of providers that read an entity, or one of its ancestors: `ComputedProvider<Int64, EntityReader>`.
class EntityReader : public DataProvider {
  REFLECTED(EntityReader);

 public:
  EntityInput entity;
  int64_t entityLevel = 1;

 protected:
  Ref<Entity> TargetEntity() const { return entity.Provider()->GetEntity(entityLevel); }
};

/// The base of providers that read an entity's children of one kind.
class ChildrenReader : public DataProvider {
  REFLECTED(ChildrenReader);

 public:
  EntityInput entity;
  int64_t childrenEntityTid = 0;

 protected:
  /// None unless it exists and is of the kind.
  Ref<Entity> ChildOfKind(Uid childUid) const;
  /// In the order of the entity's list.
  std::vector<Ref<Entity>> ChildrenOfKind() const;
};

}  // namespace binding
