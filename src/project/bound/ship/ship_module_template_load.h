// The objects that stand for a ship module while the player adds or moves it.
#pragma once

#include "binding/base/data_consumer.h"
#include "binding/base/input.h"
#include "binding/base/value_types.h"
#include "binding/renderer/renderer.h"
#include "project/common.h"
#include "tarnwick/data_structure/entity.h"

namespace project {

class BuildConnectorForIsometric;
class BuildGridIllegalAreaForShip;
class IBuildMultipleGridBaseForIsometric;
class ShipMultipleGridForIsometric;

/// Loads the build template of a new module, joins it to the free connector of the ship nearest the camera where it
/// overlaps no other module, and takes the camera there. One load starts every 5 s at most, unless the count changes.
class DRShipModuleTemplateBuildLoad : public SourceRenderer<Int64> {
  REFLECTED(DRShipModuleTemplateBuildLoad);

 public:
  static constexpr int64_t kLoadLockMs = 5000;

  binding::Input<Boolean> statusDataProvider;
  /// The ship tid of the module.
  binding::Input<Int64> dataProvider;
  /// A change of it releases the load lock.
  binding::Input<> countDataProvider;

  /// Where the module loaded last stands; zero once it is gone.
  static Vec3 GetLastShipPosition();
  static Ptr<SceneObject> LastShip() { return s_LastShip; }
  /// Puts a module object on the best free connector, or where the last try left it.
  static void CalculateShipPosition(Ptr<SceneObject> module);
  /// Whether a module joined by its connector `own` to the ship's `ship` would overlap another module. Leaves the
  /// module at that place, and its position in `point`.
  static bool CheckIllegal(const std::vector<Ref<ShipMultipleGridForIsometric>>& grids, Ptr<SceneObject> module,
                           Ptr<BuildGridIllegalAreaForShip> area, IBuildMultipleGridBaseForIsometric& footprint,
                           Ptr<BuildConnectorForIsometric> own, Ptr<BuildConnectorForIsometric> ship, Vec3& point);
  /// Whether a connector facing `direction` is already joined by another one, `delta` being its cell less the other's.
  static bool IsOccupied(int32_t direction, Vec2i size, int32_t otherDirection, Vec2i otherSize, Vec2i delta);
  /// Readies a module's sprites to be shown wherever it is, without animation.
  static void SetUpSprites(Ptr<SceneObject> module);
  static void ResetLock() { s_LoadLock = 0; }

 protected:
  void Initialize() override { Watch(statusDataProvider, countDataProvider); }
  void OnValueChangeOf(Ptr<Object> obj, const Reference& param) override;
  void Dispose() override { s_LoadLock = 0; }
  void Execute() override { DoLoadTemplate(); }

 private:
  class ModuleIndex;
  static bool CheckIllegal(ModuleIndex& modules, Ptr<SceneObject> module, Ptr<BuildGridIllegalAreaForShip> area,
                           IBuildMultipleGridBaseForIsometric& footprint, Ptr<BuildConnectorForIsometric> own,
                           Ptr<BuildConnectorForIsometric> ship, Vec3& point);
  void DoLoadTemplate();
  static void OnLoaded(Weak<DRShipModuleTemplateBuildLoad> owner, Ptr<SceneObject> made);

  static inline int64_t s_LoadLock = 0;
  static inline Weak<SceneObject> s_LastShip;
};

/// Makes the edit template of a module while it is in use and picked up, where the ship shows it.
class DRShipModuleTemplateEditLoad : public SourceRenderer<Entity> {
  REFLECTED(DRShipModuleTemplateEditLoad);

 public:
  binding::Input<Entity> dataProvider;
  int64_t shipTidDynamicPropertyId = 0;
  int64_t inUseDynamicPropertyId = 0;

  const OrderedMap<Uid, Weak<SceneObject>>& SceneObjectMap() const { return m_SceneObjectMap; }

 protected:
  void Initialize() override;
  void OnValueChange() override { Execute(); }
  void Execute() override { DoLoadTemplate(); }
  void OnDestroyed() override;

 private:
  void DoLoadTemplate();
  void ResetPosition(Ptr<SceneObject> made, Uid uid);

  OrderedMap<Uid, Weak<SceneObject>> m_SceneObjectMap;
};

}  // namespace project
