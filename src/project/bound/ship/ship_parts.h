// The player's ship parts as the ship editor's providers see them: entities of one kind, each standing for a ship
// owned (the main ship or a module). Main thread.
#pragma once

#include "project/common.h"
#include "tarnwick/data_structure/entity.h"

namespace project {

/// The entities of a kind in map order, from one snapshot of the entity map taken under its lock: the worker may
/// change the map meanwhile. Empty without a logic runtime.
std::vector<Ref<Entity>> EntitiesOfKindNow(Tid entityTid);

/// The ship tid that the part's property holds; 0 without one.
int64_t ShipTidOf(const Entity& part, Tid shipDynamicPropertyId);
/// The part's state; none without one.
Ptr<Boolean> ShipStateOf(const Entity& part, Tid stateDynamicPropertyId);
/// The display's flag for the part; none until a display has added it.
Ptr<Boolean> PickUpFlagOf(Uid partUid);
/// A part stands on the ship when its state and its pick-up flag are both true.
bool StandsOnShip(const Entity& part, Tid stateDynamicPropertyId);
/// Whether the editor works on the part: its uid is among the Int64 elements of the list. Other elements do not count.
bool IsEdited(Ptr<const ICollectionList> edited, Uid partUid);

}  // namespace project
