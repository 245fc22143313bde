// Display data of logic entities and scene sprites: counts, icons and names by level, instance ids.
#include "project/bound/general/entity_by_level.h"
#include "project/bound/general/provider_space.h"
#include "rules/table/entities.schema.h"
#include "tarnwick/data_structure/entity.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {

/// How many logic entities of a tid there are; none before the logic runtime exists.
class DPEntityCount : public DataProviderOf<Int64> {
  REFLECTED(DPEntityCount);

  int64_t entityTid = 0;

  Ref<Object> Initialize() override {
    const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
    if (!logic) return nullptr;
    RegisterCollectionEvent(logic->GetEntities());
    return Int64::New(Count());
  }
  // Entities of other tids leave the value as it is, unassigned.
  void OnItemAdd() override { PublishIfChanged(Count()); }
  void OnItemDeleted() override { PublishIfChanged(Count()); }

  /// Over a snapshot of the map, which the worker may be changing.
  int64_t Count() const {
    const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
    if (!logic) return 0;
    return std::ranges::count_if(logic->GetEntities()->Values(),
                                 [this](const Ref<Entity>& entity) { return entity && entity->Tid() == entityTid; });
  }
};
DESCRIBE(DPEntityCount, kProviderSpace).Field(FIELD(entityTid));

/// One display column of an entity's row at the entity's level; an unlisted level reads the column's last entry.
template <class T, class Column, TableArray<Column> EntityInfoTable::* kColumn>
class EntityAtItsLevel : public DataProviderOf<T> {
  REFLECTED(EntityAtItsLevel);

  Input<Entity> dpEntity;

  static void Describe(DescriptionOf<Self> type) { type.Relied(FIELD(dpEntity)); }
  Ref<Object> Initialize() override {
    this->Watch(dpEntity);
    const Ptr<Entity> entity = dpEntity.Value();
    const Ref<Int64> level = entity->template GetDynamicProperty<Int64>(tarnwick::table::DynamicPropertyCode::LEVEL);
    return AtLevel<EntityInfoTable, Column, T>(entity->Tid(), ValueOf(level), kColumn, Unlisted::LastEntry);
  }
  void OnValueChange() override { this->ReDoInitialize(); }
};

ON_LOAD(EntityAtItsLevel) {
  DescribeAs<EntityAtItsLevel<String, std::string, &EntityInfoTable::icon>>(
      "Project.Tarnwick.DataProvider.DPEntityIcon");
  DescribeAs<EntityAtItsLevel<Int64, int64_t, &EntityInfoTable::name>>("Project.Tarnwick.DataProvider.DPEntityName");
}

/// The instance id of the component's object, not of the component.
class DPComponentInstanceId : public ComputedProvider<Int64> {
  REFLECTED(DPComponentInstanceId);

  Weak<Component> targetComponent;

  int64_t Compute() override { return targetComponent ? targetComponent->Owner()->Id() : 0; }
};
DESCRIBE(DPComponentInstanceId, kProviderSpace).Field(FIELD(targetComponent));

}  // namespace project
