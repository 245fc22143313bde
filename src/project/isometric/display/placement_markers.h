// Markers on building and ship objects authored in a scene rather than made by a display, so that the displays treat
// them like placed ones.
#pragma once

#include "engine/scene/component.h"
#include "project/common.h"

namespace orvanta {
class Object;
}  // namespace orvanta
namespace tarnwick {
class Entity;
}  // namespace tarnwick

namespace project {

/// Puts its object's position into the building display's map under the uid of the entity it stands for, once the
/// entity, the player and the display are there. Main thread.
class BuildPositionSetting : public Component {
  REFLECTED(BuildPositionSetting);

 public:
  Weak<Transform> targetTransform;
  /// The entity it stands for, by tid and index: its uid is known only at run time.
  int64_t entityTid = 0;
  int64_t entityIndex = 1;

 protected:
  void OnFirstFrame() override;
  void OnDestroyed() override { m_EntityAdded = {}; }

 private:
  void Do(Uid entityUid);
  /// An entity came into the logic runtime's map: the one it stands for, when tid and index match.
  void OnEntityAdded(Ptr<Object> map, Uid entityUid, Ptr<tarnwick::Entity> entity);

  Subscription m_EntityAdded;
};

/// Shifts its object by `offset` at each change of its scale, back and forth: a mirrored building turns over.
class BuildRenderOverturnOffset : public Component {
  REFLECTED(BuildRenderOverturnOffset);

 public:
  /// Without it, scale changes are ignored.
  Weak<Component> buildGrid;
  /// Its sign flips after each shift.
  Vec2 offset;

 protected:
  void OnCreated() override;
  void OnFirstFrame() override { Check(); }
  void OnUpdate() override { Check(); }

 private:
  void Check();

  Vec3 m_Scale;
};

/// The turn of a mirrored object: when its scale has changed since `scale` (beyond the engine's tolerance) and `grid`
/// is there, it shifts by `offset`, whose sign then flips, and its sprite takes its new place.
void TurnOverOnMirror(Component& self, Vec3& scale, const Weak<Component>& grid, Vec2& offset);

/// Marks a ship object placed in the scene with the ship it shows.
class BuildShip : public Component {
  REFLECTED(BuildShip);

 public:
  int64_t ShipTid() const { return shipTid; }

  int64_t shipTid = 0;
};

}  // namespace project
