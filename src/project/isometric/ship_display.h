// What the buildings, decorations and connectors on a ship need of the display that shows the ship.
#pragma once

#include "engine/scene/component.h"
#include "orvanta/data_structure/scalar.h"
#include "project/common.h"

namespace project {

/// Shows the player's ship, one scene object per ship entity. Main thread.
class ShipDisplayForIsometric : public Component {
  REFLECTED(ShipDisplayForIsometric);

 public:
  /// The ordinary displays, those of the own ship, in the order they were created.
  static const std::vector<Weak<ShipDisplayForIsometric>>& Instances() { return s_Instances; }
  /// The simple-load switch of the last ordinary display created; none before one was. While it is true, the
  /// building and decoration displays hold back the loads they defer until their objects come into view.
  static Ptr<Boolean> EditState() { return s_EditState; }
  static void SetEditState(Ptr<Boolean> state) { s_EditState = state; }

  /// True with the ship position of the object that shows that ship entity; false with the zero vector when there is
  /// none.
  bool GetPosition(Uid uid, Vec3& position) const;
  /// The world position of the middle cell of a ship object's footprint; its own position when it has none.
  static Vec3 GetShipPosition(Ptr<SceneObject> ship);

  /// The connectors whose connection check is pending or running; no bridges are rebuilt while there are any.
  OrderedSet<Weak<Component>>& RebuildSet() { return m_RebuildSet; }
  /// A ship entity's uid and its ship position, each time its object is shown or moves.
  Event<Uid, Vec3> OnPositionChangeEvent;

  /// The boolean global variable that switches the simple-load mode.
  int64_t simpleLoadVariableId = 0;
  /// Shows another player's ship rather than the own one.
  bool onlyBase = false;

 protected:
  void OnCreated() override;
  void OnDestroyed() override;

  // TODO(isometric): the ship entities' objects, placed and kept up to date by the display itself.
  OrderedMap<Uid, Weak<SceneObject>> m_EntityMap;

 private:
  static inline std::vector<Weak<ShipDisplayForIsometric>> s_Instances;
  static inline Ref<Boolean> s_EditState;

  OrderedSet<Weak<Component>> m_RebuildSet;
};

}  // namespace project
