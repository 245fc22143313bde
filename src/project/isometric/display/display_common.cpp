/*
 * Holds the rules that isometric displays share: which side an entity belongs to, whether
 * something may be shown, and how an object's parts are switched on and off. TemplateObjects
 * tracks instantiated objects by template so that a hidden one can pass to a new owner, and
 * DisplayState tells whether a display still has loads to wait for. PaceInstantiation and
 * DestroyNextFrame move work to a later moment, so state checked before calling them may have
 * changed when that work runs. Most lookups answer with null, zero or an empty list when a manager
 * or entity is absent.
 */
#include "project/isometric/display/display_common.h"

#include "display/physics/collider.h"
#include "display/physics/physics_body.h"
#include "display/ui/canvas.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/utility/routine_utility.h"
#include "project/base/global_variable.h"
#include "project/fight/sprite/sprite_base.h"
#include "project/fight/sprite_kinds/sprite_npc.h"
#include "project/isometric/build/build_grid.h"
#include "project/isometric/display/ship_display.h"
#include "project/scene/other_player_display_manager.h"
#include "project/scene/scene_manager.h"
#include "project/scene/scene_tid.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/scenes.schema.h"
#include "rules/table/ships.schema.h"
#include "tarnwick/data_structure/entity.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project::isometric {

// True for uids in EntityUidSet when onlyBase is true, and for uids outside it when onlyBase is
// false.
bool OnSide(bool onlyBase, Uid uid) { return OtherPlayerDisplayManager::EntityUidSet.Contains(uid) == onlyBase; }

std::vector<Ref<tarnwick::Entity>> EntitiesOnSide(bool onlyBase) {
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
  if (!logic || !logic->GetEntities()) return {};
  // Values copies the map's contents under its lock; what follows works on the copy.
  std::vector<Ref<tarnwick::Entity>> entities = logic->GetEntities()->Values();
  std::erase_if(entities, [&](const Ref<tarnwick::Entity>& each) { return !each || !OnSide(onlyBase, each->Uid()); });
  return entities;
}

// Uids that are null, on the other side or without a known entity are skipped, so the result can
// be shorter than the entity's own list.
std::vector<Ref<tarnwick::Entity>> SubEntitiesOnSide(const tarnwick::Entity& entity, bool onlyBase) {
  std::vector<Ref<tarnwick::Entity>> held;
  if (!entity.Entities()) return held;
  for (const Ref<Int64>& uid : entity.Entities()->Value()) {
    if (!uid || !OnSide(onlyBase, uid->Value())) continue;
    if (Ref<tarnwick::Entity> each = FindEntity(uid->Value())) held.push_back(std::move(each));
  }
  return held;
}

Ref<tarnwick::Entity> FindEntity(Uid uid) {
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
  return logic && logic->GetEntities() ? logic->GetEntity(uid) : nullptr;
}

// Matches by scene, so with several scenes loaded a display gets the marker of its own; null means
// that no live marker belongs to it.
Ptr<SceneTid> SceneMarkerOf(const Component& display) {
  const Ptr<Scene> scene = display.GetScene();
  for (const Weak<SceneTid>& marker : SceneTid::Instances()) {
    if (marker && Same(marker->GetScene(), scene)) return marker.Get();
  }
  return nullptr;
}

// Gives 0 when the owner or its ship property is missing, a value that IsMainShip and
// HasMainShipRow both answer with false.
Tid OwnerShipTid(const tarnwick::Entity& entity) {
  const Ref<tarnwick::Entity> owner = entity.Owner() ? FindEntity(entity.Owner()->Value()) : nullptr;
  const Ref<Int64> tid = owner ? owner->GetDynamicProperty<Int64>(logic::DynamicPropertyCode::F_SHIP_TID) : nullptr;
  return tid ? tid->Value() : 0;
}

// Goes by the type list in the ship table, whereas HasMainShipRow asks for a row in a separate
// table; the two answers need not agree.
bool IsMainShip(Tid shipTid) {
  if (shipTid == 0) return false;
  const auto row = ShipInfoTable::Get(shipTid);
  return row && std::ranges::find(row->type, ShipTypeCode::MAIN) != row->type.end();
}

bool HasMainShipRow(Tid shipTid) { return shipTid != 0 && ShipMainInfoTable::Get(shipTid); }

// Treats a position as belonging to the wrong frame when it lies at least half the scene offset
// from the origin, and shifts it by one offset. With offset (200, 0), half is 100: (150, 10)
// becomes (-50, 10), because adding would give (350, 10), while (-150, 10) becomes (50, 10). A
// zero offset never corrects anything, and z is kept.
Vec3 CorrectedShipPosition(Vec3 stored, bool& wrongFrame) {
  const Ptr<SceneManager> scenes = SceneManager::Instance();
  const Vec2 offset = scenes ? scenes->Offset().XY() : Vec2{};
  const float half = offset.Length() / 2;
  wrongFrame = half > 0 && stored.XY().Length() >= half;
  if (!wrongFrame) return stored;
  const Vec2 moved = (stored.XY() + offset).Length() < half ? stored.XY() + offset : stored.XY() - offset;
  return {moved.x, moved.y, stored.z};
}

bool BoxInView(Vec3 world) {
  // z is set to 0, so the depth of the position has no influence on the test. The box is centred
  // 1.25 above the given point.
  return SpriteBase::CheckInView(base::Bounds{{world.x, world.y + 1.25f, 0}, {2.0f, 2.5f, 0}});
}

// The current-scene condition applies only when onlyBase is false; the ship edit state blocks both
// sides, and a missing state counts as off.
bool MayShowInView(const Component& display, bool onlyBase) {
  const Ptr<Scene> scene = display.GetScene();
  if (!onlyBase && (!scene || scene->Handle() != SceneManager::CurrentScene())) return false;
  const Ptr<Boolean> simple = ShipDisplayForIsometric::EditState();
  return !(simple && simple->Value());
}

bool SimpleLoad(const Weak<ShipDisplayForIsometric>& ship) {
  const Ptr<ShipDisplayForIsometric> display = ship;
  if (!display || !GlobalVariable::Instance()) return false;
  const Ref<Boolean> simple = As<Boolean>(GlobalVariable::GetVariable(display->simpleLoadVariableId));
  return simple && simple->Value();
}

// Inactive children are included, so parts under a switched-off branch already have the right
// state when it is activated.
void SetPartsVisible(Ptr<SceneObject> object, bool visible, bool canvasLayers) {
  if (!object) return;
  for (const Ptr<SpriteBase>& sprite : object->FindAllInChildren<SpriteBase>(Inactive::Include)) {
    sprite->SetAllowCheckInView(visible);
    sprite->SetVisible(visible);
  }
  if (canvasLayers) {
    const int layer = Layers::Find(visible ? "Display" : "Default");
    for (const Ptr<Canvas>& canvas : object->FindAllInChildren<Canvas>(Inactive::Include)) {
      // A negative index means the layer was not found, and the canvas then keeps the layer it
      // has.
      if (layer >= 0) canvas->Owner()->SetLayer(layer);
    }
  }
  for (const Ptr<Collider>& collider : object->FindAllInChildren<Collider>(Inactive::Include)) {
    collider->SetEnabled(visible);
  }
  for (const Ptr<BuildGridForIsometric>& grid : object->FindAllInChildren<BuildGridForIsometric>(Inactive::Include)) {
    grid->Visible = visible;
  }
}

// Does nothing unless the scene's row has inddor set. The sprite list is static and not filtered
// by scene here, so NPCs outside the display's scene can be affected too.
void SimulateIndoorNpcs(const Component& display, bool editing) {
  const Ptr<Scene> scene = display.GetScene();
  const auto row = scene ? SceneTable::Get(SceneManager::GetSceneTid(scene->Path())) : nullptr;
  if (!row || !row->inddor) return;
  for (const Ptr<SpriteBase>& sprite : SpriteBase::SpriteList()) {
    if (!sprite || !Is<SpriteNpc>(sprite)) continue;
    if (const Ptr<PhysicsBody> body = sprite->Owner()->FindComponent<PhysicsBody>()) {
      // Leaving edit mode does not wake every NPC: one that is not visible stays unsimulated.
      body->SetSimulated(sprite->Visible() && !editing);
    }
  }
}

// The sprites are gathered once, so TakeHidden need not search the children again; sprites
// attached later do not count in its visibility test.
void TemplateObjects::Add(const std::string& templateName, Ptr<SceneObject> object) {
  Made made{object, {}};
  for (const Ptr<SpriteBase>& sprite : object->FindAllInChildren<SpriteBase>(Inactive::Include)) {
    made.sprites.emplace_back(sprite);
  }
  m_Lists[templateName].push_back(std::move(made));
}

// Stops at the first match, which relies on an object being listed once.
void TemplateObjects::Drop(Ptr<const SceneObject> object) {
  for (auto& [name, list] : m_Lists) {
    const auto found = std::ranges::find_if(list, [&](const Made& each) { return each.object.Is(object.Get()); });
    if (found == list.end()) continue;
    list.erase(found);
    return;
  }
}

// Returns the first live object with no visible sprite whose current owner is in displayed and
// accepted by mayTake; an empty mayTake accepts any owner. The object leaves the list, so the
// caller has to Add it again under its new owner. formerUid is written only on success.
Ptr<SceneObject> TemplateObjects::TakeHidden(const std::string& templateName,
                                             const OrderedMap<Uid, Weak<SceneObject>>& displayed, Uid& formerUid,
                                             const std::function<bool(Uid)>& mayTake) {
  std::vector<Made>* list = m_Lists.Find(templateName);
  if (!list) return nullptr;
  for (auto made = list->begin(); made != list->end(); ++made) {
    const Ptr<SceneObject> object = made->object;
    if (!object) continue;
    // An object without sprites has none visible, so it counts as hidden and may be taken.
    const bool anyVisible =
        std::ranges::any_of(made->sprites, [](const Weak<SpriteBase>& sprite) { return sprite && sprite->Visible(); });
    if (anyVisible) continue;
    const auto owner = std::ranges::find_if(displayed, [&](const auto& each) { return each.second.Is(object.Get()); });
    if (owner == displayed.end() || (mayTake && !mayTake(owner->first))) continue;
    formerUid = owner->first;
    list->erase(made);
    return object;
  }
  return nullptr;
}

std::string TemplateObjects::TemplateOf(Ptr<const SceneObject> object) const {
  for (const auto& [name, list] : m_Lists) {
    if (std::ranges::any_of(list, [&](const Made& each) { return each.object.Is(object.Get()); })) return name;
  }
  return {};
}

// With atOnce, or without a thread manager, instantiate has finished before this returns;
// otherwise it is handed to the manager, so callers must not rely on the object existing
// afterwards.
void PaceInstantiation(Component& display, bool atOnce, ProfilerTag tag, std::function<void()> instantiate) {
  const Ptr<ThreadManager> threads = ThreadManager::Instance();
  if (atOnce || !threads) {
    instantiate();
    return;
  }
  const Ptr<Scene> scene = display.GetScene();
  threads->Do(&display, nullptr, scene ? scene->Handle() : 0, std::move(instantiate), tag);
}

// The weak capture turns the delayed step into a no-op if the object is destroyed earlier.
void DestroyNextFrame(Component& display, Ptr<SceneObject> object, ProfilerTag tag) {
  RoutineUtility::DelayOneFrame(
      &display,
      [object = Weak<SceneObject>(object)] {
        if (object) DestroyNow(object.Get());
      },
      tag);
}

// An absent marker or an unfinished first pass counts as loading. After that, with loading = {5}
// and loadingMain empty, the answer is true for onlyBase and false otherwise.
bool DisplayState::IsLoading(bool hasMarker, bool onlyBase) const {
  if (!on) return false;
  if (!hasMarker || !loadingStart) return true;
  return onlyBase ? !loading.Empty() : !loadingMain.Empty();
}

}  // namespace project::isometric
