/*
 * Turns the state of ship entities into scene objects and keeps the two in step. Start picks the
 * main ship's entity and asks for its object; at the end of that frame Populate subscribes to
 * entities coming and going, adds the modules and requests the bridge pieces. From then on,
 * changes to an entity's state property, its visibility entry or its pick-up entry arrive in
 * separate handlers, which weigh all three together and end in AddSceneObject or
 * RemoveSceneObject. The visibility and pick-up entries live in static maps keyed by uid, so they
 * outlast a single display, and TearDown leaves them alone.
 */
#include "project/isometric/display/ship_display.h"

#include "base/system/fresh_start.h"
#include "binding/base/attributes.h"
#include "binding/provider/storage/storage.h"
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
#include "project/base/global_variable.h"
#include "project/fight/scene_report.h"
#include "project/fight/sprite/sprite_alive.h"
#include "project/fight/sprite/sprite_base.h"
#include "project/fight/sprite_interaction/automatic_talk_trigger.h"
#include "project/fight/sprite_kinds/sprite_npc.h"
#include "project/fight/sprite_marks/sprite_tips.h"
#include "project/isometric/build/build_area.h"
#include "project/isometric/build/footprint_grid.h"
#include "project/isometric/build/grid_alignment.h"
#include "project/isometric/display/build_connector_for_isometric.h"
#include "project/isometric/display/building_display.h"
#include "project/isometric/display/placement_markers.h"
#include "project/scene/collider_combine/polygon_collider_combine_2d.h"
#include "project/scene/scene_manager.h"
#include "project/scene/scene_tid.h"
#include "rules/table/ships.schema.h"
#include "tarnwick/data_structure/entity.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "toolkit/form/scene_loading_for_circular_form.h"

namespace project {
namespace {

using tarnwick::Entity;

Ref<ShipDisplayForIsometric::StateMap> s_PickUpStateMap;

// A display follows the simple-load variable and the pick-up entries that it watches.
ON_FRESH_START(ShipDisplayStates) {
  ShipDisplayForIsometric::DropSharedOnceNoneLives([] {
    s_PickUpStateMap = nullptr;
    ShipDisplayForIsometric::SetEditState(nullptr);
  });
}

// Gives the entry that the map holds, adding a true one only when there is none. An entry already
// set to false stays false, so an entity that was picked up or hidden earlier is not shown merely
// because a display starts watching it.
Ref<Boolean> EnsureEntry(const Ref<Dictionary<int64_t, Boolean>>& map, Uid uid) {
  if (!map->GetItem(uid)) map->SetItem(uid, Boolean::New(true));
  return map->GetItem(uid);
}

}  // namespace

// Made on first use, and made anew after a fresh start has dropped it. The result refers to the
// static itself, so a kept reference would turn null at that drop.
const Ref<ShipDisplayForIsometric::StateMap>& ShipDisplayForIsometric::PickUpStateMap() {
  if (!s_PickUpStateMap) s_PickUpStateMap = StateMap::New();
  return s_PickUpStateMap;
}

void ShipDisplayForIsometric::OnCreated() {
  // Captures nothing and takes the display as an argument, so it makes no difference which display
  // installed it last. A component of another type gives false.
  MainShipReportPosition = [](Ptr<Component> display, Vec3& position) {
    const Ptr<ShipDisplayForIsometric> ship = As<ShipDisplayForIsometric>(display);
    return ship && ship->GetPosition(ship->MainShipEntityUid(), position);
  };
  // When Enlist answers false, s_EditState keeps its earlier value and no marker is told to build.
  if (!Enlist()) return;
  s_EditState = As<Boolean>(GlobalVariable::GetVariable(simpleLoadVariableId));
  // Only the first live marker in this display's own scene is told.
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

// Gives a newly registered NPC the shown state remembered for its sprite id: name tip, talk bubble
// if it has one, rendering and behavior tree all get the same value. The entry is not used up, so
// the NPC gets it again at the next registration. Sprites without an entry are left as they are.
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

bool ShipDisplayForIsometric::GetPosition(Uid uid, Vec3& position) const {
  const Weak<SceneObject>* found = m_EntityMap.Find(uid);
  // A missing entry and an entry whose object has been destroyed count alike.
  if (!found || !*found) {
    position = Vec3{};
    return false;
  }
  position = GetShipPosition(*found);
  return true;
}

Vec3 ShipDisplayForIsometric::GetShipPosition(Ptr<SceneObject> ship) {
  const Ptr<ShipMultipleGridForIsometric> grid = ship->FindInChildren<ShipMultipleGridForIsometric>(Inactive::Include);
  if (!grid) return ship->GetTransform()->Position();
  const Vec2 cell = grid->GridSize();
  const Vec2i size = grid->Size();
  // Integer halves pick the middle cell: 5 cells give index 2, and an even 6 gives 3, the later of
  // the two middle ones. One step along x moves right and up, one along y left and up. A 6 by 4
  // footprint with a grid size of (1, 0.5) has hx 3 and hy 2, so the offset is (1 * 1, 0.5 * 5) =
  // (1, 2.5).
  const int hx = size.x / 2, hy = size.y / 2;
  const Vec3 origin = grid->GetTransform()->Position();
  return origin + Vec3{cell.x * static_cast<float>(hx - hy), cell.y * static_cast<float>(hx + hy), 0};
}

// Switch.

bool ShipDisplayForIsometric::IsLoading() const {
  if (!m_State.on) return false;
  const Weak<SceneObject>* main = m_EntityMap.Find(m_MainShipEntityUid);
  // With no main ship uid set, this goes on answering true for as long as the display is on, even
  // when m_LoadingSet is empty.
  if (m_MainShipEntityUid == 0 || !m_State.loadingStart || !main || !*main) return true;
  return !m_LoadingSet.Empty();
}

bool ShipDisplayForIsometric::HasPreplacedShips() const {
  return static_cast<bool>(Owner()->FindInChildren<BuildShip>(Inactive::Include));
}

// A missing property reads as 0, so callers can pass the result straight to HasMainShipRow.
Tid ShipDisplayForIsometric::ShipTidOf(const Entity& entity) const {
  const Ref<Int64> tid = entity.GetDynamicProperty<Int64>(shipDynamicPropertyId);
  return tid ? tid->Value() : 0;
}

// Null while the entity does not have the property yet; AddEntity then waits for it to be added.
Ref<Boolean> ShipDisplayForIsometric::StateOf(const Entity& entity) const {
  return entity.GetDynamicProperty<Boolean>(stateDynamicPropertyId);
}

// Null means that pick-up has no say, and the callers treat it as on board.
Ref<Boolean> ShipDisplayForIsometric::PickUpOf(Uid uid) const {
  return onlyBase ? nullptr : PickUpStateMap()->GetItem(uid);
}

// No entry counts as visible, which agrees with the true that EnsureEntry would write.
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
      for (const Ref<Entity>& entity : isometric::EntitiesOnSide(false)) {
        const Tid tid = ShipTidOf(*entity);
        if (!std::ranges::any_of(markers, [&](const Ptr<BuildShip>& marker) { return marker->shipTid == tid; })) {
          continue;
        }
        m_MainShipTid = tid;
        // Goes straight to AddSceneObject instead of through AddEntity, so state, visibility and
        // pick-up are neither consulted nor watched here.
        AddSceneObject(entity);
        OnShipMainChangeEvent.Raise();
      }
      m_ConnectingBridgeLoadOver = true;  // no bridge pieces in this mode
      return;
    }
  }
  // The first entity with a main ship row becomes the main ship and ends the search. Populate
  // passes over every entity with such a row, so the main ship is not added a second time there.
  for (const Ref<Entity>& entity : isometric::EntitiesOnSide(onlyBase)) {
    if (entity->Tid() != entityTid || !isometric::HasMainShipRow(ShipTidOf(*entity))) continue;
    // Written here rather than through the setter, which switches from a main ship that is already shown.
    m_MainShipTid = ShipTidOf(*entity);
    m_MainShipEntityUid = entity->Uid();
    // Raised after tid and uid are set but before AddEntity asks for the object: a handler may
    // read both, but must not count on the object being there.
    OnShipMainChangeEvent.Raise();
    if (const Ref<Int64> shipTid = entity->GetDynamicProperty<Int64>(shipDynamicPropertyId)) {
      // Shares the Watch entry that AddEntity is about to fill. AddEntity and Unwatch leave the
      // shipTid member alone, which is why this subscription survives both.
      m_CallbackMap[entity->Uid()].shipTid = shipTid->OnValueChanged.Subscribe(
          this, [this](Ptr<Object>, const int64_t&, const int64_t& now) { OnShipMainChange(now); });
    }
    AddEntity(entity);
    break;
  }
  RoutineUtility::EndOfFrameNextRun(this, [this] { Populate(); }, "ShipDisplayForIsometric.Start");
}

void ShipDisplayForIsometric::Populate() {
  // The display may have been switched off between Start and the end of the frame. The
  // loadingStart test keeps a repeated call from adding the entities again.
  if (!m_State.on || m_State.loadingStart) return;
  m_State.loadingStart = true;
  m_Subscriptions.clear();
  if (const Ptr<TarnwickManager> logic = TarnwickManager::Instance(); logic && logic->GetEntities()) {
    m_Subscriptions.push_back(
        logic->GetEntities()->OnItemAdd.Subscribe(this, [this](Ptr<Object>, const Reference&, const Reference& value) {
          const Ref<Entity> entity = value.Is<Entity>() ? value.Get<Ref<Entity>>() : nullptr;
          if (entity && isometric::OnSide(onlyBase, entity->Uid())) AddEntity(entity);
        }));
    m_Subscriptions.push_back(logic->GetEntities()->OnItemDeleted.Subscribe(
        this, [this](Ptr<Object>, const Reference& key, const Reference&) {
          if (key.Is<int64_t>()) OnItemDeleted(key.int64Value());
        }));
  }
  if (const Ptr<Boolean> simple = As<Boolean>(GlobalVariable::GetVariable(simpleLoadVariableId))) {
    m_SimpleLoadSubscription = simple->OnValueChanged.Subscribe(this, &ShipDisplayForIsometric::OnSimpleLoadChanged);
  }
  for (const Ref<Entity>& entity : isometric::EntitiesOnSide(onlyBase)) {
    if (entity->Tid() != entityTid || isometric::HasMainShipRow(ShipTidOf(*entity))) continue;
    const Ptr<PolygonColliderCombine2D> combine = m_ColliderCombine2D;
    // False means that no object was requested for this entity, so the colliders are combined
    // here; the argument is true only when no ship object is still loading.
    if (!AddEntity(entity) && combine) combine->Combine(m_LoadingSet.Empty());
  }
  // TearDown keeps the piece maps, so a display that is switched on again reuses the templates it
  // has. The three parts share one arrival map, since loading is over only when the pieces of all
  // of them are accounted for.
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

void ShipDisplayForIsometric::TearDown() {
  if (!m_State.on) return;
  // Has to come before m_EntityMap is cleared, as it works from that map.
  DropObjects(m_EntityMap);
  SwitchOff();
  m_EntityMap.Clear();
  m_RebuildSet.Clear();
  m_EntityUidMap.Clear();
  m_LoadingSet.Clear();
  m_PositionMap.Clear();
  m_PositionSubscriptions.Clear();
  m_TemplateMap.Clear();
  m_InviewCheckSet.Clear();
  m_DisplayLoadingMap.Clear();
  m_NpcStateMap.Clear();
  m_ConnectingBridgePositionList.clear();
  // A pass still running would go on laying bridges for a display that is off.
  m_RebuildBridgeRoutine.Stop();
  if (onlyBase) {
    for (const auto& [connector, array] : m_ConnectingBridgeMap) {
      // Both connectors of a bridge hold the same array, so each piece comes up twice. The weak
      // reference is empty after the first DestroyNow, and the second visit skips it.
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
  const Ref<Boolean> visible = EnsureEntry(BuildDisplayForIsometric::EntityStateMap(), uid);
  const Ref<Boolean> pickUp = onlyBase ? nullptr : EnsureEntry(PickUpStateMap(), uid);
  Watch& watch = m_CallbackMap[uid];
  // Only one of these two is set below, depending on whether the state property exists, so a
  // leftover of the other kind must go first.
  watch.properties = {};
  watch.state = {};
  bool requested = false;
  if (const Ref<Boolean> state = StateOf(*entity)) {
    watch.state = state->OnValueChanged.Subscribe(this, [this, uid](Ptr<Object>, const bool& old, const bool& now) {
      OnDynamicPropertyChange(uid, Reference::New(old), Reference::New(now));
    });
    // All three must be true. An entity in use and visible but picked up, that is true, true,
    // false, takes the removal branch.
    if (state->Value() && visible->Value() && (!pickUp || pickUp->Value())) {
      AddSceneObject(entity);
      requested = true;
    } else {
      RemoveSceneObject(uid, true);
    }
  } else {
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

// The map entry itself stays, so the uid still passes the Contains test in OnItemDeleted.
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
  if (!logic || !logic->Initialized() || !isometric::OnSide(onlyBase, uid) || !m_CallbackMap.Contains(uid)) return;
  Unwatch(uid);
  RemoveSceneObject(uid, true);
}

// Serves two events, told apart by the type of `first`. An int64 is the code of a property just
// added to the entity; two bools are the old and new value of the state property, boxed by the
// subscriptions made here and in AddEntity.
void ShipDisplayForIsometric::OnDynamicPropertyChange(Uid uid, const Reference& first, const Reference& second) {
  if (!isometric::OnSide(onlyBase, uid)) return;
  const Ref<Entity> entity = isometric::FindEntity(uid);
  if (!entity) return;
  const Ref<Boolean> pickUp = PickUpOf(uid);
  const bool visible = EntityVisible(uid);
  if (first.Is<int64_t>()) {
    if (first.int64Value() != stateDynamicPropertyId) return;
    const Ref<Boolean> state = StateOf(*entity);
    if (!state) return;
    // The state property has only now appeared, so its later changes are watched from here on.
    m_CallbackMap[uid].state =
        state->OnValueChanged.Subscribe(this, [this, uid](Ptr<Object>, const bool& old, const bool& now) {
          OnDynamicPropertyChange(uid, Reference::New(old), Reference::New(now));
        });
    if (state->Value() && visible && (!pickUp || pickUp->Value())) {
      AddSceneObject(entity);
    } else if (!state->Value() && pickUp && !pickUp->Value()) {
      // An entity taken out of use goes back to on board, so a later return to use is not blocked
      // by an old pick-up. With the state false, the resulting OnPickUpStateChange takes its
      // removal branch.
      pickUp->SetValue(true);
    }
  } else if (first.Is<bool>() && second.Is<bool>()) {
    const bool now = second.boolValue();
    if (now && visible && (!pickUp || pickUp->Value())) {
      AddSceneObject(entity);
      return;
    }
    if (!now && pickUp && !pickUp->Value()) pickUp->SetValue(true);
    // Also reached when the state turned true but the entity is hidden or picked up.
    RemoveSceneObject(uid, true);
  }
}

void ShipDisplayForIsometric::OnVisibleChange(Uid uid) {
  if (!isometric::OnSide(onlyBase, uid)) return;
  const Ref<Entity> entity = isometric::FindEntity(uid);
  if (!entity) return;
  const Ref<Boolean> state = StateOf(*entity);
  const Ref<Boolean> pickUp = PickUpOf(uid);
  if (state && state->Value() && EntityVisible(uid) && (!pickUp || pickUp->Value())) {
    AddSceneObject(entity);
  } else {
    // Passes false for `rebuild`, as the pick-up handler does; a state change or a deleted entity
    // passes true.
    RemoveSceneObject(uid, false);
  }
}

// Trusts the value passed in for pick-up and looks up only the other two conditions. AddEntity
// does not subscribe it for an onlyBase display, which has no pick-up entries.
void ShipDisplayForIsometric::OnPickUpStateChange(Uid uid, bool now) {
  if (!isometric::OnSide(onlyBase, uid)) return;
  const Ref<Entity> entity = isometric::FindEntity(uid);
  if (!entity) return;
  const Ref<Boolean> state = StateOf(*entity);
  if (state && state->Value() && now && EntityVisible(uid)) {
    AddSceneObject(entity);
  } else {
    RemoveSceneObject(uid, false);
  }
}

DESCRIBE(ShipDisplayInfo, "Project.Scene").Field(FIELD(template_));

DESCRIBE(ShipDisplayForIsometric, "Project.Scene")
    .Field(FIELD(entityTid))
    .Field(FIELD(simpleLoadVariableId), GlobalVariableIdAttribute{})
    .Field(FIELD(shipDynamicPropertyId))
    .Field(FIELD(stateDynamicPropertyId))
    .Field(FIELD(onlyBase))
    .Field(FIELD(leftConnectingBridges))
    .Field(FIELD(centerConnectingBridges))
    .Field(FIELD(rightConnectingBridges));

ON_LOAD(ShipDisplaysForSceneMarkers) {
  // SceneTid reaches the display through these two functions and handles it as a plain Component.
  SceneTid::MainShipPositionOf = [](Ptr<Component> shipDisplay, Vec3& position) {
    const Ptr<ShipDisplayForIsometric> ship = As<ShipDisplayForIsometric>(shipDisplay);
    return ship && ship->GetPosition(ship->MainShipEntityUid(), position);
  };
  SceneTid::ShipDisplayIn = [](Ptr<Scene> scene) -> Ptr<Component> {
    for (const Weak<ShipDisplayForIsometric>& display : ShipDisplayForIsometric::Instances()) {
      // Entries whose display is gone are skipped, and the first live display in the scene is the
      // answer.
      if (display && Same(display->GetScene(), scene)) return display.Get();
    }
    return nullptr;
  };
}

}  // namespace project
