// The displays that show the buildings and decorations of a ship.
#pragma once

#include "engine/frame/routine.h"
#include "engine/scene/component.h"
#include "orvanta/data_structure/dictionary.h"
#include "orvanta/data_structure/scalar.h"
#include "orvanta/resource/resource.h"
#include "project/common.h"
#include "project/isometric/display/entity_display.h"

namespace binding {
class DataProvider;
}  // namespace binding

namespace project {

/// What the building and the decoration displays share: the switch of build mode, whether they show another player's
/// ship, the scene and the ship display they found, the templates they load, what waits until it comes into view and
/// what they listen to.
template <class Display>
class StandingDisplayOf : public isometric::EntityDisplayOf<Display> {
 public:
  /// What waits until it comes into view.
  const OrderedSet<Uid>& InviewCheckSet() const { return m_InviewCheckSet; }

  /// The Boolean global variable of build mode.
  int64_t editGlobalVariableId = 0;
  /// Shows another player's buildings or decorations rather than the own ones.
  bool onlyBase = false;

 protected:
  Weak<SceneTid> m_SceneTid;
  Weak<ShipDisplayForIsometric> m_ShipDisplay;
  isometric::TemplateObjects m_TemplateMap;
  OrderedSet<Uid> m_InviewCheckSet;
  std::vector<Subscription> m_Subscriptions;
};

/// Shows the synchronized building entities, one scene object each, made from the template of the building's capsule
/// and placed on its ship. Buildings off the main ship wait until they come into view; objects removed in build mode
/// are kept for it. A second kind, with onlyBase, shows another player's buildings. Main thread.
class BuildDisplayForIsometric : public StandingDisplayOf<BuildDisplayForIsometric> {
  REFLECTED(BuildDisplayForIsometric);

 public:
  using StateMap = Dictionary<int64_t, Boolean>;

  /// The visibility of each entity, shared by every display; made true when a display first watches the entity.
  static const Ref<StateMap>& EntityStateMap();
  /// The edit switch of the last ordinary display created; none before one was.
  static Ptr<Boolean> EditState() { return s_EditState; }
  static void SetEditState(Ptr<Boolean> state) { s_EditState = state; }
  /// Whether build mode is on.
  static bool Editing() { return s_EditState && s_EditState->Value(); }
  /// The set of displayed objects, or one of them, changed.
  static inline Event<> OnDirtyEvent;
  /// Shows or hides one displayed object: its sprites, canvases, colliders and footprint.
  static void SetVisible(Ptr<SceneObject> object, bool visible);

  /// Off: false. On: until its scene is known and populated, and while buildings of the main ship (all buildings, for
  /// another player's ship) load.
  bool IsLoading() const override;
  /// Shows only these entities and hides the other displayed ones; loads those that wait for the view at once.
  void AddOnlyShowEntities(std::span<const Uid> uids);
  void ClearOnlyShowEntities();

  const OrderedMap<Uid, Weak<SceneObject>>& EntityMap() const { return m_EntityMap; }
  OrderedMap<Uid, Vec3>& EntityPositionMap() { return m_EntityPositionMap; }
  /// An object removed in build mode, kept deactivated until build mode ends, and the template it was made from.
  struct Cached {
    Weak<SceneObject> object;
    std::string templateName;
  };
  const OrderedMap<Uid, Cached>& EntityCacheMap() const { return m_EntityCacheMap; }

  /// The Int64 global variable that holds the selected building's resource uid.
  int64_t selectBuildingGlobalVariableId = 0;
  /// Further scenes whose buildings this display shows too.
  std::vector<int64_t> showEntitySceneTides;

 protected:
  void OnCreated() override;
  void OnFirstFrame() override;
  void OnEnabled() override;
  void Start() override;
  void TearDown() override;

  OrderedMap<Uid, Weak<SceneObject>> m_EntityMap;

 private:
  /// What the display subscribed for one entity.
  struct Watch {
    std::vector<Subscription> properties;
    Subscription visibility;
  };

  void OnUpdate() override;
  void Populate() override;
  void AddEntity(Ptr<tarnwick::Entity> entity);
  void Unwatch(Uid uid);
  void WatchProperty(Ptr<tarnwick::Entity> entity, Ptr<Object> property);
  void OnItemAdd(const Reference& value);
  void OnItemDeleted(const Reference& key);
  void OnDynamicPropertyChange(Uid uid, const Reference& first, const Reference& second);
  void OnVisibleChange(Uid uid, bool visible);
  void AddSceneObject(Ptr<tarnwick::Entity> entity, bool animate, bool checkView);
  void RetryAdd(Uid uid, bool animate);
  void RemoveSceneObject(Ptr<tarnwick::Entity> entity);
  /// Takes the object out of the display: kept in the edit cache in build mode, else destroyed a frame later.
  void DropObject(Uid uid, Ptr<SceneObject> object, ProfilerTag tag);
  void ShowSubEntities(const tarnwick::Entity& entity, bool parentShown);
  /// `onMainShip` makes it at once on arrival, as does build mode if it is on by then.
  void LoadTemplate(Uid uid, const std::string& templateName, bool animate, bool onMainShip);
  void LoadedDo(Uid uid, const std::string& templateName, Ptr<SceneObject> object, bool animate);
  /// On the shared host, so that a display put aside with its scene still shows what arrives meanwhile.
  static Routine DoInitialize(Weak<BuildDisplayForIsometric> display, Uid uid, std::string templateName,
                              Weak<SceneObject> object, bool animate);
  /// Moves the object's footprint anchor onto the ship position plus the stored position; z is always -100.
  void Place(Ptr<SceneObject> object, const tarnwick::Entity& entity, Vec3 shipPosition);
  bool ShipPositionOf(const tarnwick::Entity& entity, Vec3& position) const;
  bool SimpleLoad() const;
  bool EntityState(Uid uid) const;
  /// The entity's show-in-scene property; none when it lacks one.
  static std::optional<bool> ShowInScene(const tarnwick::Entity& entity);
  void RaiseCounters(const tarnwick::Entity& entity);
  void OnEditBuildingChanged(bool editing);
  void DestroyEntity();
  void EnsureDisplay();
  void OnShipPositionChange(Uid shipUid, Vec3 position);
  void CheckInView();

  OrderedMap<Uid, Vec3> m_EntityPositionMap;
  OrderedSet<Uid> m_OnlyShowSet;
  bool m_OnlyShow = false;
  OrderedMap<Uid, Watch> m_CallbackMap;
  bool m_Editting = false;
  OrderedMap<Uid, Cached> m_EntityCacheMap;
  OrderedSet<Tid> m_CounterSet;

  static inline Ref<Boolean> s_EditState;
};

/// Shows the decorations of one resource container, one scene object per resource: on a ship, relative to it, or
/// standing in a scene. Those off the main ship wait until they come into view. A second kind, with onlyBase, shows
/// another player's decorations. Main thread.
class DecorationDisplayForIsometric : public StandingDisplayOf<DecorationDisplayForIsometric> {
  REFLECTED(DecorationDisplayForIsometric);

 public:
  using StateMap = Dictionary<int64_t, Boolean>;

  /// The visibility of each decoration by resource uid, shared by every display; made true on first sight.
  static const Ref<StateMap>& EntityStateMap();
  /// A decoration object was registered or removed.
  static inline Event<> OnDirtyEvent;
  /// Shows or hides one displayed object: its sprites, colliders and footprint.
  static void SetVisible(Ptr<SceneObject> object, bool visible);

  bool IsLoading() const override;
  /// Shows or hides every displayed object; while hidden, nothing that waits for the view loads.
  void SetVisibleAll(bool visible);

  const OrderedMap<Uid, Weak<SceneObject>>& ResourceMap() const { return m_ResourceMap; }
  OrderedMap<Uid, Vec3>& PositionMap() { return m_PositionMap; }

  /// The container whose resources are the decorations shown.
  int64_t resourceContainer = 0;

 protected:
  void OnCreated() override;
  void OnFirstFrame() override;
  void Start() override;
  void TearDown() override;

 private:
  void OnUpdate() override;
  void Populate() override;
  Ref<Resource> FindResource(Uid uid) const;
  void AddDecoration(Ptr<Resource> resource);
  void OnVisibleChange(Uid uid, bool visible);
  void AddSceneObject(Ptr<Resource> resource);
  void RetryAdd(Uid uid);
  void LoadedDo(Uid uid, const std::string& templateName, Ptr<SceneObject> reused);
  Routine WriteUid(Weak<binding::DataProvider> storage, Uid uid);
  void ShowDecoration(Uid uid, Weak<SceneObject> object);
  void RemoveSceneObject(Uid uid);
  bool Editing() const;
  bool SimpleLoad() const;
  void OnEditBuildingChanged(bool editing);
  void OnShipPositionChange(Uid shipUid, Vec3 position);
  void CheckInView();

  OrderedMap<Uid, Weak<SceneObject>> m_ResourceMap;
  OrderedMap<Uid, Vec3> m_PositionMap;
  OrderedMap<Uid, Subscription> m_ResourceVisibleChangeCallbackMap;
  bool m_Visible = true;
  Subscription m_EditSubscription;
};

}  // namespace project
