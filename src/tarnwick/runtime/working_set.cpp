#include "tarnwick/runtime/working_set.h"

#include "tarnwick/external_action/host_interfaces.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace tarnwick {
namespace {

using StorageTarget = DynamicPropertyGroupTable::StorageTarget;

template <class Table>
const Table& LogicRow(Tid tid) {
  const RowPtr<Table> row = Table::Get(tid);
  if (!row) throw AbsentError(Format("{0} has no row [{1}]", Table::s_Table.Name(), tid));
  return *row;
}

/// Where one property is kept, seen from one entity.
struct PropertyHome {
  StorageTarget target;
  /// Whom a change is reported for: the entity that stores it, or the run's own for a global property.
  Ref<Entity> owner;
  /// None when it is kept nowhere, or on an entity that does not exist yet.
  Ref<PropertyMap> map;
};

/// The farthest ancestor, when there are fewer than that.
Ref<Entity> AncestorAtLevel(Ref<Entity> entity, int32_t level) {
  for (; entity && level > 1; --level) {
    Ref<Entity> parent = TarnwickManager::Instance()->GetEntity(entity->Parent());
    if (!parent) break;
    entity = std::move(parent);
  }
  return entity;
}

const DynamicPropertyGroupTable& GroupOf(Tid propertyTid) {
  return LogicRow<DynamicPropertyGroupTable>(LogicRow<DynamicPropertyTable>(propertyTid).groupId);
}

PropertyHome HomeOf(Tid propertyTid, Ptr<Entity> entity) {
  const auto& group = GroupOf(propertyTid);
  switch (group.target) {
    case StorageTarget::None:
      return {group.target};
    case StorageTarget::Group:
      return {group.target, entity, TarnwickManager::Instance()->GetDynamicProperties()};
    case StorageTarget::Entity: {
      const Ref<Entity> owner = AncestorAtLevel(entity, group.targetLevel);
      return {group.target, owner, owner ? owner->DynamicPropertyMap() : nullptr};
    }
  }
  throw Error(Format("Property group [{0}] has the unknown target {1}", group.tid, group.target));
}

bool Lists(const std::vector<Tid>& tids, Tid tid) { return std::ranges::find(tids, tid) != tids.end(); }

/// By their real tids, each once: those of the flow's units, and after them, from `unitCount` on, those of its
/// resources. One kept nowhere is none of the run's business, so a main key of that kind is still read from the entity.
std::vector<Tid> PropertiesOf(const FlowVariant& flow, size_t* unitCount = nullptr) {
  std::vector<Tid> tids;
  const auto add = [&](Tid tid) {
    if (!Lists(tids, tid) && GroupOf(tid).target != StorageTarget::None) tids.push_back(tid);
  };
  TarnwickUtility::Foreach(flow.computeUnits, [&](const FlowNode& node) {
    for (Tid own : LogicRow<ComputeUnitTable>(node.computeUnitTid).dynamicProperties) {
      add(node.dynamicPropertyMap.GetOr(own, own));
    }
  });
  if (unitCount) *unitCount = tids.size();
  std::ranges::for_each(flow.resourceLinkedDynamicProperties, add);
  return tids;
}

/// With `ownOnly`, a missing value deletes nothing but the entity's own: a main key is read from the entity itself,
/// so its absence there says nothing of one kept elsewhere.
void WriteBack(Tid propertyTid, Ptr<Object> value, Ptr<Entity> entity, bool announce, bool ownOnly = false) {
  const PropertyHome home = HomeOf(propertyTid, entity);
  if (home.target == StorageTarget::None) return;
  if (ownOnly && !value && !(home.target == StorageTarget::Entity && Same(home.owner, entity))) return;
  if (home.map) {
    // An entity takes the new object itself; a global property keeps its object, and takes the value.
    const bool replaced = home.target == StorageTarget::Entity && !Same(home.map->GetItem(propertyTid), value);
    if (replaced) home.map->DelItem(propertyTid);
    home.map->SetItem(propertyTid, value);
  }
  const auto& changed = TarnwickManager::Instance()->DynamicPropertyChangeEvent;
  if (announce && !changed.Empty()) changed.Raise(home.owner, propertyTid, value ? value->GetValue() : Any(), false);
}

}  // namespace

WorkingSet::WorkingSet(const FlowVariant& flow, Ptr<Entity> entity) : m_Listed(PropertiesOf(flow, &m_UnitCount)) {
  if (IResource* resources = GetExternalAction<IResource>()) m_AllLinked = resources->GetLinkedDynamicProperties();
  m_Linked = m_AllLinked;
  m_MainKeys = LogicRow<EntityTable>(flow.entityTid).mainDynamicPropertyIds.ToVector();
  const auto isListed = [this](Tid tid) { return Lists(m_Listed, tid); };
  std::erase_if(m_Linked, isListed);
  std::erase_if(m_MainKeys, isListed);

  m_Values->OpenHistory();
  ReadAll(entity);
}

void WorkingSet::Reload(RowPtr<FlowVariant> flow, Ptr<Entity> entity) {
  m_Values->Clear();
  ReadAll(entity);
  if (!flow) return;
  for (Tid tid : PropertiesOf(*flow)) Read(tid, entity);
}

void WorkingSet::ReadAncestors(Ptr<Entity> entity) {
  for (const std::vector<Tid>* tids : {&m_Listed, &m_Linked}) {
    for (Tid tid : *tids) {
      const PropertyHome home = HomeOf(tid, entity);
      if (home.map && !Same(home.owner, entity)) Put(tid, home.map->GetItem(tid));
    }
  }
}

void WorkingSet::Apply(Ptr<Entity> entity, bool announce) const {
  for (Tid tid : m_Listed) WriteBack(tid, m_Values->GetItem(tid), entity, announce);
  for (Tid tid : m_MainKeys) WriteBack(tid, m_Values->GetItem(tid), entity, announce, /*ownOnly=*/true);
  for (Tid tid : m_Linked) {
    const Ref<Object> value = m_Values->GetItem(tid);
    if (value || Lists(m_MainKeys, tid)) WriteBack(tid, value, entity, announce, /*ownOnly=*/true);
  }
}

void WorkingSet::ReadAll(Ptr<Entity> entity) {
  // In the order in which the run finds them, which is the order of its keys: its units' own, the linked ones, those
  // of its resources.
  const auto units = std::span(m_Listed).first(m_UnitCount);
  for (Tid tid : units) Read(tid, entity);
  for (Tid tid : m_AllLinked) {
    if (std::ranges::find(units, tid) == units.end()) Read(tid, entity);
  }
  for (Tid tid : std::span(m_Listed).subspan(m_UnitCount)) Read(tid, entity);
  // The entity's own, whatever their group says, even over a linked value; none without an entity.
  for (Tid tid : m_MainKeys) {
    if (const Ref<Object> own = entity ? entity->GetDynamicProperty(tid) : nullptr) {
      m_Values->SetItem(tid, own);
    } else {
      m_Values->DelItem(tid);
    }
  }
}

void WorkingSet::Read(Tid propertyTid, Ptr<Entity> entity) {
  if (const Ref<PropertyMap> map = HomeOf(propertyTid, entity).map) Put(propertyTid, map->GetItem(propertyTid));
}

void WorkingSet::Put(Tid propertyTid, Ptr<Object> value) {
  if (value && !m_Values->ContainsKey(propertyTid)) m_Values->SetItem(propertyTid, value);
}

}  // namespace tarnwick
