// The inventory's rules, as the tables have them.
#include "rules/interface_implement/resource/resource_implement.h"

#include "orvanta/localization/localization_manager.h"
#include "orvanta/resource/resource_manager.h"
#include "rules/structure/resource_utility.h"
#include "rules/table/capsule.schema.h"
#include "rules/table/container.schema.h"
#include "rules/table/resource.schema.h"
#include "tarnwick/table/logic_code.schema.h"

namespace rules {
namespace {

// Null if either the resource or its storage class has no row. The callers give that their own
// meaning: GetResourceContainer answers 0, GetResourceMaxSuperposition answers without a limit.
RowPtr<ResourceDBTypeTable> StorageClassOf(Tid resourceTid) {
  const auto row = ResourceTable::Get(resourceTid);
  return row ? ResourceDBTypeTable::Get(row->db_type) : RowPtr<ResourceDBTypeTable>();
}

/// The rows of a resource's types, as far as they exist.
std::vector<RowPtr<ResourceTypeTable>> TypeRowsOf(Tid resourceTid) {
  std::vector<RowPtr<ResourceTypeTable>> types;
  const auto row = ResourceTable::Get(resourceTid);
  if (!row) return types;
  for (const Tid type : row->type) {
    if (const auto typeRow = ResourceTypeTable::Get(type)) types.push_back(typeRow);
  }
  return types;
}

/// For a resource's row or a type's. A maximum that is 0 or left out is none.
template <class Row>
int64_t CappedDefault(const Row& row, int index) {
  // `max_values` may be shorter than `values`. With values 5, 30, 8 and maxima 0, 20, the defaults
  // are 5, 20 and 8.
  const int64_t maximum = index < row.max_values.Count() ? row.max_values[index] : 0;
  return maximum == 0 ? row.values[index] : std::min(row.values[index], maximum);
}

int64_t MillisecondsPerUnit(Tid timeResourceTid) {
  switch (timeResourceTid) {
    case ResourceCode::SECOND:
      return 1'000;
    case ResourceCode::MINUTE:
      return 60'000;
    case ResourceCode::HOUR:
      return 3'600'000;
    case ResourceCode::DAY:
      return 86'400'000;
    case ResourceCode::WEEK:
      return 604'800'000;
    default:
      // A TIME resource that is none of these units adds no milliseconds to a package.
      return 0;
  }
}

int64_t LevelOfResource(Tid resourceTid) {
  const auto row = ResourceTable::Get(resourceTid);
  return row ? row->level : 0;
}

}  // namespace

std::shared_ptr<ResourceImplement> ResourceImplement::Installed() {
  // Null if no external action is set or if it is of another class, so callers have to check.
  return std::dynamic_pointer_cast<ResourceImplement>(ResourceManager::ExternalAction());
}

// Resources.

std::optional<ResourceImplement::BindEntity> ResourceImplement::GetBindEntity(Tid resourceTid) const {
  const auto capsule = CapsuleTable::Get(resourceTid);
  if (!capsule) return std::nullopt;
  BindEntity entity{.flowTid = capsule->flow_tid};
  // A capsule without a property row still binds its flow; the map then just stays empty.
  if (const auto row = CapsuleDynamicPropertyTable::Get(capsule->property)) {
    for (int i = 0; i < row->properties.Count(); ++i) entity.dynamicPropertyMap.Set(row->properties[i], row->values[i]);
  }
  return entity;
}

bool ResourceImplement::IsResourceType(Tid resourceTid, Tid resourceType) const {
  const auto row = ResourceTable::Get(resourceTid);
  return row && row->type.Contains(resourceType);
}

bool ResourceImplement::IsBox(Tid resourceTid) const { return IsResourceType(resourceTid, ResourceTypeCode::BOX); }

std::optional<std::string> ResourceImplement::GetResourceName(Tid resourceTid) const {
  const auto row = ResourceTable::Get(resourceTid);
  return LocalizationManager::Instance()->GetString(row ? row->name : 0);
}

ResourceImplement::Extras ResourceImplement::GetResourceExtraDefault(Tid resourceTid) const {
  const auto row = ResourceTable::Get(resourceTid);
  if (!row) return {};
  CountMap overrides;
  // These values are not extras yet. They are looked up by property id while the types are walked
  // below.
  for (int i = 0; i < row->properties.Count(); ++i) overrides.Set(row->properties[i], CappedDefault(*row, i));

  Extras extras;
  for (const auto& type : TypeRowsOf(resourceTid)) {
    for (int i = 0; i < type->properties.Count(); ++i) {
      // If a type lists property A with 10 and the resource's own row gives A 15 and B 3, the
      // stack gets A with 15. B is left out, since no type of the resource names it.
      const int64_t* own = overrides.Find(type->properties[i]);
      extras.emplace_back(type->properties[i], Int64::New(own ? *own : CappedDefault(*type, i)));
    }
  }
  return extras;
}

int64_t ResourceImplement::GetResourceExtraMax(Tid resourceTid, int64_t propertyId) const {
  return ResourceUtility::GetPropertyMaxValue(resourceTid, propertyId);
}

Tid ResourceImplement::GetResourceContainer(Tid resourceTid) const {
  const auto storage = StorageClassOf(resourceTid);
  return storage ? storage->container : 0;
}

int64_t ResourceImplement::GetResourceMaxSuperposition(Tid resourceTid) const {
  const auto storage = StorageClassOf(resourceTid);
  return storage ? storage->repeat_num : std::numeric_limits<int64_t>::max();
}

ResourceImplement::Package ResourceImplement::ParseResourcePackage(Tid packageTid, const CountTransform& func) const {
  const auto row = ResourcePackageTable::Get(packageTid);
  if (!row) return {};
  // `func` may be empty, and then the table's numbers go through unchanged.
  const auto transformed = [&](int64_t value) { return func ? func(value) : value; };

  Package package;
  for (int i = 0; i < row->resource.Count(); ++i) {
    const Tid tid = row->resource[i];
    const auto resource = ResourceTable::Get(tid);
    if (!resource || !resource->type) continue;
    // Time is converted before it is transformed: 2 of HOUR become 7,200,000 ms, and a `func` that
    // doubles makes that 14,400,000. For other resources `func` gets the bare count, so it has to
    // suit both units.
    if (resource->type.Contains(ResourceTypeCode::TIME)) {
      package.time += transformed(row->count[i] * MillisecondsPerUnit(tid));
    } else {
      package.resources.emplace_back(tid, transformed(row->count[i]));
    }
  }
  return package;
}

// Resources that hold others.

int64_t ResourceImplement::GetExtraTidByContainerResourceTid() const { return ResourcePropertyCode::RESOURCE_TID; }

int64_t ResourceImplement::GetExtraTidByContainerResourceCount() const { return ResourcePropertyCode::RESOURCE_COUNT; }

bool ResourceImplement::IsContainer(Tid resourceTid) const {
  return IsResourceType(resourceTid, ResourceTypeCode::CONTAINER);
}

bool ResourceImplement::CanHold(Tid containerTid, Tid resourceTid) const {
  const auto row = ContainerTable::Get(containerTid);
  // One matching type is enough. A container without a row holds nothing.
  return row && std::ranges::any_of(row->types, [&](Tid type) { return IsResourceType(resourceTid, type); });
}

int64_t ResourceImplement::GetContainerCapacity(Tid containerTid) const {
  const auto row = ContainerTable::Get(containerTid);
  return row ? row->capacity : 0;
}

bool ResourceImplement::RequireContainerHold(Tid resourceTid) const {
  return IsResourceType(resourceTid, ResourceTypeCode::LIQUID);
}

// Containers.

ContainerType ResourceImplement::GetContainerType(Tid containerTid) const {
  const auto row = ResourceContainerTable::Get(containerTid);
  // Whatever isn't marked CURRENCY counts as a resource container, and so does a tid without a
  // row.
  return row && row->type == ResourceContainerTypeCode::CURRENCY ? ContainerType::Currency : ContainerType::Resource;
}

std::vector<Tid> ResourceImplement::GetContainerChildrenType(Tid containerTid) const {
  const auto row = ResourceContainerTable::Get(containerTid);
  return row ? row->children.ToVector() : std::vector<Tid>();
}

int64_t ResourceImplement::GetSorting(Tid resourceTid) {
  // Kept optional so that the first rank found is taken as it is, even a negative one, instead of
  // being compared with a made-up start value.
  std::optional<int64_t> rank;
  for (const auto& type : TypeRowsOf(resourceTid)) {
    // The largest rank among the types wins, and 0 means that a type has none. Sortings 0, 3 and 8
    // give 8; with nothing but zeros the resource gets 2147483647 and so lands behind the ranked
    // ones.
    if (type->sorting != 0) rank = std::max(rank.value_or(type->sorting), type->sorting);
  }
  return rank.value_or(std::numeric_limits<int32_t>::max());
}

void ResourceImplement::Sorting(Ptr<ResourceContainer> container) {
  container->Resources()->Sort([](const Ref<Resource>& a, const Ref<Resource>& b) {
    const Tid first = a->Tid(), second = b->Tid();
    // Stacks of one resource share rank, level and tid, so their count alone decides, with the
    // operands swapped to put the larger first.
    if (first == second) return b->Count() <=> a->Count();
    // Level and tid are taken from the opposite side, which turns their order round while the rank
    // still ascends. Rank 2 comes before rank 5; at equal rank level 4 comes before level 1; at
    // equal level tid 900 comes before 800. As the tids differ here, the two sides never tie.
    return std::tuple(GetSorting(first), LevelOfResource(second), second) <=>
           std::tuple(GetSorting(second), LevelOfResource(first), first);
  });
}

}  // namespace rules
