/*
 * Shows the ships of one side as scene objects: the main ship first, then the modules hung on its
 * connectors. Start normally finds the main ship's entity and Populate, run later, the others;
 * both hand them to AddEntity, whose subscriptions add or remove objects as state, visibility and
 * pick-up values change. AddSceneObject obtains the object, ShowShip places it, and LoadDisplay
 * gives it a detail object once it is in view. A uid waits in m_LoadingSet until ShowShip moves it
 * to m_EntityMap, and nearly all steps test these two.
 */
#include "project/isometric/ship_display.h"

#include "base/system/fresh_start.h"
#include "binding/provider/storage/storage.h"
#include "core/form/scene_loading_for_circular_form.h"
#include "display/animation/animator.h"
#include "display/camera/camera_brain.h"
#include "display/camera/virtual_camera.h"
#include "display/render/components/camera.h"
#include "display/render/components/sprite_renderer.h"
#include "display/skeleton/sprite_skin.h"
#include "display/skeleton/world_skeleton.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/utility/routine_utility.h"
#include "project/base/transform_changed_receiver.h"
#include "project/fight/scene_report.h"
#include "project/fight/sprite/automatic_talk_trigger.h"
#include "project/fight/sprite/sprite_alive.h"
#include "project/fight/sprite/sprite_base.h"
#include "project/fight/sprite/sprite_npc.h"
#include "project/fight/sprite/sprite_tips.h"
#include "project/isometric/build_area.h"
#include "project/isometric/build_connector_for_isometric.h"
#include "project/isometric/building_display.h"
#include "project/isometric/footprint_grid.h"
#include "project/isometric/grid_alignment.h"
#include "project/isometric/placement_markers.h"
#include "project/logic/global_variable.h"
#include "project/logic/properties.schema.h"
#include "project/scene/collider_combine/polygon_collider_combine_2d.h"
#include "project/scene/scene_manager.h"
#include "project/scene/scene_tid.h"
#include "project/table/ships.schema.h"
#include "tarnwick/data_structure/entity.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {
namespace {

using tarnwick::Entity;

/// Where a parked main ship waits, out of every view.
constexpr Vec3 kParked{80000, 80000, 80000};
/// Where a new module stands under the display until it is placed.
constexpr Vec3 kModuleStart{0, 20, 0};

// Null until PickUpStateMap() is first called, and null again after a fresh start, so it has to be
// read through that function.
Ref<ShipDisplayForIsometric::StateMap> s_PickUpStateMap;

ON_FRESH_START(ShipDisplayStates) {
  s_PickUpStateMap = nullptr;
  ShipDisplayForIsometric::SetEditState(nullptr);
}

// A tid with a row in ShipMainInfoTable is a main ship; AddSceneObject looks up the others as
// modules. Zero, which ShipTidOf gives for an entity without the property, is never a main ship.
bool IsMainShipTid(Tid shipTid) { return shipTid != 0 && ShipMainInfoTable::Get(shipTid); }

// A missing entry is created as true, so an entity nobody has hidden counts as shown. Creating it
// here also gives AddEntity a value to subscribe to before anyone has set one.
Ref<Boolean> EnsureEntry(const Ref<Dictionary<int64_t, Boolean>>& map, Uid uid) {
  if (!map->GetItem(uid)) map->SetItem(uid, Boolean::New(true));
  return map->GetItem(uid);
}

}  // namespace

const Ref<ShipDisplayForIsometric::StateMap>& ShipDisplayForIsometric::PickUpStateMap() {
  if (!s_PickUpStateMap) s_PickUpStateMap = StateMap::New();
  return s_PickUpStateMap;
}

void ShipDisplayForIsometric::OnCreated() {
  // Set before the onlyBase test, so both kinds of display install it. The function captures
  // nothing and works on the display passed to it, so a second display setting it again changes
  // nothing.
  MainShipReportPosition = [](Ptr<Component> display, Vec3& position) {
    const Ptr<ShipDisplayForIsometric> ship = As<ShipDisplayForIsometric>(display);
    return ship && ship->GetPosition(ship->MainShipEntityUid(), position);
  };
  if (onlyBase) return;
  // Displays below this point are the registered ones; one with onlyBase has returned already, so
  // Instances() and the scene lookups built on it never see it. Entries whose display is gone are
  // dropped on the way.
  std::erase_if(s_Instances, [](const Weak<ShipDisplayForIsometric>& each) { return !each; });
  s_Instances.emplace_back(this);
  s_EditState = As<Boolean>(GlobalVariable::GetVariable(simpleLoadVariableId));
  // Only the first marker found in this display's own scene is told to build; the loop ends there
  // even if the scene holds more.
  for (const Weak<SceneTid>& marker : SceneTid::Instances()) {
    if (marker && Same(marker->GetScene(), GetScene())) {
      marker->BuildShipDisplay();
      break;
    }
  }
}

void ShipDisplayForIsometric::OnFirstFrame() { Start(); }

void ShipDisplayForIsometric::OnEnabled() {
  m_SpriteAddSubscription = SpriteBase::OnSpriteAdd.Subscribe(this, &ShipDisplayForIsometric::OnSpriteAdd);
}

void ShipDisplayForIsometric::OnDisabled() {
  if (const Ptr<PolygonColliderCombine2D> combine = m_ColliderCombine2D) combine->Combine(true);
  m_SpriteAddSubscription = {};
}

// RemoveSceneObject saves each NPC's state when the main ship is taken away. An NPC that appears
// later under the same spriteId gets that state back here, for its name tip, talk bubble,
// rendering and behaviour tree alike. An NPC without a saved state is left as it is.
void ShipDisplayForIsometric::OnSpriteAdd(Ptr<SpriteBase> sprite) {
  const Ptr<SpriteNpc> npc = As<SpriteNpc>(sprite);
  if (!npc) return;
  const bool* shown = m_NpcStateMap.Find(npc->spriteId);
  if (!shown) return;
  const bool state = *shown;
  SpriteNameTipExtension::SetNameTipRenderState(sprite, state);
  if (const auto bubble = npc->Owner()->FindComponent<AutomaticTalkTrigger>()) bubble->SetState(state);
  npc->SetRenderState(state);
  npc->SetBehaviorTreeState(state);
}

void ShipDisplayForIsometric::OnDestroyed() {
  TearDown();
  std::erase_if(s_Instances, [this](const Weak<ShipDisplayForIsometric>& each) { return !each || each.Is(this); });
}

// Fails for a ship that is unknown, still loading or already destroyed, and then sets the position
// to zero, so callers must test the result rather than the vector.
bool ShipDisplayForIsometric::GetPosition(Uid uid, Vec3& position) const {
  const Weak<SceneObject>* found = m_EntityMap.Find(uid);
  if (!found || !*found) {
    position = Vec3{};
    return false;
  }
  position = GetShipPosition(*found);
  return true;
}

// The middle of the ship's diamond grid, not the object's pivot. Halves are whole numbers: with a
// size of 10 by 6 and a cell of (1, 0.5), hx is 5 and hy is 3, so the offset is (2, 4, 0). A size
// of 7 also halves to 3. Without a grid the pivot is used.
Vec3 ShipDisplayForIsometric::GetShipPosition(Ptr<SceneObject> ship) {
  const Ptr<ShipMultipleGridForIsometric> grid = ship->FindInChildren<ShipMultipleGridForIsometric>(Inactive::Include);
  if (!grid) return ship->GetTransform()->Position();
  const Vec2 cell = grid->GridSize();
  const Vec2i size = grid->Size();
  const int hx = size.x / 2, hy = size.y / 2;
  const Vec3 origin = grid->GetTransform()->Position();
  return origin + Vec3{cell.x * static_cast<float>(hx - hy), cell.y * static_cast<float>(hx + hy), 0};
}

// Switch.

void ShipDisplayForIsometric::SetState(bool on) {
  // Repeating the current state does nothing, so Start is not run a second time from here for a
  // display that is on.
  if (on == m_State.on) return;
  if (!on) {
    TearDown();
    return;
  }
  m_State.on = true;
  Start();
}

// A display that is off is not loading. One that is on counts as loading until Populate has run
// and the main ship has a living object, even while m_LoadingSet is still empty; after that the
// set alone decides.
bool ShipDisplayForIsometric::IsLoading() const {
  if (!m_State.on) return false;
  const Weak<SceneObject>* main = m_EntityMap.Find(m_MainShipEntityUid);
  if (m_MainShipEntityUid == 0 || !m_State.loadingStart || !main || !*main) return true;
  return !m_LoadingSet.Empty();
}

bool ShipDisplayForIsometric::HasPreplacedShips() const {
  return static_cast<bool>(Owner()->FindInChildren<BuildShip>(Inactive::Include));
}

Tid ShipDisplayForIsometric::ShipTidOf(const Entity& entity) const {
  const Ref<Int64> tid = entity.GetDynamicProperty<Int64>(shipDynamicPropertyId);
  return tid ? tid->Value() : 0;
}

Ref<Boolean> ShipDisplayForIsometric::StateOf(const Entity& entity) const {
  return entity.GetDynamicProperty<Boolean>(stateDynamicPropertyId);
}

Ref<Boolean> ShipDisplayForIsometric::PickUpOf(Uid uid) const {
  return onlyBase ? nullptr : PickUpStateMap()->GetItem(uid);
}

bool ShipDisplayForIsometric::EntityVisible(Uid uid) const {
  const Ref<Boolean> visible = BuildDisplayForIsometric::EntityStateMap()->GetItem(uid);
  return !visible || visible->Value();
}

void ShipDisplayForIsometric::Start() {
  if (!m_State.on) return;
  if (!onlyBase) {
    m_ColliderCombine2D = Owner()->FindInParents<PolygonColliderCombine2D>(Inactive::Include);
    if (HasPreplacedShips()) {
      // Ships placed in the scene by hand: each entity whose ship tid a marker names takes its marked object.
      const std::vector<Ptr<BuildShip>> markers = Owner()->FindAllInChildren<BuildShip>(Inactive::Include);
      for (const Ref<Entity>& entity : display::EntitiesOnSide(false)) {
        const Tid tid = ShipTidOf(*entity);
        if (!std::ranges::any_of(markers, [&](const Ptr<BuildShip>& marker) { return marker->shipTid == tid; })) {
          continue;
        }
        m_MainShipTid = tid;
        AddSceneObject(entity);
        OnShipMainChangeEvent.Raise();
      }
      m_ConnectingBridgeLoadOver = true;  // no bridge pieces in this mode
      return;
    }
  }
  for (const Ref<Entity>& entity : display::EntitiesOnSide(onlyBase)) {
    if (entity->Tid() != entityTid || !IsMainShipTid(ShipTidOf(*entity))) continue;
    // Written here rather than through the setter, which switches from a main ship that is already shown.
    m_MainShipTid = ShipTidOf(*entity);
    m_MainShipEntityUid = entity->Uid();
    OnShipMainChangeEvent.Raise();
    // This watch exists for the main ship's entity alone and follows a change of ship within the
    // same entity. AddEntity and Unwatch reset the other watches of the entry and leave this one
    // in place.
    if (const Ref<Int64> shipTid = entity->GetDynamicProperty<Int64>(shipDynamicPropertyId)) {
      m_CallbackMap[entity->Uid()].shipTid = shipTid->OnValueChanged.Subscribe(
          this, [this](Ptr<Object>, const int64_t&, const int64_t& now) { OnShipMainChange(now); });
    }
    AddEntity(entity);
    break;
  }
  // The modules come later, in Populate, so the main ship's request is always made before theirs.
  // The display may be switched off in between, which is why Populate tests the state again.
  RoutineUtility::EndOfFrameNextRun(this, [this] { Populate(); }, "ShipDisplayForIsometric.Start");
}

void ShipDisplayForIsometric::Populate() {
  // loadingStart lets the body run once for each time the display is switched on; TearDown resets
  // it with the rest of m_State.
  if (!m_State.on || m_State.loadingStart) return;
  m_State.loadingStart = true;
  m_Subscriptions.clear();
  // Subscribed before the walk over the existing entities below. Entities that arrive afterwards
  // take the same way through AddEntity, but only those on this display's side.
  if (const Ptr<TarnwickManager> logic = TarnwickManager::Instance(); logic && logic->GetEntities()) {
    m_Subscriptions.push_back(
        logic->GetEntities()->OnItemAdd.Subscribe(this, [this](Ptr<Object>, const Reference&, const Reference& value) {
          const Ref<Entity> entity = value.Is<Entity>() ? value.Get<Ref<Entity>>() : nullptr;
          if (entity && display::OnSide(onlyBase, entity->Uid())) AddEntity(entity);
        }));
    m_Subscriptions.push_back(logic->GetEntities()->OnItemDeleted.Subscribe(
        this, [this](Ptr<Object>, const Reference& key, const Reference&) {
          if (key.Is<int64_t>()) OnItemDeleted(key.int64Value());
        }));
  }
  if (const Ptr<Boolean> simple = As<Boolean>(GlobalVariable::GetVariable(simpleLoadVariableId))) {
    m_SimpleLoadSubscription = simple->OnValueChanged.Subscribe(this, &ShipDisplayForIsometric::OnSimpleLoadChanged);
  }
  for (const Ref<Entity>& entity : display::EntitiesOnSide(onlyBase)) {
    // Main ships are skipped because Start has dealt with them.
    if (entity->Tid() != entityTid || IsMainShipTid(ShipTidOf(*entity))) continue;
    const Ptr<PolygonColliderCombine2D> combine = m_ColliderCombine2D;
    if (!AddEntity(entity) && combine) combine->Combine(m_LoadingSet.Empty());
  }
  // TearDown does not empty these three maps, so a display switched off and on again keeps the
  // pieces it has instead of asking for them twice.
  if (m_LeftConnectingBridge.pieceMap.Empty() && m_CenterConnectingBridge.pieceMap.Empty() &&
      m_RightConnectingBridge.pieceMap.Empty()) {
    const auto arrived = std::make_shared<OrderedMap<std::string, bool>>();
    LoadBridge(leftConnectingBridges, m_LeftConnectingBridge, arrived);
    LoadBridge(centerConnectingBridges, m_CenterConnectingBridge, arrived);
    LoadBridge(rightConnectingBridges, m_RightConnectingBridge, arrived);
    // With no piece named, there is nothing to wait for.
    if (arrived->Empty()) m_ConnectingBridgeLoadOver = true;
  }
}

// Returns the display to its unfilled state and can be called twice, since the second call finds
// it off. With onlyBase the ship objects and bridge pieces are destroyed; otherwise they stay in
// the scene and only the records of them go, along with the display's place in s_Instances.
void ShipDisplayForIsometric::TearDown() {
  if (!m_State.on) return;
  if (onlyBase) {
    // Has to come before the maps are cleared, because they are what leads to the objects.
    for (const auto& [uid, object] : m_EntityMap) {
      if (object) DestroyNow(object.Get());
    }
  } else {
    std::erase_if(s_Instances, [this](const Weak<ShipDisplayForIsometric>& each) { return !each || each.Is(this); });
  }
  m_State = {};
  m_State.on = false;
  m_EntityMap.Clear();
  m_RebuildSet.Clear();
  m_EntityUidMap.Clear();
  m_LoadingSet.Clear();
  m_PositionMap.Clear();
  m_PositionSubscriptions.Clear();
  m_TemplateMap.Clear();
  m_InviewCheckSet.Clear();
  m_DisplayLoadingSet.Clear();
  m_NpcStateMap.Clear();
  m_ConnectingBridgePositionList.clear();
  m_RebuildBridgeRoutine.Stop();
  if (onlyBase) {
    for (const auto& [connector, array] : m_ConnectingBridgeMap) {
      // The same piece may be met again under another connector; its weak reference is null by
      // then and it is passed over.
      for (const Weak<SceneObject>& piece : *array) {
        if (const Ptr<SceneObject> object = piece) DestroyNow(object);
      }
    }
  }
  m_ConnectingBridgeMap.Clear();
  m_SimpleLoadSubscription = {};
  if (!HasPreplacedShips()) {
    m_Subscriptions.clear();
    m_CallbackMap.Clear();
  }
}

// Watching the ship entities.

bool ShipDisplayForIsometric::AddEntity(Ptr<Entity> entity) {
  if (entity->Tid() != entityTid) return false;
  const Uid uid = entity->Uid();
  // A ship is shown when three values agree: its own state, its visibility and its pick-up value.
  // With onlyBase there is no pick-up value and the other two decide. Each of the handlers below
  // tests the same combination.
  const Ref<Boolean> visible = EnsureEntry(BuildDisplayForIsometric::EntityStateMap(), uid);
  const Ref<Boolean> pickUp = onlyBase ? nullptr : EnsureEntry(PickUpStateMap(), uid);
  Watch& watch = m_CallbackMap[uid];
  watch.properties = {};
  watch.state = {};
  // The result says whether an object was asked for, not whether the entity is watched. A hidden
  // ship is watched just the same and gives false.
  bool requested = false;
  if (const Ref<Boolean> state = StateOf(*entity)) {
    watch.state = state->OnValueChanged.Subscribe(this, [this, uid](Ptr<Object>, const bool& old, const bool& now) {
      OnDynamicPropertyChange(uid, Reference::New(old), Reference::New(now));
    });
    if (state->Value() && visible->Value() && (!pickUp || pickUp->Value())) {
      AddSceneObject(entity);
      requested = true;
    } else {
      RemoveSceneObject(uid, true);
    }
  } else {
    // The entity has no state property yet, so its property map is watched instead. When the
    // property is added, OnDynamicPropertyChange subscribes to it and takes over from there.
    watch.properties = entity->DynamicPropertyMap()->OnItemAdd.Subscribe(
        this, [this, uid](Ptr<Object>, const Reference& code, const Reference& property) {
          OnDynamicPropertyChange(uid, code, property);
        });
  }
  watch.visibility = visible->OnValueChanged.Subscribe(
      this, [this, uid](Ptr<Object>, const bool&, const bool&) { OnVisibleChange(uid); });
  if (pickUp) {
    watch.pickUp = pickUp->OnValueChanged.Subscribe(
        this, [this, uid](Ptr<Object>, const bool&, const bool& now) { OnPickUpStateChange(uid, now); });
  }
  return requested;
}

// The entry stays in m_CallbackMap with its ship tid watch; only the four subscriptions that
// AddEntity makes are ended.
void ShipDisplayForIsometric::Unwatch(Uid uid) {
  if (Watch* watch = m_CallbackMap.Find(uid)) {
    watch->properties = {};
    watch->state = {};
    watch->visibility = {};
    watch->pickUp = {};
  }
}

void ShipDisplayForIsometric::OnItemDeleted(Uid uid) {
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
  // Deletions that arrive while the logic is not initialized are ignored, so the ships keep their
  // objects then.
  if (!logic || !logic->Initialized() || !display::OnSide(onlyBase, uid) || !m_CallbackMap.Contains(uid)) return;
  Unwatch(uid);
  RemoveSceneObject(uid, true);
}

// Serves two callers and tells them apart by the type of the first value. An int64 is the code of
// a property just added to the entity, with the property second; two bools are the old and new
// value of the state. So adding the state property as true shows the ship, and a later change from
// true to false removes it.
void ShipDisplayForIsometric::OnDynamicPropertyChange(Uid uid, const Reference& first, const Reference& second) {
  if (!display::OnSide(onlyBase, uid)) return;
  const Ref<Entity> entity = display::FindEntity(uid);
  if (!entity) return;
  const Ref<Boolean> pickUp = PickUpOf(uid);
  const bool visible = EntityVisible(uid);
  if (first.Is<int64_t>()) {
    if (first.int64Value() != stateDynamicPropertyId) return;
    const Ref<Boolean> state = StateOf(*entity);
    if (!state) return;
    m_CallbackMap[uid].state =
        state->OnValueChanged.Subscribe(this, [this, uid](Ptr<Object>, const bool& old, const bool& now) {
          OnDynamicPropertyChange(uid, Reference::New(old), Reference::New(now));
        });
    if (state->Value() && visible && (!pickUp || pickUp->Value())) {
      AddSceneObject(entity);
    } else if (!state->Value() && pickUp && !pickUp->Value()) {
      pickUp->SetValue(true);
    }
  } else if (first.Is<bool>() && second.Is<bool>()) {
    const bool now = second.boolValue();
    if (now && visible && (!pickUp || pickUp->Value())) {
      AddSceneObject(entity);
      return;
    }
    // A ship switched off while picked up has its pick-up value set back to true. Otherwise the
    // false left behind would keep it hidden when its state next turns true.
    if (!now && pickUp && !pickUp->Value()) pickUp->SetValue(true);
    RemoveSceneObject(uid, true);
  }
}

// Hiding through visibility or pick-up passes false to RemoveSceneObject, so the bridge is not
// rebuilt. Only a state turned off, a deleted entity or a change of main ship asks for that.
void ShipDisplayForIsometric::OnVisibleChange(Uid uid) {
  if (!display::OnSide(onlyBase, uid)) return;
  const Ref<Entity> entity = display::FindEntity(uid);
  if (!entity) return;
  const Ref<Boolean> state = StateOf(*entity);
  const Ref<Boolean> pickUp = PickUpOf(uid);
  if (state && state->Value() && EntityVisible(uid) && (!pickUp || pickUp->Value())) {
    AddSceneObject(entity);
  } else {
    RemoveSceneObject(uid, false);
  }
}

void ShipDisplayForIsometric::OnPickUpStateChange(Uid uid, bool now) {
  if (!display::OnSide(onlyBase, uid)) return;
  const Ref<Entity> entity = display::FindEntity(uid);
  if (!entity) return;
  const Ref<Boolean> state = StateOf(*entity);
  if (state && state->Value() && now && EntityVisible(uid)) {
    AddSceneObject(entity);
  } else {
    RemoveSceneObject(uid, false);
  }
}

// Ship objects.

void ShipDisplayForIsometric::AddSceneObject(Ptr<Entity> entity) {
  const Uid uid = entity->Uid();
  // Entered first, so each way out that shows nothing and starts no load has to take the uid out
  // again. One left behind would keep IsLoading() true and hold back ReInitialize().
  m_LoadingSet.Add(uid);
  if (const Weak<SceneObject>* shown = m_EntityMap.Find(uid); shown && *shown) {
    m_LoadingSet.Remove(uid);
    return;
  }
  const Tid tid = ShipTidOf(*entity);
  const bool main = IsMainShipTid(tid);
  std::string templateName;
  if (main) {
    const auto row = ShipMainInfoTable::Get(m_MainShipTid);
    templateName = row ? row->template_ : std::string();
    if (templateName.empty()) {
      m_LoadingSet.Remove(uid);
      return;
    }
    // A child that carries the right marker and is not yet bound to an entity is adopted instead
    // of loading a second copy. Bound children are skipped through m_EntityUidMap. Unlike
    // LoadSuccess, this leaves the child at the position it has.
    for (int i = 0; i < Owner()->ChildCount(); ++i) {
      const Ptr<SceneObject> child = Owner()->Child(i);
      if (m_EntityUidMap.Contains(child)) continue;
      const Ptr<BuildShip> marker = child->FindInChildren<BuildShip>(Inactive::Include);
      if (!marker || marker->shipTid != m_MainShipTid) continue;
      m_EntityUidMap.Set(child, uid);
      if (const auto storage = child->FindInChildren<tarnwick::DPStorageForInt64>(Inactive::Include)) {
        StartRoutine(ShipDisplayAddSceneObject(storage.Get(), uid));
      }
      Ptr<TransformChangedReceiver> receiver = child->FindComponent<TransformChangedReceiver>();
      if (!receiver) receiver = child->AddComponent<TransformChangedReceiver>();
      ShowShip(uid, child);
      RebuildBridge();
      m_PositionSubscriptions.Set(
          uid, receiver->OnPositionChanged.Subscribe(this, &ShipDisplayForIsometric::OnShipPositionChanged));
      return;
    }
  } else {
    const auto row = ShipModuleInfoTable::Get(tid);
    templateName = row ? row->template_ : std::string();
    if (templateName.empty()) {
      m_LoadingSet.Remove(uid);
      return;
    }
  }
  if (main) {
    if (Weak<SceneObject>* parked = m_MainShipCacheMap.Find(m_MainShipTid); parked && *parked) {
      // Read out before the Remove below, because `parked` points into the entry that is being
      // removed. A parked ship needs no load: it returns under the display at the local origin and
      // goes on as if just instantiated.
      const Ptr<SceneObject> object = parked->Get();
      m_MainShipCacheMap.Remove(m_MainShipTid);
      object->SetParent(Owner());
      object->GetTransform()->SetLocalPosition({});
      LoadSuccess(uid, object);
      return;
    }
  }
  AssetManager::LoadAssetAsync<Template>(
      templateName, AssetManager::Loaded<Template>(this, [this, uid, templateName, main](Ref<Template> loaded) {
        if (!loaded) {
          // Nothing to show: the display must not wait for it.
          m_LoadingSet.Remove(uid);
          return;
        }
        const Ptr<Scene> scene = GetScene();
        // Pacing applies to a module alone, and only while its display is in a scene other than
        // the current one and no circular loading form is busy. A main ship, a ship of an onlyBase
        // display or one in the current scene is not held back.
        const bool paced = !main && !SceneLoadingForCircularForm::IsAssetLoading && !onlyBase &&
                           (!scene || scene->Handle() != SceneManager::CurrentScene());
        display::PaceInstantiation(*this, !paced, "ShipDisplayForIsometric.Instantiate",
                                   [this, uid, templateName] { LoadedDo(uid, templateName); });
      }));
}

// Runs some time after the request, so the uid is tested again. If it has left m_LoadingSet, the
// ship was removed or an earlier load has already shown it, and the new copy is destroyed. If an
// object is still recorded for the uid, the new one replaces it.
void ShipDisplayForIsometric::LoadedDo(Uid uid, const std::string& templateName) {
  const Ptr<SceneObject> object = AssetManager::InstantiateAsset(templateName, Owner());
  if (!object) {
    m_LoadingSet.Remove(uid);
    return;
  }
  if (!m_LoadingSet.Contains(uid)) {
    DestroyNow(object);  // removed meanwhile
    return;
  }
  if (const Weak<SceneObject>* earlier = m_EntityMap.Find(uid); earlier && *earlier) DestroyNow(earlier->Get());
  LoadSuccess(uid, object);
}

void ShipDisplayForIsometric::LoadSuccess(Uid uid, Ptr<SceneObject> object) {
  // The binding from object to uid comes first: OnShipPositionChanged uses it to find the ship and
  // ignores an object that has none.
  m_EntityUidMap.Set(object, uid);
  if (const auto storage = object->FindInChildren<tarnwick::DPStorageForInt64>(Inactive::Include)) {
    StartRoutine(ShipDisplayAddSceneObject(storage.Get(), uid));
  }
  Ptr<TransformChangedReceiver> receiver = object->FindComponent<TransformChangedReceiver>();
  if (!receiver) receiver = object->AddComponent<TransformChangedReceiver>();
  object->GetTransform()->SetLocalPosition(uid == m_MainShipEntityUid ? Vec3{} : kModuleStart);
  ShowShip(uid, object);
  RebuildBridge();
  // Subscribed last, so position changes raised while the object is being set up do not reach
  // OnShipPositionChanged.
  m_PositionSubscriptions.Set(
      uid, receiver->OnPositionChanged.Subscribe(this, &ShipDisplayForIsometric::OnShipPositionChanged));
}

// Hands the uid to the object's storage. A fresh storage may not have its value yet, so this looks
// once a frame until it does, and ends quietly if the storage is destroyed first.
Routine ShipDisplayForIsometric::ShipDisplayAddSceneObject(Weak<Component> storage, Uid uid) {
  for (;;) {
    const Ptr<tarnwick::DPStorage> input = Cast<tarnwick::DPStorage>(storage.Get());
    if (!input) co_return;
    if (input->Value()) {
      input->SetValue(uid);
      co_return;
    }
    co_await Wait::NextFrame();
  }
}

// Places the ship and records it as shown. It is called again for ships already shown, after a
// move or a change of main ship, and then only puts them in place anew. Nothing happens once the
// object or its entity is gone, which also ends the retries.
void ShipDisplayForIsometric::ShowShip(Uid uid, Weak<SceneObject> weak) {
  const Ptr<SceneObject> object = weak;
  const Ref<Entity> entity = display::FindEntity(uid);
  if (!object || !entity) return;
  // Tries again a frame later. A main ship waits this way for its grid alignment, a module for the
  // main ship's object. A ship shown for the first time stays in m_LoadingSet meanwhile, so the
  // display still counts as loading.
  const auto retry = [&] {
    RoutineUtility::DelayOneFrame(this, [this, uid, weak] { ShowShip(uid, weak); }, "ShipDisplayForIsometric.ShowShip");
  };
  if (IsMainShipTid(ShipTidOf(*entity))) {
    if (const Ptr<BuildGridAlignmentForIsometric> alignment =
            object->FindInChildren<BuildGridAlignmentForIsometric>(Inactive::Include)) {
      alignment->Alignment(true);
      if (!alignment->Initialized()) {
        retry();
        return;
      }
    }
    object->SetActive(true);
    CloseUpdateCheckConnector(object);
    m_LoadingSet.Remove(uid);
    // Recorded before the event is raised, so a listener that asks GetPosition() for this uid
    // finds the ship.
    m_EntityMap.Set(uid, object);
    object->BroadcastTransformChanged();
    OnPositionChangeEvent.Raise(uid, GetShipPosition(object));
    LoadDisplay(uid, object);
    if (const Ptr<PolygonColliderCombine2D> combine = m_ColliderCombine2D) combine->Combine();
    return;
  }
  // A module is placed by a connector on the main ship, so it cannot be placed before that ship is
  // in m_EntityMap.
  const Weak<SceneObject>* main = m_EntityMap.Find(m_MainShipEntityUid);
  if (!main || !*main) {
    retry();
    return;
  }
  Ptr<BuildConnectorForIsometric> connector;
  if (const Ref<Int64> connectTid =
          entity->GetDynamicProperty<Int64>(logic::DynamicPropertyCode::F_MAIN_SHIP_CONNECTOR_TID)) {
    for (const Ptr<BuildConnectorForIsometric>& each :
         main->Get()->FindAllInChildren<BuildConnectorForIsometric>(Inactive::Include)) {
      if (each->connectTid == connectTid->Value()) {
        connector = each;
        break;
      }
    }
  }
  // Without a matching connector the module is still shown, at the position it has now.
  if (connector) {
    const Ref<Vector3> stored = entity->GetDynamicProperty<Vector3>(logic::DynamicPropertyCode::POSITION_IN_SCENE);
    const Vec3 offset = stored ? stored->Value() : Vec3{};
    const Vec3 q = object->GetTransform()->Position();
    const Ptr<ShipMultipleGridForIsometric> grid =
        object->FindInChildren<ShipMultipleGridForIsometric>(Inactive::Include);
    const Vec3 g = grid ? grid->GetTransform()->Position() : q;
    // Moves the module so that its grid, not its pivot, lands on the connector plus the stored
    // offset. On one axis: with the connector at 100, an offset of 2, the pivot at 10 and the grid
    // at 13, the pivot goes to 99 and the grid to 102.
    object->GetTransform()->SetPosition(connector->GetTransform()->Position() + offset - (g - q));
    object->BroadcastTransformChanged();
  }
  object->SetActive(true);
  m_LoadingSet.Remove(uid);
  m_EntityMap.Set(uid, object);
  OnPositionChangeEvent.Raise(uid, GetShipPosition(object));
  LoadDisplay(uid, object);
}

// `rebuild` asks for the bridge to be built again once the object is gone. A ship that is neither
// loading nor shown is left alone, so a second call does nothing.
void ShipDisplayForIsometric::RemoveSceneObject(Uid uid, bool rebuild) {
  if (m_LoadingSet.Remove(uid)) return;  // the load under way is cancelled
  const Weak<SceneObject>* shown = m_EntityMap.Find(uid);
  if (!shown) return;
  const Weak<SceneObject> weak = *shown;
  m_EntityMap.Remove(uid);
  const Ptr<SceneObject> object = weak;
  if (!object) return;
  m_EntityUidMap.Remove(weak);
  const Ref<Entity> entity = display::FindEntity(uid);
  // An entity that can no longer be found counts as a module here, so its object is destroyed
  // rather than parked.
  const bool main = entity && IsMainShipTid(ShipTidOf(*entity));
  if (main) {
    for (const Ptr<SpriteNpc>& npc : object->FindAllInChildren<SpriteNpc>(Inactive::Include)) {
      // A single value stands for both: it is true only if the NPC was drawn and its behaviour
      // tree was running. OnSpriteAdd reads it back.
      m_NpcStateMap.Set(npc->spriteId, npc->RenderState() && npc->BehaviorTreeState());
    }
    // Kept under m_MainShipTid, the ship now shown, so that tid must not change until this has
    // run. The object is moved out of the display and stays alive for AddSceneObject to take
    // again.
    m_MainShipCacheMap.Set(m_MainShipTid, object);
    object->SetParent(nullptr);
    object->GetTransform()->SetPosition(kParked);
  } else {
    object->SetActive(false);
  }
  // A module is only made inactive at first and is destroyed a frame later, with the bridge
  // rebuilt after that so it no longer meets the old object. The weak reference covers an object
  // destroyed in the meantime.
  RoutineUtility::DelayOneFrame(
      this,
      [this, uid, weak, main, rebuild] {
        const Ptr<SceneObject> gone = weak;
        if (!gone) return;
        const Weak<SceneObject>* current = m_EntityMap.Find(uid);
        if (!current || !current->Is(gone.Get())) m_PositionSubscriptions.Remove(uid);
        if (!main) DestroyNow(gone);
        if (rebuild) RebuildBridge();
      },
      "ShipDisplayForIsometric.RemoveSceneObject");
}

// The order matters. The old ship has to go while m_MainShipTid still names it, since it is parked
// under that tid, and the new tid has to be set before AddSceneObject, which picks the template by
// it.
void ShipDisplayForIsometric::OnShipMainChange(Tid tid) {
  if (tid == m_MainShipTid) return;
  const Ref<Entity> main = display::FindEntity(m_MainShipEntityUid);
  if (!main) return;
  RemoveSceneObject(m_MainShipEntityUid, true);
  m_MainShipTid = tid;
  AddSceneObject(main);
  // The modules hang on connectors of the old ship and need placing again; if the new one is still
  // loading, ShowShip retries until it is there. The walk is over a copy because ShowShip writes
  // to m_EntityMap.
  for (const auto& [uid, object] : std::vector(m_EntityMap.begin(), m_EntityMap.end())) {
    if (uid != m_MainShipEntityUid) ShowShip(uid, object);
  }
  RebuildBridge();
  OnShipMainChangeEvent.Raise();
}

void ShipDisplayForIsometric::OnShipPositionChanged(Ptr<SceneObject> object, Vec3 position) {
  const Uid* uid = m_EntityUidMap.Find(object);
  if (!uid) return;
  const Uid shipUid = *uid;
  // ShowShip may move the object itself and so lead back here. A move shorter than 0.00001 from
  // the last recorded position counts as none, and recording the position before ShowShip runs
  // lets such a round come to rest.
  if (const Vec3* known = m_PositionMap.Find(shipUid); known && (*known - position).LengthSquared() < 1e-10f) return;
  m_PositionMap.Set(shipUid, position);
  ShowShip(shipUid, object);
  OnPositionChangeEvent.Raise(shipUid, GetShipPosition(object));
  CloseUpdateCheckConnector(object);
  ReInitialize();
}

// Switches off the connectors' checks on update and runs one check directly instead, so it has to
// be called again after a ship has moved.
void ShipDisplayForIsometric::CloseUpdateCheckConnector(Ptr<SceneObject> object) {
  for (const Ptr<BuildConnectorAndInfoForIsometric>& connector :
       object->FindAllInChildren<BuildConnectorAndInfoForIsometric>(Inactive::Include)) {
    connector->SetUpdateCheckConnector(false);
    connector->CheckConnector(true);
  }
}

void ShipDisplayForIsometric::ReInitialize() {
  // Skipped while a bridge rebuild is under way or a ship is still loading, so the collider and
  // area lines are not worked out from a half-built set of ships.
  if (m_RebuildBridgeState || !m_LoadingSet.Empty()) return;
  const Ptr<Scene> scene = GetScene();
  const bool current = scene && scene->Handle() == SceneManager::CurrentScene();
  // Runs the work at once in the current scene, with onlyBase, or when there is no ThreadManager;
  // otherwise it is handed to that manager. It may then run later, which is why the lambdas below
  // hold weak references and test them.
  const auto run = [&](std::function<void()> work) {
    const Ptr<ThreadManager> threads = ThreadManager::Instance();
    if (current || onlyBase || !threads) {
      work();
    } else {
      threads->Do(this, nullptr, scene ? scene->Handle() : 0, std::move(work), "PolygonColliderCombine2D.ReInitialize");
    }
  };
  if (const Ptr<PolygonColliderCombine2D> combine = m_ColliderCombine2D) {
    run([combine = Weak<PolygonColliderCombine2D>(combine)] {
      if (combine) combine->Combine(true);
    });
  }
  if (onlyBase) return;
  for (const Ptr<BuildAreaLineForIsometric>& line :
       Owner()->FindAllInParents<BuildAreaLineForIsometric>(Inactive::Include)) {
    run([line = Weak<BuildAreaLineForIsometric>(line)] {
      if (line) line->ReBuildLine();
    });
  }
}

// Detail displays.

bool ShipDisplayForIsometric::ShipInView(Ptr<SceneObject> ship) {
  const Ptr<ShipMultipleGridForIsometric> grid = ship->FindInChildren<ShipMultipleGridForIsometric>(Inactive::Skip);
  if (!grid) {
    const Vec3 at = ship->GetTransform()->Position();
    return SpriteBase::CheckInView(base::Bounds{at, {}});
  }
  const Vec3 p = grid->GetTransform()->Position();
  const Vec2 cell = grid->GridSize();
  const Vec2 size{static_cast<float>(grid->Size().x), static_cast<float>(grid->Size().y)};
  // The same middle as in GetShipPosition, but in floats, so odd sizes keep their half cell. For
  // 10 by 6 with a cell of (1, 0.5) the centre is (2, 4) from the grid's origin and the second
  // value is (16, 8, 0). Without a grid the test is made for a single point.
  const Vec3 centre{p.x + cell.x * (size.x - size.y) / 2, p.y + cell.y * (size.x + size.y) / 2, p.z};
  return SpriteBase::CheckInView(base::Bounds{centre, {cell.x * (size.x + size.y), cell.y * (size.x + size.y), 0}});
}

// Gives the ship its detail object by the cheapest way open. Out of view it is only noted for
// CheckDisplayInView; in view it keeps the object it has, takes over one that nobody sees, or
// loads a new one. A ship without a template name has no detail object.
void ShipDisplayForIsometric::LoadDisplay(Uid uid, Ptr<SceneObject> ship) {
  const Ptr<ShipDisplayInfo> info = ship->FindComponent<ShipDisplayInfo>();
  if (!info || info->template_.empty()) return;
  const std::string templateName = info->template_;
  if (!ShipInView(ship)) {
    m_InviewCheckSet.Add(uid);
    return;
  }
  if (std::vector<display::TemplateObjects::Made>* list = m_TemplateMap.Find(templateName)) {
    const Weak<SceneObject>* owner = m_EntityMap.Find(uid);
    // Walked from the back, so erasing an entry whose object is gone does not shift those still to
    // be visited.
    for (size_t i = list->size(); i-- > 0;) {
      const Ptr<SceneObject> object = (*list)[i].object;
      if (!object) {
        list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      if (owner && *owner && Same(object->Parent(), owner->Get())) return;  // it has its display already
    }
    for (size_t i = list->size(); i-- > 0;) {
      const display::TemplateObjects::Made& made = (*list)[i];
      // An object is free to move only if none of its sprites is visible. One without any sprite
      // counts as free too.
      const bool anyVisible =
          std::ranges::any_of(made.sprites, [](const Weak<SpriteBase>& sprite) { return sprite && sprite->Visible(); });
      if (anyVisible) continue;
      const Ptr<SceneObject> object = made.object;
      if (!object) {
        list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      const Ptr<SceneObject> parent = object->Parent();
      const auto former =
          std::ranges::find_if(m_EntityMap, [&](const auto& each) { return parent && each.second.Is(parent.Get()); });
      // The object's parent has to be a ship this display shows, since that ship must be noted to
      // get another one later; any other object is left where it is.
      if (former == m_EntityMap.end()) continue;
      m_InviewCheckSet.Add(former->first);  // it gets a display object again once in view
      // The entry is taken out because LoadedDo adds a new one for the object under its new ship.
      list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
      LoadedDo(uid, ship, templateName, object);
      return;
    }
  }
  // Add gives false if the uid is in the set already. The entry lasts from the request until
  // LoadedDo has attached the object or given up, so a ship moving in and out of view does not
  // load twice.
  if (!m_DisplayLoadingSet.Add(uid)) return;  // requested already
  AssetManager::LoadAssetAsync<Template>(
      templateName, AssetManager::Loaded<Template>(this, [this, uid, ship = Weak<SceneObject>(ship),
                                                          templateName](Ref<Template> loaded) {
        if (!loaded) {
          m_DisplayLoadingSet.Remove(uid);
          return;
        }
        display::PaceInstantiation(*this, false, "ShipDisplayForIsometric.LoadDisplay",
                                   [this, uid, ship, templateName] { LoadedDo(uid, ship, templateName, nullptr); });
      }));
}

void ShipDisplayForIsometric::LoadedDo(Uid uid, Weak<SceneObject> ship, const std::string& templateName,
                                       Weak<SceneObject> moved) {
  // A null `moved` means that a new object is to be made. It is passed either for an object taken
  // from another ship or for a fresh one that has been waiting for its storage.
  const bool cloned = !moved;
  const Ptr<SceneObject> owner = ship;
  if (!owner) {
    m_DisplayLoadingSet.Remove(uid);
    if (!cloned) {
      if (const Ptr<SceneObject> object = moved) DestroyNow(object);
    }
    return;
  }
  Ptr<SceneObject> object = cloned ? AssetManager::InstantiateAsset(templateName) : moved.Get();
  if (!object) {
    m_DisplayLoadingSet.Remove(uid);
    return;
  }
  const Ptr<tarnwick::DPStorageForInt64> storage = object->FindComponent<tarnwick::DPStorageForInt64>();
  if (storage && !storage->Value()) {
    // The storage has no value yet, so the same object comes back here a frame later as `moved`.
    // If it has been destroyed by then it must not be passed on, as its null reference would ask
    // for a new copy; the uid is released instead. Until attached it is not in m_TemplateMap, so
    // no other ship can take it.
    const Weak<SceneObject> waiting = object;
    RoutineUtility::DelayOneFrame(
        this,
        [this, uid, ship, templateName, waiting] {
          if (waiting)
            LoadedDo(uid, ship, templateName, waiting);
          else
            m_DisplayLoadingSet.Remove(uid);
        },
        "ShipDisplayForIsometric.LoadDisplay");
    return;
  }
  m_DisplayLoadingSet.Remove(uid);
  // Also needed for an object taken over, whose storage still holds the uid of its former ship.
  if (storage) storage->SetValue(uid);
  object->SetParent(owner);
  object->GetTransform()->SetLocalPosition({});
  object->GetTransform()->SetLocalAngles({});
  object->GetTransform()->SetLocalScale({1, 1, 1});
  object->BroadcastTransformChanged();
  display::TemplateObjects::Made made{object, {}};
  for (const Ptr<SpriteBase>& sprite : object->FindAllInChildren<SpriteBase>(Inactive::Include)) {
    made.sprites.emplace_back(sprite);
  }
  m_TemplateMap[templateName].push_back(std::move(made));
  OnShipDisplayLoaded.Raise(object);
}

void ShipDisplayForIsometric::OnUpdate() { CheckDisplayInView(); }

void ShipDisplayForIsometric::CheckDisplayInView() {
  if (!m_State.on || m_InviewCheckSet.Empty()) return;
  const Ptr<Scene> scene = GetScene();
  // A display outside the current scene does not look for ships in view, unless it is onlyBase.
  // Its ships stay noted until the scene becomes current.
  if (!onlyBase && (!scene || scene->Handle() != SceneManager::CurrentScene())) return;
  // Gathered first and handled afterwards, because LoadDisplay can add to m_InviewCheckSet, both
  // for this ship and for one that loses its detail object.
  std::vector<Uid> inView;
  for (const Uid uid : m_InviewCheckSet) {
    const Weak<SceneObject>* object = m_EntityMap.Find(uid);
    if (!display::FindEntity(uid) || !object || !*object) continue;
    if (ShipInView(object->Get())) inView.push_back(uid);
  }
  for (const Uid uid : inView) {
    const Weak<SceneObject>* object = m_EntityMap.Find(uid);
    if (!object || !*object) continue;
    // Removed before LoadDisplay, which may put the uid back if the ship is out of view after all;
    // the other order would lose that entry.
    m_InviewCheckSet.Remove(uid);
    LoadDisplay(uid, object->Get());
  }
}

// Simple load.

void ShipDisplayForIsometric::OnSimpleLoadChanged(Ptr<Object>, const bool&, const bool& now) {
  if (IsDestroyed() || !Owner()) return;
  // True freezes the picture: sprites are all shown and no longer tested for view, animators and
  // skeletons stop, layer sorting pauses and the player is hidden. False undoes this and then
  // catches up on a main ship changed meanwhile.
  const bool v = now;
  const Ptr<SceneManager> scenes = SceneManager::Instance();
  const Ptr<SpriteBase> player = scenes ? As<SpriteBase>(scenes->GetPlayer()) : nullptr;
  const Ptr<Camera> camera = Camera::Main();
  const Ptr<Scene> scene = GetScene();
  if (!v && player && camera && Same(camera->GetScene(), scene)) {
    // Back on the player at once, not after the camera's damping.
    const Ptr<CameraBrain> brain = camera->Owner()->FindInChildren<CameraBrain>(Inactive::Include);
    const Ptr<VirtualCameraBase> active = brain ? brain->ActiveVirtualCamera() : nullptr;
    if (active && Same(active->Follow(), player->GetTransform())) {
      // Updated with no time passed before State() is read below, so the depth used is that of the
      // current follow. The camera takes the player's x and y, and its own z is added to the
      // player's.
      active->UpdateCameraState(brain->defaultWorldUp, 0);
      const Vec3 at = player->GetTransform()->Position();
      active->ForceCameraPosition({at.x, at.y, at.z + active->State().FinalPosition().z}, {});
    }
  }
  if (const Ptr<SpriteSkinUpdater> skins = SpriteSkinUpdater::Find()) skins->SetEnabled(!v);
  SpriteBase::LayerSortPause = v;
  OrderedMap<int32_t, std::vector<Ptr<Renderer>>> groups;
  for (const auto& [uid, weak] : std::vector(m_EntityMap.begin(), m_EntityMap.end())) {
    const Ptr<SceneObject> object = weak;
    if (!object) continue;
    for (const Ptr<SpriteBase>& sprite : object->FindAllInChildren<SpriteBase>(Inactive::Skip)) {
      sprite->SetAllowCheckInView(!v);
      if (v) {
        sprite->SetVisible(true);
        for (const Ptr<Renderer>& renderer : sprite->Renderers()) {
          const Renderer* drawn = renderer.Get();
          // Exactly SpriteRenderer: a class derived from it does not match and keeps its sorting
          // order.
          if (drawn && typeid(*drawn) == typeid(SpriteRenderer)) {
            groups[renderer->sortingOrder].push_back(renderer);
          }
        }
      } else if (sprite->layerSort == SpriteBase::SortType::Lowest) {
        sprite->InitializeSortingLayer();
      }
      const bool animated = !v && sprite->Visible();
      if (const Ptr<Animator> animator = sprite->GetAnimator()) animator->SetEnabled(animated);
      // A skeleton stops where it stands and stays drawn.
      for (const Ptr<Renderer>& renderer : sprite->Renderers()) {
        if (const Ptr<WorldSkeleton> skeleton = renderer ? renderer->FindComponent<WorldSkeleton>() : nullptr) {
          skeleton->SetEnabled(animated);
        }
      }
    }
  }
  if (v) {
    // Done after the walk over all ships, because renderers of different ships can share a sorting
    // order and have to be spread together.
    SpreadSortingOrders(groups);
  } else {
    const Ref<tarnwick::Entity> main = display::FindEntity(m_MainShipEntityUid);
    // Comes before the cache is emptied, since the new main ship may be parked there and can be
    // taken back without a load. The ship it replaces is parked in turn and destroyed with the
    // others just below.
    OnShipMainChange(main ? ShipTidOf(*main) : 0);
    for (const auto& [tid, parked] : m_MainShipCacheMap) {
      if (parked) DestroyNow(parked.Get());
    }
    m_MainShipCacheMap.Clear();
  }
  if (const Ptr<DecorationDisplayForIsometric> decorations = Owner()->FindComponent<DecorationDisplayForIsometric>()) {
    for (const auto& [uid, object] :
         std::vector(decorations->ResourceMap().begin(), decorations->ResourceMap().end())) {
      if (object) DecorationDisplayForIsometric::SetVisible(object.Get(), !v);
    }
  }
  if (const Ptr<BuildDisplayForIsometric> buildings = Owner()->FindComponent<BuildDisplayForIsometric>()) {
    for (const auto& [uid, object] : std::vector(buildings->EntityMap().begin(), buildings->EntityMap().end())) {
      if (object) BuildDisplayForIsometric::SetVisible(object.Get(), !v);
    }
  }
  if (!v)
    RoutineUtility::EndOfFrameRun(this, [this] { ReInitialize(); }, "ShipDisplayForIsometric.OnSimpleLoadChanged");
  if (player) {
    player->SetAllowCheckInView(!v);
    player->SetRenderState(!v);
    if (const Ptr<SpriteAlive> alive = Cast<SpriteAlive>(player)) alive->SetBehaviorTreeState(!v);
  }
}

// Gives each texture within one sorting order an order of its own, and moves later groups up to
// make room. Say order 5 has three textures, 7 has one and 8 has two: they become 5 to 7, then 9,
// then 10 and 11. Groups never overlap, so what was drawn in front of another group stays in
// front.
void ShipDisplayForIsometric::SpreadSortingOrders(const OrderedMap<int32_t, std::vector<Ptr<Renderer>>>& groups) {
  std::vector<std::pair<int32_t, const std::vector<Ptr<Renderer>>*>> sorted;
  for (const auto& [order, renderers] : groups) sorted.emplace_back(order, &renderers);
  // Has to ascend, because `extra` carries the room used by lower orders on to higher ones.
  std::ranges::stable_sort(sorted, {}, [](const auto& each) { return each.first; });
  int32_t extra = 0;
  OrderedMap<const Texture*, int32_t> textures;
  for (const auto& [order, renderers] : sorted) {
    textures.Clear();
    const auto drawable = [](const Ptr<Renderer>& renderer) -> Ptr<SpriteRenderer> {
      const Ptr<SpriteRenderer> sprite = Cast<SpriteRenderer>(renderer);
      return sprite && sprite->sprite ? sprite : nullptr;
    };
    for (const Ptr<Renderer>& renderer : *renderers) {
      const Ptr<SpriteRenderer> sprite = drawable(renderer);
      if (!sprite) continue;
      sprite->sortingOrder = order + extra;
      const Texture* texture = sprite->sprite->GetTexture().Get();
      // The number is the count of textures met before this one, so the first gets 0 and keeps the
      // group's base order.
      if (!textures.Contains(texture)) textures.Set(texture, static_cast<int32_t>(textures.Size()));
    }
    if (textures.Size() < 2) continue;
    for (const Ptr<Renderer>& renderer : *renderers) {
      const Ptr<SpriteRenderer> sprite = drawable(renderer);
      if (sprite) sprite->sortingOrder = order + extra + *textures.Find(sprite->sprite->GetTexture().Get());
    }
    // One order was the group's already, so only the textures beyond the first push later groups
    // up.
    extra += static_cast<int32_t>(textures.Size()) - 1;
  }
}

DESCRIBE(ShipDisplayInfo, "Project.Scene").Field(FIELD(template_));

DESCRIBE(ShipDisplayForIsometric, "Project.Scene")
    .Field(FIELD(entityTid))
    .Field(FIELD(simpleLoadVariableId))
    .Field(FIELD(shipDynamicPropertyId))
    .Field(FIELD(stateDynamicPropertyId))
    .Field(FIELD(onlyBase))
    .Field(FIELD(leftConnectingBridges))
    .Field(FIELD(centerConnectingBridges))
    .Field(FIELD(rightConnectingBridges));

ON_LOAD(ShipDisplaysForSceneMarkers) {
  // SceneTid reaches the ship display through these two functions and handles it as a plain
  // Component. This one gives false if the component is of another type or the main ship has no
  // object yet.
  SceneTid::MainShipPositionOf = [](Ptr<Component> shipDisplay, Vec3& position) {
    const Ptr<ShipDisplayForIsometric> ship = As<ShipDisplayForIsometric>(shipDisplay);
    return ship && ship->GetPosition(ship->MainShipEntityUid(), position);
  };
  // Looks through the registered displays only, so an onlyBase display, or one that TearDown has
  // taken off the list, is not found. The first match in the scene wins.
  SceneTid::ShipDisplayIn = [](Ptr<Scene> scene) -> Ptr<Component> {
    for (const Weak<ShipDisplayForIsometric>& display : ShipDisplayForIsometric::Instances()) {
      if (display && Same(display->GetScene(), scene)) return display.Get();
    }
    return nullptr;
  };
}

}  // namespace project
