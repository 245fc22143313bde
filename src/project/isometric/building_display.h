// What the overlays, highlights and markers need of the displays that show the buildings and decorations of a ship.
#pragma once

#include "engine/scene/component.h"
#include "orvanta/data_structure/scalar.h"
#include "project/common.h"

namespace project {

/// Shows the synchronized building entities, one scene object each. Main thread.
// TODO(isometric): the population from the entity map, the paced template loads, the edit cache and the view-deferred
// loading that fill EntityMap and EntityPositionMap.
class BuildDisplayForIsometric : public Component {
  REFLECTED(BuildDisplayForIsometric);

 public:
  /// The ordinary displays, in the order they were created.
  static const std::vector<Weak<BuildDisplayForIsometric>>& Instances() { return s_Instances; }
  /// The first ordinary display in that scene.
  static Ptr<BuildDisplayForIsometric> InScene(int32_t sceneHandle);
  /// The edit switch of the last ordinary display created; none before one was.
  static Ptr<Boolean> EditState() { return s_EditState; }
  static void SetEditState(Ptr<Boolean> state) { s_EditState = state; }
  /// Whether build mode is on.
  static bool Editing() { return s_EditState && s_EditState->Value(); }
  /// The set of displayed objects, or one of them, changed.
  static inline Event<> OnDirtyEvent;

  const OrderedMap<Uid, Weak<SceneObject>>& EntityMap() const { return m_EntityMap; }
  OrderedMap<Uid, Vec3>& EntityPositionMap() { return m_EntityPositionMap; }

  /// The Boolean global variable of build mode.
  int64_t editGlobalVariableId = 0;
  /// The Int64 global variable that holds the selected building's resource uid.
  int64_t selectBuildingGlobalVariableId = 0;
  /// Shows another player's buildings rather than the own ones.
  bool onlyBase = false;

 protected:
  void OnCreated() override;
  void OnDestroyed() override;

  OrderedMap<Uid, Weak<SceneObject>> m_EntityMap;
  OrderedMap<Uid, Vec3> m_EntityPositionMap;

 private:
  static inline std::vector<Weak<BuildDisplayForIsometric>> s_Instances;
  static inline Ref<Boolean> s_EditState;
};

/// Shows the decorations placed on the ship, one scene object per resource. Main thread.
// TODO(isometric): the population from the decoration container that fills ResourceMap and PositionMap.
class DecorationDisplayForIsometric : public Component {
  REFLECTED(DecorationDisplayForIsometric);

 public:
  static const std::vector<Weak<DecorationDisplayForIsometric>>& Instances() { return s_Instances; }
  static Ptr<DecorationDisplayForIsometric> InScene(int32_t sceneHandle);
  /// A decoration object was registered or removed.
  static inline Event<> OnDirtyEvent;

  const OrderedMap<Uid, Weak<SceneObject>>& ResourceMap() const { return m_ResourceMap; }
  OrderedMap<Uid, Vec3>& PositionMap() { return m_PositionMap; }

  bool onlyBase = false;

 protected:
  void OnCreated() override;
  void OnDestroyed() override;

  OrderedMap<Uid, Weak<SceneObject>> m_ResourceMap;
  OrderedMap<Uid, Vec3> m_PositionMap;

 private:
  static inline std::vector<Weak<DecorationDisplayForIsometric>> s_Instances;
};

}  // namespace project
