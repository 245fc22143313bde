/*
 * Finds entities in the runtime's entity map and provides them as one picked entity, as the list
 * of a kind, or as the indexes of a kind. Each provider registers for the map's collection events
 * while it initializes; after that a picker chooses afresh through ReDoInitialize, while the two
 * list providers edit their result in place. Readers then climb from a picked entity to its
 * ancestors with GetEntity, or look up its children by uid. Without a TarnwickManager instance,
 * initializing gives null and registers for nothing.
 */
#include "binding/provider/entity/entity_provider.h"

#include "orvanta/data_structure/id_list.h"
#include "orvanta/drawer/attributes.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace binding {
namespace {

Ref<Entity> FindRuntimeEntity(Uid entityUid) {
  Ptr<TarnwickManager> manager = TarnwickManager::Instance();
  return manager ? manager->GetEntity(entityUid) : nullptr;
}

}  // namespace

DESCRIBE(DPEntityBase, "Tarnwick.DataProvider");
DESCRIBE(EntityPicker, "Tarnwick.DataProvider").Field(FIELD(entityTid), "目标对象编号", EntityTidAttribute{});
DESCRIBE(DPEntity, "Tarnwick.DataProvider").Field(FIELD(entityIndex), "对象索引", IntegerPopupAttribute{1, 20, {-1}});
DESCRIBE(EntityReader, "Tarnwick.DataProvider")
    .Relied(FIELD(entity), "对象信息数据提供器")
    .Field(FIELD(entityLevel), "对象层级", IntegerPopupAttribute{1, 10});
DESCRIBE(ChildrenReader, "Tarnwick.DataProvider")
    .Relied(FIELD(entity), "对象信息数据提供器")
    .Field(FIELD(childrenEntityTid), "子对象", EntityTidAttribute{"entity"});

// The climb stops early when a parent is not found: level 5 with a single ancestor moves up once
// and returns that ancestor. A level of 1 or less gives the entity itself.
Ref<Entity> DPEntityBase::GetEntity(int64_t entityLevel) {
  Ref<Entity> entity = Cast<Entity>(Value());
  // An entity whose Tid is 0 counts as none; the parents further up are not tested for this.
  if (!entity || entity->Tid() == 0) return nullptr;
  for (; entityLevel > 1; --entityLevel) {
    Ref<Entity> parent = FindRuntimeEntity(entity->Parent());
    if (!parent) break;
    entity = parent;
  }
  return entity;
}

Ref<Entity> ChildrenReader::ChildOfKind(Uid childUid) const {
  Ref<Entity> child = FindRuntimeEntity(childUid);
  return child && child->Tid() == childrenEntityTid ? child : nullptr;
}

// A uid that finds no entity of the kind is skipped, so positions here need not match those in
// Children().
std::vector<Ref<Entity>> ChildrenReader::ChildrenOfKind() const {
  std::vector<Ref<Entity>> children;
  for (const Ref<Int64>& uid : entity->Children()) {
    if (Ref<Entity> child = ChildOfKind(ValueOf(uid))) children.push_back(child);
  }
  return children;
}

// Picking one entity.

Ref<Object> EntityPicker::Initialize() {
  if (!TarnwickManager::Instance()) return nullptr;
  RegisterCollectionEvent(TarnwickManager::Instance()->GetEntities());
  // Accepts may read an input, as in DPEntityByIndex, so a changed input has to lead to a new pick
  // through OnValueChange.
  WatchInputs();
  return Pick();
}

// Runs after Initialize has checked the manager, which it uses unchecked. When several entities
// are accepted, the map's order decides.
Ref<Entity> EntityPicker::Pick() {
  for (const auto& [uid, entity] : TarnwickManager::Instance()->GetEntities()) {
    if (Accepts(*entity)) return entity;
  }
  return nullptr;
}

// The newcomer is not taken directly: the new pick searches again, so an earlier match in the map
// still wins.
void EntityPicker::OnEachItemAdd(const ItemEvent& item) {
  if (Heeds(*item.Element<Entity>())) ReDoInitialize();
}

void EntityPicker::OnEachItemDeleted(const ItemEvent& item) {
  // By identity: a deleted entity may have been recycled by now, and have lost its uid.
  if (Same(item.Element(), CurrentValue())) ReDoInitialize();
}

// Shared by all DPEntity providers. With constinit no initializer runs at startup that could
// overwrite a callback set by then.
constinit Callback<bool(Ptr<Component>, Uid)> DPEntity::FilterCallback;

bool DPEntity::Accepts(const Entity& entity) {
  return entity.Tid() == entityTid && entity.Index() == entityIndex &&
         (!FilterCallback || FilterCallback(this, entity.Uid()));
}

// Keeps the inherited Heeds, so unlike DPEntity it ignores arrivals while it has an entity.
class DPEntityByIndex : public EntityPicker {
  REFLECTED(DPEntityByIndex);

  Input<Int64> dataProvider;

  bool Accepts(const Entity& entity) override { return entity.Tid() == entityTid && entity.Index() == *dataProvider; }
};
DESCRIBE(DPEntityByIndex, "Tarnwick.DataProvider").Relied(FIELD(dataProvider), "对象索引");

/// An `entityTid` of 0 accepts any kind.
class DPEntityByUid : public EntityPicker {
  REFLECTED(DPEntityByUid);

  Input<Int64> dataProvider;

  bool Accepts(const Entity& entity) override {
    return entity.Uid() == *dataProvider && (entityTid == 0 || entity.Tid() == entityTid);
  }
  // The uid is not compared; an arrival with another uid only costs a lookup that finds nothing
  // again.
  bool Heeds(const Entity& added) override { return !CurrentValue() && (entityTid == 0 || added.Tid() == entityTid); }
  Ref<Entity> Pick() override {
    Ref<Entity> entity = FindRuntimeEntity(*dataProvider);
    return entity && Accepts(*entity) ? entity : nullptr;
  }
};
DESCRIBE(DPEntityByUid, "Tarnwick.DataProvider").Relied(FIELD(dataProvider), "对象唯一编号");

// Listing the entities of a kind.

/// Its value is a list, so it has no entity for GetEntity to give.
class DPEntities : public DataProviderOf<List<Entity>, DPEntityBase> {
  REFLECTED(DPEntities);

  int64_t entityTid = 0;

  int64_t EntityTid() const override { return entityTid; }

  Ref<Object> Initialize() override {
    if (!TarnwickManager::Instance()) return nullptr;
    const Ref<EntityMap>& entities = TarnwickManager::Instance()->GetEntities();
    RegisterCollectionEvent(entities);
    auto list = List<Entity>::New();
    for (const auto& [uid, entity] : entities) {
      if (entity->Tid() == entityTid) list->AddItem(entity);
    }
    return list;
  }
  void OnEachItemAdd(const ItemEvent& item) override {
    const Ref<Entity> entity = item.Element<Entity>();
    if (entity->Tid() == entityTid && !Result()->Contains(entity)) Result()->AddItem(entity);
  }
  void OnEachItemDeleted(const ItemEvent& item) override {
    const Ref<Entity> entity = item.Element<Entity>();
    // Nothing is read from the entity, which may be recycled already; identity alone finds its
    // place.
    Result()->DelItem(Result()->GetItemIndexWhere([&](const Ref<Entity>& each) { return Same(each, entity); }));
  }
};
DESCRIBE(DPEntities, "Tarnwick.DataProvider").Field(FIELD(entityTid), "目标对象编号", EntityTidAttribute{});

/// Starts with one index for each entity; one that arrives later adds its index only if that is not listed. An index
/// is listed no more often than the entities that still hold it.
class DPEntityIndexes : public DataProviderOf<List<Int64>> {
  REFLECTED(DPEntityIndexes);

  int64_t entityTid = 0;

  Ref<Object> Initialize() override {
    if (!TarnwickManager::Instance()) return nullptr;
    const Ref<EntityMap>& entities = TarnwickManager::Instance()->GetEntities();
    RegisterCollectionEvent(entities);
    // Entries of an earlier run would count as holders and keep indexes listed that no entity has.
    m_IndexByUid.Clear();
    for (const auto& [uid, entity] : entities) {
      if (entity->Tid() == entityTid) m_IndexByUid.Set(uid, entity->Index());
    }
    return List<Int64>::New(m_IndexByUid.Values());
  }
  // The Int64 elements were made for this list, unlike the entities in DPEntities, so they are
  // recycled with it.
  void Dispose() override { RecycleElements(Result()); }

  void OnEachItemAdd(const ItemEvent& item) override {
    const Ref<Entity> entity = item.Element<Entity>();
    if (entity->Tid() != entityTid) return;
    // Recorded even if the index is listed already, because the count at a deletion needs every
    // holder.
    m_IndexByUid.Set(item.key.int64Value(), entity->Index());
    AddIfAbsent(*Result(), entity->Index());
  }
  // Two entities with index 3 at the start give [3, 3], and a third arriving adds nothing. When
  // one leaves, 2 are listed and 2 hold, so both stay; when another leaves, 2 exceeds 1 and one
  // copy goes.
  void OnEachItemDeleted(const ItemEvent& item) override {
    const int64_t* found = m_IndexByUid.Find(item.key.int64Value());
    if (!found) return;
    // Copied first, as the removal below ends the life of what found points to.
    const int64_t index = *found;
    m_IndexByUid.Remove(item.key.int64Value());
    // A newcomer whose index was listed already added no copy, so its leaving must not take the copy that the
    // entities still here are shown by.
    int listed = 0, holding = 0;
    for (const Ref<Int64>& each : *Result()) listed += ValueOf(each) == index;
    for (const auto& [uid, held] : m_IndexByUid) holding += held == index;
    if (listed > holding) Recycle(Result()->DelItem(Result()->GetItemIndexByValue(index)));
  }

  /// A deleted entity may have been recycled before its event is heard.
  OrderedMap<Uid, int64_t> m_IndexByUid;
};
DESCRIBE(DPEntityIndexes, "Tarnwick.DataProvider").Field(FIELD(entityTid), "目标对象", EntityTidAttribute{});

}  // namespace binding
