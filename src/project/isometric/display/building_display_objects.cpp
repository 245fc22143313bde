// The building display's objects: made from the capsule's template or reused, placed on the ship, shown by the
// filters, counted near buff buildings, kept through build mode, and loaded once they come into view.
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

constexpr Tid kPositionInScene = logic::DynamicPropertyCode::POSITION_IN_SCENE;
constexpr Tid kSceneTid = logic::DynamicPropertyCode::SCENE_TID;

/// The template of the building's capsule; empty when the capsule, its resource or its row is missing.
std::string TemplateOf(const Entity& entity) {
  const Ref<Int64> capsuleUid = entity.GetDynamicProperty<Int64>(logic::DynamicPropertyCode::CAPSULE_RESOURCE_UID);
  const Ptr<ResourceManager> resources = ResourceManager::Instance();
  const Ref<Resource> capsule = capsuleUid && resources ? resources->GetResource(capsuleUid->Value()) : nullptr;
  const auto row = capsule ? ResourceSceneEditTable::Get(capsule->Tid()) : nullptr;
  return row ? row->prefab : std::string();
}

// Yields zero when the property is missing, so callers need no null test.
Vec3 StoredPosition(const Entity& entity) {
  const Ref<Vector3> position = entity.GetDynamicProperty<Vector3>(kPositionInScene);
  return position ? position->Value() : Vec3{};
}

void RegisterFootprints(Ptr<SceneObject> object, bool registered) {
  // Inactive children are included because both callers pass a deactivated object: one just put
  // into the edit cache, or one about to leave it.
  for (const Ptr<BuildMultipleGridForIsometric>& footprint :
       object->FindAllInChildren<BuildMultipleGridForIsometric>(Inactive::Include)) {
    if (registered) {
      IBuildMultipleGridForIsometric::Register(footprint.Get());
    } else {
      IBuildMultipleGridForIsometric::UnRegister(footprint.Get());
    }
  }
}

Vec3 WorldOf(Ptr<SceneObject> object) { return object->GetTransform()->Position(); }

}  // namespace

// False when the ship display or the owner is missing or the ship's position is not known;
// `position` is to be read only after true. AddSceneObject answers false with a retry,
// DoInitialize by destroying the object, and CheckInView by letting the building wait.
bool BuildDisplayForIsometric::ShipPositionOf(const Entity& entity, Vec3& position) const {
  const Ptr<ShipDisplayForIsometric> ship = m_ShipDisplay;
  return ship && entity.Owner() && ship->GetPosition(entity.Owner()->Value(), position);
}

// Goes on frame by frame while the ship's position is unknown, since AddSceneObject then comes
// back here. The entity is looked up afresh by uid, and its deletion ends the chain. A retry asks
// for the view test even when the first call had waived it.
void BuildDisplayForIsometric::RetryAdd(Uid uid, bool animate) {
  RoutineUtility::DelayOneFrame(
      this,
      [this, uid, animate] {
        if (const Ref<Entity> entity = isometric::FindEntity(uid)) AddSceneObject(entity, animate, true);
      },
      "BuildDisplayForIsometric.AddSceneObject");
}

// Both lists are filled before an object changes, and additions precede removals. The two calls
// come back here for what a held entity holds in turn, so one call reaches nested entities.
void BuildDisplayForIsometric::ShowSubEntities(const Entity& entity, bool parentShown) {
  std::vector<Ref<Entity>> add, remove;
  for (const Ref<Entity>& held : isometric::SubEntitiesOnSide(entity, onlyBase)) {
    const bool shown = parentShown && ShowInScene(*held) == true && EntityState(held->Uid());
    (shown ? add : remove).push_back(held);
  }
  for (const Ref<Entity>& each : add) AddSceneObject(each, false, true);
  for (const Ref<Entity>& each : remove) RemoveSceneObject(each);
}

// Passes the entity through a row of filters and ends in one of four ways: nothing, a place in
// m_InviewCheckSet, a retry next frame, or an object taken from the edit cache, from a hidden
// building or from a new load. The view is not tested for a building of the main ship or when
// `checkView` is false.
void BuildDisplayForIsometric::AddSceneObject(Ptr<Entity> given, bool animate, bool checkView) {
  const Uid uid = given->Uid();
  const Ref<Entity> entity = isometric::FindEntity(uid);
  if (!entity) return;
  const Tid shipTid = isometric::OwnerShipTid(*entity);
  const bool onMainShip = isometric::IsMainShip(shipTid);
  Vec3 shipPosition;
  if (checkView && !onMainShip) {
    const Ptr<Scene> scene = GetScene();
    // While its scene is not the current one, a display of the own buildings does not load those
    // off the main ship; they wait for CheckInView.
    if (!onlyBase && (!scene || scene->Handle() != SceneManager::CurrentScene())) {
      m_InviewCheckSet.Add(uid);
      return;
    }
    if (!ShipPositionOf(*entity, shipPosition)) {
      RetryAdd(uid, animate);
      return;
    }
    bool wrongFrame = false;
    const Vec3 stored = isometric::CorrectedShipPosition(StoredPosition(*entity), wrongFrame);
    if (!isometric::BoxInView(shipPosition + Vec3{stored.x, stored.y, 0})) {
      m_InviewCheckSet.Add(uid);
      return;
    }
  }
  // Callers that skipped the view test have not looked the position up yet. Its value is not used
  // further down: DoInitialize asks again, as the ship may move while the template loads.
  if (!ShipPositionOf(*entity, shipPosition)) {
    RetryAdd(uid, animate);
    return;
  }
  // Comes before the scene and template filters, so a building counts even if this display makes
  // no object for it.
  if (!onlyBase) RaiseCounters(*entity);
  // Whatever brought this one here, what it holds comes by the entries of its own.
  ShowSubEntities(*entity, true);

  const Ref<Int64> scene = entity->GetDynamicProperty<Int64>(kSceneTid);
  if (!scene) return;
  const Ptr<SceneTid> marker = m_SceneTid;
  // Without a scene marker only the further scenes count. With marker 3 and further scenes {7},
  // buildings of 3 and 7 pass, and one of 5 gets no object here.
  if ((!marker || scene->Value() != marker->sceneTid) &&
      std::ranges::find(showEntitySceneTides, scene->Value()) == showEntitySceneTides.end()) {
    return;
  }
  // The mark keeps a second add from loading the same building twice. A way out below has to clear
  // it or lead to DoInitialize, which clears it; a mark left behind would turn away later adds of
  // this uid.
  if (!m_State.loading.Add(uid)) return;  // a load is under way
  if (isometric::HasMainShipRow(shipTid)) m_State.loadingMain.Add(uid);

  const std::string templateName = TemplateOf(*entity);
  const Weak<SceneObject>* shown = m_EntityMap.Find(uid);
  // An entity without show-in-scene gets no further than this; what it holds was already handled
  // above.
  if (templateName.empty() || (shown && *shown) || ShowInScene(*entity) != true) {
    m_State.ClearMarks(uid);
    return;
  }
  if (const Cached* cached = m_EntityCacheMap.Find(uid)) {
    // `cached` points into the map, so what is needed from it is copied out before Remove.
    const Ptr<SceneObject> object = cached->object;
    const bool sameTemplate = cached->templateName == templateName;
    m_EntityCacheMap.Remove(uid);
    if (object && sameTemplate) {
      RegisterFootprints(object, true);
      // The kept object is still deactivated, so it can go straight to DoInitialize without
      // passing through LoadedDo.
      RoutineUtility::StartRoutine(nullptr, DoInitialize(this, uid, templateName, object, animate));
      return;
    }
    // Built from the capsule it had before: it cannot stand for the new one.
    if (object) DestroyNow(object);
  }
  Uid former = 0;
  if (const Ptr<SceneObject> hidden = m_TemplateMap.TakeHidden(templateName, m_EntityMap, former)) {
    // The object stood for `former`, which is now left without one and goes back to the waiting
    // set. If building 8's hidden object is handed to building 12, then 8 gets another when it
    // next comes into view.
    m_EntityMap.Remove(former);
    m_InviewCheckSet.Add(former);
    for (const Ptr<Animator>& animator : hidden->FindAllInChildren<Animator>(Inactive::Include)) animator->Rebind();
    LoadedDo(uid, templateName, hidden, animate);
    return;
  }
  LoadTemplate(uid, templateName, animate, onMainShip);
}

void BuildDisplayForIsometric::LoadTemplate(Uid uid, const std::string& templateName, bool animate, bool onMainShip) {
  // LoadedDo makes the object by template name, so the loaded template itself is not passed on.
  AssetManager::LoadAssetAsync<Template>(
      templateName, AssetManager::Loaded<Template>(this, [this, uid, templateName, animate, onMainShip](Ref<Template>) {
        isometric::PaceInstantiation(*this, onMainShip || m_Editting, "BuildDisplayForIsometric.Instantiate",
                                     [this, uid, templateName, animate] {
                                       if (!m_State.loading.Contains(uid)) return;  // removed meanwhile
                                       LoadedDo(uid, templateName, nullptr, animate);
                                     });
      }));
}

void BuildDisplayForIsometric::LoadedDo(Uid uid, const std::string& templateName, Ptr<SceneObject> reused,
                                        bool animate) {
  Ptr<SceneObject> object = reused;
  if (!object) object = AssetManager::InstantiateAsset(templateName, Owner());
  if (!object) {
    // Gives the mark back after a failed instantiation, so that a later add may try again.
    m_State.ClearMarks(uid);
    return;
  }
  // Stays inactive until DoInitialize has placed it and written its uid, so it does not appear at
  // its old place or for the wrong building.
  object->SetActive(false);
  // On the shared host: a display put aside with its scene still finishes what arrives meanwhile.
  RoutineUtility::StartRoutine(nullptr, DoInitialize(this, uid, templateName, object, animate));
}

// Runs without a host, so the end of the display or of the object does not stop it: both are held
// weakly and tested again after the wait. The template name is taken by value because the
// coroutine can outlive the caller's string. The object is registered first and activated last.
Routine BuildDisplayForIsometric::DoInitialize(Weak<BuildDisplayForIsometric> shown, Uid uid, std::string templateName,
                                               Weak<SceneObject> made, bool animate) {
  const Ptr<SceneObject> object = made;
  const Ptr<BuildDisplayForIsometric> display = shown;
  if (!display) {
    // With the display gone, nothing would be left to remove the object later.
    if (object) DestroyNow(object);
    co_return;
  }
  const Ref<Entity> entity = isometric::FindEntity(uid);
  // Cleared before the tests below, so that their exits leave the building free to be added again.
  display->m_State.ClearMarks(uid);
  if (!object) co_return;
  Vec3 shipPosition;
  // The building or its ship may have gone during the load. An object that cannot be placed is
  // destroyed, with no retry.
  if (!entity || !display->ShipPositionOf(*entity, shipPosition)) {
    DestroyNow(object);
    co_return;
  }
  // A uid keeps one object: an earlier one is destroyed, unless it is the very object being
  // initialized.
  if (const Weak<SceneObject>* earlier = display->m_EntityMap.Find(uid);
      earlier && *earlier && !earlier->Is(object.Get())) {
    display->m_TemplateMap.Drop(earlier->Get());
    DestroyNow(earlier->Get());
  }
  const Ptr<binding::DPStorageForInt64> uidStorage =
      object->FindInChildren<binding::DPStorageForInt64>(Inactive::Include);
  const Ptr<binding::DPStorageForBool> animation = object->FindInChildren<binding::DPStorageForBool>(Inactive::Include);
  // Placing comes first because the position recorded below is read from the moved object.
  display->Place(object, *entity, shipPosition);
  object->BroadcastTransformChanged();
  display->m_EntityPositionMap.Set(uid, WorldOf(object));
  display->m_EntityMap.Set(uid, object);
  display->m_TemplateMap.Add(templateName, object);
  if (display->SimpleLoad()) display->SetVisible(object, false);

  // The wait below may outlast the object, so its storages are held weakly too.
  const Weak<binding::DPStorageForInt64> uidInput = uidStorage;
  const Weak<binding::DPStorageForBool> animationInput = animation;
  // The uid is written only once the storage yields a value. A template without a uid storage
  // skips the wait.
  while (uidInput && !uidInput->Value()) {
    co_await Wait::NextFrame();
    if (!made) co_return;
  }
  // Written before activation, so that what starts with the object already finds the uid it stands
  // for.
  if (const Ptr<binding::DPStorageForInt64> input = uidInput) input->SetValue(uid);
  if (const Ptr<binding::DPStorageForBool> start = animationInput; animate && start) start->SetValue(true);
  if (shown && made) made->SetActive(true);
  OnDirtyEvent.Raise();
}

void BuildDisplayForIsometric::Place(Ptr<SceneObject> object, const Entity& entity, Vec3 shipPosition) {
  bool wrongFrame = false;
  const Vec3 stored = StoredPosition(entity);
  const Vec3 p = isometric::CorrectedShipPosition(stored, wrongFrame);
  // The error is only logged; the building is still placed, at the corrected position.
  if (wrongFrame) Log::Error("建筑在船上位置异常: {0}, {1}", stored, BaseUtility::GetPath(object));
  const Ptr<BuildGridForIsometric> grid = object->FindInChildren<BuildGridForIsometric>(Inactive::Include);
  const Vec3 q = WorldOf(object);
  const Vec3 g = grid ? WorldOf(grid->Owner()) : q;
  object->GetTransform()->SetPosition({shipPosition.x + p.x - (g.x - q.x), shipPosition.y + p.y - (g.y - q.y), -100});
}

void BuildDisplayForIsometric::RemoveSceneObject(Ptr<Entity> entity) {
  const Uid uid = entity->Uid();
  // What it holds goes by this entity's visibility, not by its removal: held buildings whose
  // property is true are added if it is visible and removed if it is hidden.
  ShowSubEntities(*entity, EntityState(uid));
  m_State.ClearMarks(uid);
  // A building that waits for the view keeps waiting: coming into view still counts it near a buff building.
  const Weak<SceneObject>* shown = m_EntityMap.Find(uid);
  // Nothing is displayed, so a dead entry is dropped without raising OnDirtyEvent.
  if (!shown || !*shown) {
    m_EntityMap.Remove(uid);
    return;
  }
  DropObject(uid, shown->Get(), "BuildDisplayForIsometric.RemoveSceneObject");
}

void BuildDisplayForIsometric::DropObject(Uid uid, Ptr<SceneObject> object, ProfilerTag tag) {
  // Read before Drop, since the cache entry below needs the name.
  const std::string templateName = m_TemplateMap.TemplateOf(object);
  m_TemplateMap.Drop(object);
  // Callers reach the object through a pointer into this map, which they may not use after this
  // call.
  m_EntityMap.Remove(uid);
  object->SetActive(false);
  // If an object is already kept for this uid, that one stays and the newer one is destroyed.
  if (m_Editting && !m_EntityCacheMap.Contains(uid)) {
    m_EntityCacheMap.Add(uid, Cached{object, templateName});
    RegisterFootprints(object, false);
  } else {
    isometric::DestroyNextFrame(*this, object, tag);
  }
  OnDirtyEvent.Raise();
}

// Filters.

void BuildDisplayForIsometric::SetVisible(Ptr<SceneObject> object, bool visible) {
  isometric::SetPartsVisible(object, visible, true);
}

void BuildDisplayForIsometric::AddOnlyShowEntities(std::span<const Uid> uids) {
  // The flag stops CheckInView from loading others, while the loop still brings in waiting
  // buildings that were asked for. Uids add up over calls: after {1, 2} and then {3}, all three
  // stay shown.
  m_OnlyShow = true;
  for (const Uid uid : uids) {
    if (m_InviewCheckSet.Remove(uid)) {
      if (const Ref<Entity> entity = isometric::FindEntity(uid)) AddSceneObject(entity, false, false);
    }
    // Looked up after the add, which may already have registered an object.
    if (const Weak<SceneObject>* shown = m_EntityMap.Find(uid); shown && *shown) SetVisible(shown->Get(), true);
    m_OnlyShowSet.Add(uid);
  }
  for (const auto& [uid, object] : m_EntityMap) {
    if (object && !m_OnlyShowSet.Contains(uid)) SetVisible(object.Get(), false);
  }
}

void BuildDisplayForIsometric::ClearOnlyShowEntities() {
  // Has to run before the set is cleared, because the set tells the objects that were hidden from
  // those left shown.
  for (const auto& [uid, object] : m_EntityMap) {
    if (object && !m_OnlyShowSet.Contains(uid)) SetVisible(object.Get(), true);
  }
  m_OnlyShowSet.Clear();
  m_OnlyShow = false;
}

// Counters of buildings placed near a buff building.

void BuildDisplayForIsometric::RaiseCounters(const Entity& entity) {
  constexpr Tid kNear = CounterTypeCode::PUT_BUFF_BUILDING_TO_BUILDING_NEAR;
  const bool isBuff = entity.Tid() == EntityCodeCode::BUFF_BUILDING;
  const auto counterOf = [](Tid tid) { return CounterIndexTable::Get(kNear, std::array{tid}); };
  if (!isBuff && counterOf(entity.Tid()) == 0) return;
  const Uid owner = entity.Owner() ? entity.Owner()->Value() : 0;
  const std::vector<Ref<Entity>> entities = isometric::EntitiesOnSide(onlyBase);
  // An entity without an owner matches nothing, so the 0 in `owner` does not pair two ownerless
  // buildings.
  const auto sameOwner = [&](const Ref<Entity>& each) { return each->Owner() && each->Owner()->Value() == owner; };
  const bool ownerHasBuff = isBuff || std::ranges::any_of(entities, [&](const Ref<Entity>& each) {
                              return sameOwner(each) && each->Tid() == EntityCodeCode::BUFF_BUILDING;
                            });
  if (!ownerHasBuff) return;
  const Ptr<TaskCounterManager> counters = TaskCounterManager::Instance();
  for (const Ref<Entity>& each : entities) {
    if (!sameOwner(each)) continue;
    const Tid counter = counterOf(each->Tid());
    // The set holds the counters that this display has already raised, so none of them is sent
    // twice. A counter that the manager already has above zero is skipped below.
    if (counter == 0 || m_CounterSet.Contains(counter)) continue;
    if (counters) {
      const Ref<Int64> value = counters->GetCounter(counter);
      if (value && value->Value() > 0) continue;
    }
    m_CounterSet.Add(counter);
    if (counters) counters->SetMax(kNear, 1, {}, {each->Tid()});
  }
}

// Build mode.

void BuildDisplayForIsometric::OnEditBuildingChanged(bool editing) {
  // DropObject, LoadTemplate and OnVisibleChange go by this copy, so it is set before anything
  // else happens.
  m_Editting = editing;
  isometric::SimulateIndoorNpcs(*this, editing);
  if (!editing) {
    RoutineUtility::DelayOneFrame(this, [this] { DestroyEntity(); }, "BuildDisplayForIsometric.OnEditBuildingChanged");
  }
}

void BuildDisplayForIsometric::DestroyEntity() {
  // Build mode may have come back during the delay. The chain then ends, and the objects still
  // kept remain for reuse.
  if (m_Editting) return;
  // One object is destroyed per pass, a frame apart, which spreads the cost. With three kept, the
  // first two passes each schedule another, and the third empties the cache and calls
  // EnsureDisplay.
  if (!m_EntityCacheMap.Empty()) {
    const Weak<SceneObject> first = m_EntityCacheMap.First().second.object;
    m_EntityCacheMap.Remove(m_EntityCacheMap.First().first);
    if (first) DestroyNow(first.Get());
  }
  if (m_EntityCacheMap.Empty()) {
    EnsureDisplay();
  } else {
    RoutineUtility::DelayOneFrame(this, [this] { DestroyEntity(); }, "BuildDisplayForIsometric.OnEditBuildingChanged");
  }
}

// Makes up for objects that build mode removed. AddSceneObject applies its filters again, so a
// building may still be left waiting for the view.
void BuildDisplayForIsometric::EnsureDisplay() {
  for (const Ref<Entity>& entity : isometric::EntitiesOnSide(onlyBase)) {
    const Weak<SceneObject>* shown = m_EntityMap.Find(entity->Uid());
    if (ShowInScene(*entity) == true && !(shown && *shown)) AddSceneObject(entity, false, true);
  }
}

// Following the ship, and the buildings that wait for the view.

void BuildDisplayForIsometric::OnShipPositionChange(Uid shipUid, Vec3 position) {
  const Ref<Entity> ship = isometric::FindEntity(shipUid);
  if (!ship || !ship->Entities()) return;
  for (const Ref<Int64>& held : ship->Entities()->Value()) {
    const Uid uid = held ? held->Value() : 0;
    const Weak<SceneObject>* shown = m_EntityMap.Find(uid);
    // `entity` is set only when an object is displayed, so passing the next test also means that
    // `shown` can be used below.
    const Ref<Entity> entity = shown && *shown ? isometric::FindEntity(uid) : nullptr;
    if (!entity || !entity->GetDynamicProperty<Vector3>(kPositionInScene)) continue;
    const Ptr<SceneObject> object = shown->Get();
    Place(object, *entity, position);
    object->BroadcastTransformChanged();
    m_EntityPositionMap.Set(uid, WorldOf(object));
  }
}

void BuildDisplayForIsometric::OnUpdate() { CheckInView(); }

void BuildDisplayForIsometric::CheckInView() {
  if (!m_State.on || m_InviewCheckSet.Empty() || m_OnlyShow || !isometric::MayShowInView(*this, onlyBase)) return;
  // Collected first because adding changes m_InviewCheckSet during the pass: held buildings out of
  // view join it, and reusing a hidden object puts its former building back.
  std::vector<Ref<Entity>> inView;
  for (const Uid uid : m_InviewCheckSet) {
    const Ref<Entity> entity = isometric::FindEntity(uid);
    Vec3 shipPosition;
    // A building whose entity or ship position is missing stays in the set and is tested again at
    // a later update.
    if (!entity || !ShipPositionOf(*entity, shipPosition)) continue;
    bool wrongFrame = false;
    const Vec3 p = isometric::CorrectedShipPosition(StoredPosition(*entity), wrongFrame);
    if (isometric::BoxInView({shipPosition.x + p.x, shipPosition.y + p.y, shipPosition.z - 100})) {
      inView.push_back(entity);
    }
  }
  for (const Ref<Entity>& entity : inView) {
    m_InviewCheckSet.Remove(entity->Uid());
    // The view was tested just above, so it is waived here.
    AddSceneObject(entity, false, false);
  }
}

}  // namespace project
