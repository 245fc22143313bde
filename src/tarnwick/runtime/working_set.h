#pragma once

#include "tarnwick/runtime/tarnwick_utility.h"

namespace tarnwick {

/// The dynamic properties that one run may touch, gathered from wherever they are stored. It holds the owners' own
/// objects, so a change in place needs no write-back; a new, replaced or deleted property does. It is part of the
/// transaction that is open when it is made.
class WorkingSet {
 public:
  WorkingSet(const FlowVariant& flow, Ptr<Entity> entity);

  PropertyMap& Values() const { return *m_Values; }

  /// Starts afresh from what the owners hold, after a nested run. `flow` is the variant that the run has come to.
  void Reload(RowPtr<FlowVariant> flow, Ptr<Entity> entity);
  /// Adds what is stored above an entity that the run has just created, which could not be reached before.
  void ReadAncestors(Ptr<Entity> entity);
  /// Whether a property is linked to a resource, which any unit may touch.
  bool IsLinked(Tid propertyTid) const { return std::ranges::find(m_AllLinked, propertyTid) != m_AllLinked.end(); }
  /// Writes it to its owners. With `announce`, each property raises DynamicPropertyChangeEvent.
  void Apply(Ptr<Entity> entity, bool announce) const;

 private:
  void ReadAll(Ptr<Entity> entity);
  void Read(Tid propertyTid, Ptr<Entity> entity);
  void Put(Tid propertyTid, Ptr<Object> value);

  const Ref<PropertyMap> m_Values = PropertyMap::New();
  /// How many of m_Listed are its units' own; set with it, and so declared before it.
  size_t m_UnitCount = 0;
  /// Those of the flow's units, then those of its resources. One of them that the set lacks at the end has been
  /// deleted.
  std::vector<Tid> m_Listed;
  /// Written back only if present, unless they are main keys too.
  std::vector<Tid> m_Linked;
  std::vector<Tid> m_AllLinked;
  /// Read from the entity itself, and written back like the listed ones.
  std::vector<Tid> m_MainKeys;
};

}  // namespace tarnwick
