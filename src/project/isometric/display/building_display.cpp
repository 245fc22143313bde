/*
 * Turns changes in the synchronized entity map, in an entity's properties and in its shared
 * visibility into calls that add, remove, show or hide its scene object. Populate adds the
 * entities that exist and then subscribes to the map, the build-mode variable and the ship's
 * movement; TearDown undoes this. AddEntity gives an entity a Watch in m_CallbackMap, whose
 * callbacks carry the uid and look the entity up again when they fire. The visibility map and the
 * edit switch are shared between displays, while the objects and load marks belong to one display.
 */
#include "project/isometric/display/building_display.h"

#include "base/system/fresh_start.h"
#include "binding/provider/storage/storage.h"
#include "display/animation/animator.h"
#include "display/physics/collider.h"
#include "display/physics/physics_body.h"
#include "display/ui/canvas.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/counter/task_counter_manager.h"
#include "orvanta/utility/base_utility.h"
#include "orvanta/utility/routine_utility.h"
#include "project/base/global_variable.h"
#include "project/fight/sprite/sprite_base.h"
#include "project/fight/sprite_kinds/sprite_npc.h"
#include "project/isometric/build/build_grid.h"
#include "project/isometric/build/footprint_grid.h"
#include "project/isometric/display/ship_display.h"
#include "project/scene/scene_manager.h"
#include "project/scene/scene_tid.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/counters.schema.h"
#include "rules/table/entities.schema.h"
#include "rules/table/resource.schema.h"
#include "rules/table/scenes.schema.h"
#include "tarnwick/data_structure/entity.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {
namespace {

using tarnwick::Entity;

constexpr Tid kShowInScene = logic::DynamicPropertyCode::SHOW_IN_SCENE;
constexpr Tid kCapsule = logic::DynamicPropertyCode::CAPSULE_RESOURCE_UID;

// Made by the first EntityStateMap call and released by the hook below once no display lives, so
// visibility set earlier does not carry over to displays made after that.
Ref<BuildDisplayForIsometric::StateMap> s_EntityStateMap;

// A display follows the build mode's variable and the state entries that it watches.
ON_FRESH_START(BuildDisplaySwitches) {
  BuildDisplayForIsometric::DropSharedOnceNoneLives([] {
    BuildDisplayForIsometric::SetEditState(nullptr);
    s_EntityStateMap = nullptr;
  });
}

}  // namespace

const Ref<BuildDisplayForIsometric::StateMap>& BuildDisplayForIsometric::EntityStateMap() {
  if (!s_EntityStateMap) s_EntityStateMap = StateMap::New();
  return s_EntityStateMap;
}

// Callers depend on the third answer: with no property, `show == false` and `show == true` both
// fail, so OnVisibleChange goes on to treat the entity as a holder of others.
std::optional<bool> BuildDisplayForIsometric::ShowInScene(const Entity& entity) {
  const Ref<Boolean> show = entity.GetDynamicProperty<Boolean>(kShowInScene);
  return show ? std::optional(show->Value()) : std::nullopt;
}

void BuildDisplayForIsometric::OnCreated() {
  if (!Enlist()) return;
  s_EditState = As<Boolean>(GlobalVariable::GetVariable(editGlobalVariableId));
}

void BuildDisplayForIsometric::OnFirstFrame() { Start(); }

void BuildDisplayForIsometric::OnEnabled() {
  // The entries are weak: one whose object was destroyed tests false and is passed over.
  for (const auto& [uid, object] : m_EntityMap) {
    if (object) object->SetActive(true);
  }
}

// Switch.

bool BuildDisplayForIsometric::IsLoading() const { return m_State.IsLoading(static_cast<bool>(m_SceneTid), onlyBase); }

void BuildDisplayForIsometric::Start() {
  if (!m_State.on) return;
  FindSceneThenPopulate(m_SceneTid, m_ShipDisplay, "BuildDisplayForIsometric.Start");
}

void BuildDisplayForIsometric::Populate() {
  // loadingStart is set below once the existing entities have been added, so a further call while
  // it is set neither adds them again nor renews the subscriptions.
  if (!m_State.on || m_State.loadingStart) return;
  for (const Ref<Entity>& entity : isometric::EntitiesOnSide(onlyBase)) AddEntity(entity);
  m_State.loadingStart = true;
  m_Subscriptions.clear();
  if (const Ptr<TarnwickManager> logic = TarnwickManager::Instance(); logic && logic->GetEntities()) {
    const Ref<tarnwick::EntityMap>& entities = logic->GetEntities();
    m_Subscriptions.push_back(entities->OnItemAdd.Subscribe(
        this, [this](Ptr<Object>, const Reference&, const Reference& value) { OnItemAdd(value); }));
    m_Subscriptions.push_back(entities->OnItemDeleted.Subscribe(
        this, [this](Ptr<Object>, const Reference& key, const Reference&) { OnItemDeleted(key); }));
  }
  if (const Ref<Boolean> editing = As<Boolean>(GlobalVariable::GetVariable(editGlobalVariableId))) {
    m_Subscriptions.push_back(editing->OnValueChanged.Subscribe(
        this, [this](Ptr<Object>, const bool&, const bool& now) { OnEditBuildingChanged(now); }));
  }
  if (const Ptr<ShipDisplayForIsometric> ship = m_ShipDisplay) {
    m_Subscriptions.push_back(
        ship->OnPositionChangeEvent.Subscribe(this, &BuildDisplayForIsometric::OnShipPositionChange));
  }
}

void BuildDisplayForIsometric::TearDown() {
  if (!m_State.on) return;
  // Subscriptions go first, so that dropping the objects does not call back into a half-cleared
  // display. DropObjects reads m_EntityMap and so has to run before that map is cleared.
  m_Subscriptions.clear();
  m_CallbackMap.Clear();
  DropObjects(m_EntityMap);
  m_TemplateMap.Clear();
  SwitchOff();
  m_EntityMap.Clear();
  m_EntityPositionMap.Clear();
  m_CounterSet.Clear();
  m_InviewCheckSet.Clear();
  m_OnlyShowSet.Clear();
  m_OnlyShow = false;
}

// Watching the entities.

void BuildDisplayForIsometric::OnItemAdd(const Reference& value) {
  const Ref<Entity> entity = value.Is<Entity>() ? value.Get<Ref<Entity>>() : nullptr;
  if (entity && isometric::OnSide(onlyBase, entity->Uid())) AddEntity(entity);
}

void BuildDisplayForIsometric::OnItemDeleted(const Reference& key) {
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
  if (!logic || !logic->Initialized() || !key.Is<int64_t>()) return;
  const Uid uid = key.int64Value();
  if (!isometric::OnSide(onlyBase, uid)) return;
  // The entity may already be out of the map, so the clean-up works by uid alone. Unlike
  // RemoveSceneObject, it also takes the building out of the waiting set. Clearing the marks
  // cancels a template load in flight: its callback finds no loading mark and makes nothing.
  Unwatch(uid);
  m_InviewCheckSet.Remove(uid);
  m_State.ClearMarks(uid);
  if (const Weak<SceneObject>* shown = m_EntityMap.Find(uid); shown && *shown) {
    DropObject(uid, shown->Get(), "BuildDisplayForIsometric.RemoveSceneObject");
  } else {
    m_EntityMap.Remove(uid);
  }
}

void BuildDisplayForIsometric::Unwatch(Uid uid) {
  // Assigning an empty Watch drops the subscriptions but leaves the key in the map.
  if (Watch* watch = m_CallbackMap.Find(uid)) *watch = {};
}

bool BuildDisplayForIsometric::EntityState(Uid uid) const {
  const Ref<Boolean> state = EntityStateMap()->GetItem(uid);
  // A missing entry counts as visible, which matches the true that AddEntity stores.
  return !state || state->Value();
}

void BuildDisplayForIsometric::WatchProperty(Ptr<Entity> entity, Ptr<Object> property) {
  if (!property) return;
  const Uid uid = entity->Uid();
  // Both watched properties report to one handler, which tells them apart by the type of the
  // values: a bool pair is show-in-scene, an int64 pair is the capsule.
  m_CallbackMap[uid].properties.push_back(
      property->OnValueChanged.Subscribe(this, [this, uid](Ptr<Object>, const Reference& old, const Reference& now) {
        OnDynamicPropertyChange(uid, old, now);
      }));
}

void BuildDisplayForIsometric::AddEntity(Ptr<Entity> entity) {
  const Uid uid = entity->Uid();
  Ref<Boolean> state = EntityStateMap()->GetItem(uid);
  if (!state) {
    EntityStateMap()->SetItem(uid, Boolean::New(true));
    // Read back so that the visibility subscription below hangs on the very object that the shared
    // map holds.
    state = EntityStateMap()->GetItem(uid);
  }
  // Starts from an empty watch; an entity added twice would otherwise answer one change twice.
  m_CallbackMap[uid] = {};
  if (const Ref<Boolean> show = entity->GetDynamicProperty<Boolean>(kShowInScene)) {
    WatchProperty(entity, show);
    WatchProperty(entity, entity->GetDynamicProperty<Int64>(kCapsule));
    if (show->Value() && state->Value()) {
      AddSceneObject(entity, false, true);
    } else {
      // Matters even when no object is displayed, since the call also goes through what the entity
      // holds.
      RemoveSceneObject(entity);
    }
  } else {
    // Without show-in-scene there is nothing to watch yet, so the display listens for properties
    // to arrive. Here the callback's first value is a property code, not an old value.
    m_CallbackMap[uid].properties.push_back(entity->DynamicPropertyMap()->OnItemAdd.Subscribe(
        this, [this, uid](Ptr<Object>, const Reference& code, const Reference& property) {
          OnDynamicPropertyChange(uid, code, property);
        }));
  }
  m_CallbackMap[uid].visibility = state->OnValueChanged.Subscribe(
      this, [this, uid](Ptr<Object>, const bool&, const bool& now) { OnVisibleChange(uid, now); });
}

// Serves two kinds of event, told apart by their value types. An arrival gives a code and a
// property object; a change gives the old and the new value. So (kCapsule, object) starts a watch
// on the capsule, (false, true) adds the object if the entity is visible, (true, false) removes
// it, and (5, 7) is a capsule that changed from 5 to 7. A pair that fits none of these is ignored.
void BuildDisplayForIsometric::OnDynamicPropertyChange(Uid uid, const Reference& first, const Reference& second) {
  if (!isometric::OnSide(onlyBase, uid)) return;
  const Ref<Entity> entity = isometric::FindEntity(uid);
  if (!entity) return;
  const bool state = EntityState(uid);
  const bool added = first.Is<int64_t>() && !second.Is<int64_t>() && !second.Is<bool>();
  if (added && first.int64Value() == kShowInScene) {
    const Ref<Boolean> show = entity->GetDynamicProperty<Boolean>(kShowInScene);
    WatchProperty(entity, show);
    if (show && show->Value() && state) AddSceneObject(entity, true, true);
  } else if (added && first.int64Value() == kCapsule) {
    WatchProperty(entity, entity->GetDynamicProperty<Int64>(kCapsule));
  } else if (first.Is<bool>() && second.Is<bool>()) {
    if (second.boolValue() && state) {
      AddSceneObject(entity, true, true);
    } else {
      RemoveSceneObject(entity);
    }
  } else if (first.Is<int64_t>() && second.Is<int64_t>()) {
    // Another capsule may mean another template: the object is made again.
    if (const Weak<SceneObject>* shown = m_EntityMap.Find(uid); shown && *shown) {
      // In build mode the old object goes to the edit cache, from which AddSceneObject may take it
      // back if the new capsule has the same template.
      DropObject(uid, shown->Get(), "BuildDisplayForIsometric.OnDynamicPropertyChange");
    } else {
      m_EntityMap.Remove(uid);
      OnDirtyEvent.Raise();
    }
    AddSceneObject(entity, false, true);
  }
}

void BuildDisplayForIsometric::OnVisibleChange(Uid uid, bool visible) {
  if (!isometric::OnSide(onlyBase, uid)) return;
  const Ref<Entity> entity = isometric::FindEntity(uid);
  if (!entity) return;
  const std::optional<bool> show = ShowInScene(*entity);
  // In build mode a hidden building loses its object altogether. Outside it, a building whose
  // property is true keeps the object and has its parts hidden further down. A missing property
  // counts as not shown here.
  if (m_Editting && (show != true || !visible)) {
    RemoveSceneObject(entity);
    return;
  }
  if (show == false) {
    RemoveSceneObject(entity);
    return;
  }
  // While SimpleLoad holds, even a visible entity gets no object here, and one that is displayed
  // is hidden.
  const bool effective = visible && !SimpleLoad();
  const Weak<SceneObject>* shown = m_EntityMap.Find(uid);
  if (show == true && effective && !(shown && *shown)) {
    AddSceneObject(entity, false, true);
    return;
  }
  if (shown && *shown) SetVisible(shown->Get(), effective);
  if (!show) {
    // Not a building: what it holds follows it.
    for (const Ref<Entity>& held : isometric::SubEntitiesOnSide(*entity, onlyBase)) {
      // Removal sees to every held entity again; the others still follow the holder.
      if (ShowInScene(*held) == false) RemoveSceneObject(entity);
      if (const Weak<SceneObject>* object = m_EntityMap.Find(held->Uid()); object && *object) {
        SetVisible(object->Get(), effective);
      }
    }
  }
}

bool BuildDisplayForIsometric::SimpleLoad() const { return isometric::SimpleLoad(m_ShipDisplay); }

DESCRIBE(BuildDisplayForIsometric, "Project.Scene")
    .Field(FIELD(editGlobalVariableId), "编辑全局变量", GlobalVariableIdAttribute{})
    .Field(FIELD(selectBuildingGlobalVariableId), "选中建筑全局变量", GlobalVariableIdAttribute{})
    .Field(FIELD(onlyBase))
    .Field(FIELD(showEntitySceneTides));

}  // namespace project
