/*
 * Answers questions about ship parts from two sources, a part's dynamic properties and the
 * isometric display's pick-up map keyed by uid, and keeps no result between calls.
 */
#include "project/bound/ship/ship_parts.h"

#include "project/isometric/display/ship_display.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {

std::vector<Ref<Entity>> EntitiesOfKindNow(Tid entityTid) {
  std::vector<Ref<Entity>> parts;
  const Ptr<TarnwickManager> manager = TarnwickManager::Instance();
  if (!manager) return parts;
  const auto items = manager->GetEntities()->Items();
  for (const CollectionItem& item : *items) {
    const Ref<Entity> entity = As<Entity>(item.element);
    // The cast gives null for an element that is no Entity, so the null test must come before
    // Tid().
    if (entity && entity->Tid() == entityTid) parts.push_back(entity);
  }
  return parts;
}

int64_t ShipTidOf(const Entity& part, Tid shipDynamicPropertyId) {
  return ValueOf(As<Int64>(part.DynamicPropertyMap()->GetItem(shipDynamicPropertyId)));
}

Ptr<Boolean> ShipStateOf(const Entity& part, Tid stateDynamicPropertyId) {
  return As<Boolean>(part.DynamicPropertyMap()->GetItem(stateDynamicPropertyId));
}

Ptr<Boolean> PickUpFlagOf(Uid partUid) { return ShipDisplayForIsometric::PickUpStateMap()->GetItem(partUid); }

bool StandsOnShip(const Entity& part, Tid stateDynamicPropertyId) {
  // A missing state or flag counts as false, so a part that no display has added yet does not
  // stand on the ship.
  return ValueOf(ShipStateOf(part, stateDynamicPropertyId)) && ValueOf(PickUpFlagOf(part.Uid()));
}

bool IsEdited(Ptr<const ICollectionList> edited, Uid partUid) {
  if (!edited) return false;
  for (const Ref<Object>& element : *edited) {
    const Ref<Int64> uid = As<Int64>(element);
    // Compares values, not objects: with 7, a non-Int64 and 9 in the list, uid 9 passes over the
    // first two and matches the third.
    if (uid && uid->Value() == partUid) return true;
  }
  return false;
}

}  // namespace project
