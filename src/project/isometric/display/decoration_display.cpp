/*
 * Keeps scene objects in step with the decoration resources of one container, for the side picked
 * by onlyBase. Start waits for the container, Populate walks it and subscribes to additions and
 * deletions, and AddDecoration ties each uid to a shared visibility entry. AddSceneObject may park
 * a uid in m_InviewCheckSet, retry next frame, or mark it as loading and go on to LoadedDo, which
 * registers the object and has ShowDecoration place it. CheckInView feeds parked uids back into
 * AddSceneObject. The loading mark links these steps: removing a uid clears it, and LoadedDo
 * refuses a uid without it.
 */
#include "base/system/fresh_start.h"
#include "binding/provider/storage/storage.h"
#include "display/physics/collider.h"
#include "display/physics/physics_body.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/resource/resource_container.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/utility/routine_utility.h"
#include "project/base/global_variable.h"
#include "project/fight/sprite/sprite_base.h"
#include "project/fight/sprite_kinds/sprite_npc.h"
#include "project/isometric/build/build_grid.h"
#include "project/isometric/display/building_display.h"
#include "project/isometric/display/ship_display.h"
#include "project/scene/other_player_display_manager.h"
#include "project/scene/scene_manager.h"
#include "project/scene/scene_tid.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/resource.schema.h"
#include "rules/table/scenes.schema.h"
#include "tarnwick/data_structure/entity.h"

namespace project {
namespace {

using tarnwick::Entity;
using Code = logic::ResourcePropertyCode;

// Shared by the displays of this class and null until EntityStateMap() is first called, so read it
// through that accessor.
Ref<DecorationDisplayForIsometric::StateMap> s_DecorationStateMap;

// A display follows the state entries that it watches.
ON_FRESH_START(DecorationDisplayStates) {
  DecorationDisplayForIsometric::DropSharedOnceNoneLives([] { s_DecorationStateMap = nullptr; });
}

// With onlyBase true this accepts uids that are in ResourceUidMap; with false, those that are not.
// A uid therefore belongs to exactly one side at a time.
bool ResourceOnSide(bool onlyBase, Uid uid) {
  return OtherPlayerDisplayManager::ResourceUidMap.Contains(uid) == onlyBase;
}

/// The ship entity a decoration stands on; 0 for one standing in a scene.
Uid ShipOf(const Resource& resource) {
  const Ref<Int64> ship = Cast<Int64>(resource.GetExtra(Code::DECORATION_ENTITY_UID));
  return ship ? ship->Value() : 0;
}

// A missing or differently typed property gives the zero vector, which callers cannot tell from a
// stored zero.
Vec3 StoredPosition(const Resource& resource) {
  const Ref<Vector3> position = Cast<Vector3>(resource.GetExtra(Code::DECORATION_POSITION));
  return position ? position->Value() : Vec3{};
}

/// The object's offset from its footprint anchor.
Vec3 AnchorOffset(Ptr<SceneObject> object) {
  const Vec3 q = object->GetTransform()->Position();
  const Ptr<BuildGridForIsometric> grid = object->FindInChildren<BuildGridForIsometric>(Inactive::Include);
  return grid ? grid->Owner()->GetTransform()->Position() - q : Vec3{};
}

}  // namespace

const Ref<DecorationDisplayForIsometric::StateMap>& DecorationDisplayForIsometric::EntityStateMap() {
  if (!s_DecorationStateMap) s_DecorationStateMap = StateMap::New();
  return s_DecorationStateMap;
}

void DecorationDisplayForIsometric::OnCreated() { Enlist(); }

void DecorationDisplayForIsometric::OnFirstFrame() { Start(); }

bool DecorationDisplayForIsometric::IsLoading() const {
  return m_State.IsLoading(static_cast<bool>(m_SceneTid), onlyBase);
}

Ref<Resource> DecorationDisplayForIsometric::FindResource(Uid uid) const {
  const Ptr<ResourceManager> resources = ResourceManager::Instance();
  return resources ? resources->GetResourceFromContainer(uid, resourceContainer) : nullptr;
}

// Polls once per frame until the container is found, and stops as soon as m_State.on is false. The
// edit subscription is made only after the scene step succeeds, so an attempt that returns early
// leaves none behind.
void DecorationDisplayForIsometric::Start() {
  if (!m_State.on) return;
  // The container may come with the login data after the scene: look again next frame.
  if (!FindResourceContainer(resourceContainer)) {
    RoutineUtility::DelayOneFrame(this, [this] { Start(); }, "DecorationDisplayForIsometric.Start");
    return;
  }
  if (!FindSceneThenPopulate(m_SceneTid, m_ShipDisplay, "DecorationDisplayForIsometric.Start")) return;
  if (const Ref<Boolean> editing = As<Boolean>(GlobalVariable::GetVariable(editGlobalVariableId))) {
    m_EditSubscription = editing->OnValueChanged.Subscribe(
        this, [this](Ptr<Object>, const bool&, const bool& now) { OnEditBuildingChanged(now); });
  }
}

// Runs its body once: loadingStart, set after the first pass over the container, turns later calls
// away. Resources already present come from the loop, later ones from the OnItemAdd subscription,
// and both go through the same side filter.
void DecorationDisplayForIsometric::Populate() {
  const Ref<ResourceContainer> container = FindResourceContainer(resourceContainer);
  if (!m_State.on || m_State.loadingStart || !container) return;
  m_Subscriptions.clear();
  if (const Ptr<ShipDisplayForIsometric> ship = m_ShipDisplay) {
    m_Subscriptions.push_back(
        ship->OnPositionChangeEvent.Subscribe(this, &DecorationDisplayForIsometric::OnShipPositionChange));
  }
  for (const Ref<Resource>& resource : container->Resources()->Value()) {
    if (resource && ResourceOnSide(onlyBase, resource->Uid())) AddDecoration(resource);
  }
  // Until this is set, IsLoading() reports true for a display that is on, even with no load
  // pending, so an unfinished first pass is not mistaken for a finished one.
  m_State.loadingStart = true;
  m_Subscriptions.push_back(
      container->Resources()->OnItemAdd.Subscribe(this, [this](Ptr<Object>, const Reference&, const Reference& value) {
        const Ref<Resource> resource = GetResource(value);
        if (resource && ResourceOnSide(onlyBase, resource->Uid())) AddDecoration(resource);
      }));
  m_Subscriptions.push_back(container->Resources()->OnItemDeleted.Subscribe(
      this, [this](Ptr<Object>, const Reference&, const Reference& value) {
        const Ref<Resource> resource = GetResource(value);
        if (!resource || !ResourceOnSide(onlyBase, resource->Uid())) return;
        // The visibility subscription goes first, so a later change of the shared entry no longer
        // reaches this display for a deleted resource.
        m_ResourceVisibleChangeCallbackMap.Remove(resource->Uid());
        RemoveSceneObject(resource->Uid());
      }));
}

// Subscriptions are released before the objects, so container, ship and visibility events no
// longer arrive while the maps are being emptied. The shared visibility entries are left alone and
// outlast this display.
void DecorationDisplayForIsometric::TearDown() {
  if (!m_State.on) return;
  m_Subscriptions.clear();
  m_EditSubscription = {};
  m_ResourceVisibleChangeCallbackMap.Clear();
  DropObjects(m_ResourceMap);
  m_TemplateMap.Clear();
  SwitchOff();
  m_ResourceMap.Clear();
  m_PositionMap.Clear();
  m_InviewCheckSet.Clear();
}

// Watching the decorations.

void DecorationDisplayForIsometric::AddDecoration(Ptr<Resource> resource) {
  const Uid uid = resource->Uid();
  // An unknown uid starts out visible. An existing entry is kept, so a decoration that was hidden
  // earlier stays hidden when a display adds it again.
  if (!EntityStateMap()->GetItem(uid)) EntityStateMap()->SetItem(uid, Boolean::New(true));
  const Ref<Boolean> state = EntityStateMap()->GetItem(uid);
  if (state->Value()) {
    AddSceneObject(resource);
  } else {
    RemoveSceneObject(uid);
  }
  // Set keeps one subscription per uid, so adding the same resource again replaces the old
  // callback instead of doubling it.
  m_ResourceVisibleChangeCallbackMap.Set(
      uid, state->OnValueChanged.Subscribe(
               this, [this, uid](Ptr<Object>, const bool&, const bool& now) { OnVisibleChange(uid, now); }));
}

bool DecorationDisplayForIsometric::Editing() const {
  const Ref<Boolean> editing = As<Boolean>(GlobalVariable::GetVariable(editGlobalVariableId));
  return editing && editing->Value();
}

bool DecorationDisplayForIsometric::SimpleLoad() const { return isometric::SimpleLoad(m_ShipDisplay); }

// Hiding during editing removes the object; hiding at other times only switches its parts off and
// leaves it registered, which lets AddSceneObject hand it to another decoration later. Showing a
// uid that has no live object starts a new load.
void DecorationDisplayForIsometric::OnVisibleChange(Uid uid, bool visible) {
  if (!ResourceOnSide(onlyBase, uid)) return;
  if (Editing() && !visible) {
    RemoveSceneObject(uid);
    return;
  }
  const Weak<SceneObject>* shown = m_ResourceMap.Find(uid);
  if (visible && !(shown && *shown)) {
    if (const Ref<Resource> resource = FindResource(uid)) AddSceneObject(resource);
    return;
  }
  if (shown && *shown) SetVisible(shown->Get(), visible);
}

// Showing and removing objects.

void DecorationDisplayForIsometric::RetryAdd(Uid uid) {
  RoutineUtility::DelayOneFrame(
      this,
      [this, uid] {
        if (const Ref<Resource> resource = FindResource(uid)) AddSceneObject(resource);
      },
      "DecorationDisplayForIsometric.AddSceneObject");
}

// Decides whether a decoration may have an object now. One whose ship entity is unknown, or whose
// scene id differs from the marker's, is dropped without a retry. One on a ship that is not a main
// ship must also be on screen, and parking happens before any loading mark is set, so parked
// decorations do not hold up IsLoading().
void DecorationDisplayForIsometric::AddSceneObject(Ptr<Resource> resource) {
  const Uid uid = resource->Uid();
  const Uid shipUid = ShipOf(*resource);
  const Ref<Entity> ship = shipUid != 0 ? isometric::FindEntity(shipUid) : nullptr;
  if (shipUid != 0 && !ship) return;
  const Ref<Int64> shipTid = ship ? ship->GetDynamicProperty<Int64>(logic::DynamicPropertyCode::F_SHIP_TID) : nullptr;
  const Tid model = shipTid ? shipTid->Value() : 0;
  const bool onMainShip = isometric::IsMainShip(model);
  const Ptr<ShipDisplayForIsometric> ships = m_ShipDisplay;
  const Ptr<SceneTid> marker = m_SceneTid;
  if (shipUid != 0) {
    Vec3 shipPosition;
    // Decorations on a main ship skip the current-scene and view tests and go straight to the
    // position check below.
    if (!onMainShip) {
      const Ptr<Scene> scene = GetScene();
      if (!onlyBase && (!scene || scene->Handle() != SceneManager::CurrentScene())) {
        m_InviewCheckSet.Add(uid);
        return;
      }
      // The ship display may not know this ship's position yet, so the view test cannot be made
      // and the whole decision is repeated next frame.
      if (!ships || !ships->GetPosition(shipUid, shipPosition)) {
        RetryAdd(uid);
        return;
      }
      if (!isometric::BoxInView(shipPosition + StoredPosition(*resource))) {
        m_InviewCheckSet.Add(uid);
        return;
      }
    }
    if (!marker || !ships || !ships->GetPosition(shipUid, shipPosition)) {
      RetryAdd(uid);
      return;
    }
  } else {
    const Ref<Int64> scene = Cast<Int64>(resource->GetExtra(Code::DECORATION_SCENE_ID));
    if (!scene || !marker || scene->Value() != marker->sceneTid) return;
  }
  // loadingMain is a subset kept for ships with a main-ship row; a display with onlyBase false
  // waits for that subset alone. The marks must be in place before LoadedDo runs, since it drops
  // uids that are not marked.
  if (!m_State.loading.Contains(uid)) {
    if (isometric::HasMainShipRow(model)) m_State.loadingMain.Add(uid);
    m_State.loading.Add(uid);
  }
  const auto row = ResourceSceneEditTable::Get(resource->Tid());
  const std::string templateName = row ? row->prefab : std::string();
  // Without a prefab no load will follow, so the marks are cleared here; otherwise the uid would
  // count as loading for good.
  if (templateName.empty()) {
    m_State.ClearMarks(uid);
    return;
  }
  // A decoration standing in a scene never waits for the view, so it would never get an object back.
  const auto mayTake = [this](Uid owner) {
    const Ref<Resource> each = FindResource(owner);
    return each && ShipOf(*each) != 0;
  };
  Uid former = 0;
  // Reuses a hidden object of the same template before loading another. If uid 7 owns a hidden
  // object and uid 9 needs that template, 9 takes the object, 7 loses its m_ResourceMap entry and
  // is parked, and CheckInView gives 7 a new one once it is in view.
  if (const Ptr<SceneObject> hidden = m_TemplateMap.TakeHidden(templateName, m_ResourceMap, former, mayTake)) {
    m_ResourceMap.Remove(former);
    m_InviewCheckSet.Add(former);
    LoadedDo(uid, templateName, hidden);
    return;
  }
  AssetManager::LoadAssetAsync<Template>(
      templateName, AssetManager::Loaded<Template>(this, [this, uid, templateName, onMainShip](Ref<Template>) {
        // Whether the scene is the one in front and whether the deck is being edited are as they stand on arrival.
        const bool atOnce =
            onlyBase || Editing() || (onMainShip && GetScene() && GetScene()->Handle() == SceneManager::CurrentScene());
        // Instantiation may be put off, and the decoration may be removed in the meantime. The
        // closure therefore carries just the uid and template name, and LoadedDo checks the
        // loading mark again.
        isometric::PaceInstantiation(*this, atOnce, "DecorationDisplayForIsometric.Instantiate",
                                     [this, uid, templateName] { LoadedDo(uid, templateName, nullptr); });
      }));
}

void DecorationDisplayForIsometric::LoadedDo(Uid uid, const std::string& templateName, Ptr<SceneObject> reused) {
  const Weak<SceneObject>* shown = m_ResourceMap.Find(uid);
  const bool registered = shown && *shown;
  // Two requests for one uid can both arrive: the first registers its object, the second finds it
  // registered and leaves it in place. A reused object is destroyed here because it has already
  // been taken off its template list and its former owner's entry.
  if (!m_State.loading.Contains(uid) || registered) {
    // Removed meanwhile, or another load came first.
    if (registered) m_State.ClearMarks(uid);
    if (reused) DestroyNow(reused);
    return;
  }
  const Ptr<SceneObject> object = reused ? reused : AssetManager::InstantiateAsset(templateName, Owner());
  // Cleared before the null check, so a failed instantiation does not leave the uid loading.
  m_State.ClearMarks(uid);
  if (!object) return;
  const Ptr<binding::DPStorageForInt64> storage = object->FindInChildren<binding::DPStorageForInt64>();
  // Both maps must know the object: m_ResourceMap finds it by uid, and m_TemplateMap makes it
  // available for reuse. TakeHidden removed a reused object from its list, so it is added again
  // here.
  m_ResourceMap.Set(uid, object);
  m_TemplateMap.Add(templateName, object);
  if (storage) StartRoutine(WriteUid(storage.Get(), uid));
  object->GetTransform()->SetLocalPosition({});
  m_PositionMap.Set(uid, object->GetTransform()->Position());
  ShowDecoration(uid, object);
  if (SimpleLoad()) SetVisible(object, false);
  OnDirtyEvent.Raise();
}

// Waits frame by frame until the provider has a value object to write into. The provider is held
// weakly, so the wait ends if its object is destroyed first.
Routine DecorationDisplayForIsometric::WriteUid(Weak<binding::DataProvider> storage, Uid uid) {
  while (storage && !storage->Value()) co_await Wait::NextFrame();
  if (const Ptr<binding::DPStorage> input = Cast<binding::DPStorage>(storage.Get())) input->SetValue(uid);
}

// Places the object, or keeps it inactive and tries again each frame while no position can be
// worked out. The weak reference ends that loop once the object is destroyed.
void DecorationDisplayForIsometric::ShowDecoration(Uid uid, Weak<SceneObject> weak) {
  const Ptr<SceneObject> object = weak;
  if (!object) return;
  const Ref<Resource> resource = FindResource(uid);
  const Ptr<ShipDisplayForIsometric> ships = m_ShipDisplay;
  const Ptr<SceneTid> marker = m_SceneTid;
  std::optional<Vec3> at;
  if (resource) {
    const Uid shipUid = ShipOf(*resource);
    const Ref<Int64> scene = Cast<Int64>(resource->GetExtra(Code::DECORATION_SCENE_ID));
    Vec3 shipPosition;
    // On a ship the stored position is relative to the ship: a ship at (10, 4) and a stored (1, 2)
    // give (11, 6). In a scene the stored position is used as it is.
    if (shipUid != 0 && ships && ships->GetPosition(shipUid, shipPosition)) {
      at = shipPosition + StoredPosition(*resource);
    } else if (scene && marker && scene->Value() == marker->sceneTid) {
      at = StoredPosition(*resource);
    }
  }
  if (!at) {
    object->SetActive(false);
    RoutineUtility::DelayOneFrame(
        this, [this, uid, weak] { ShowDecoration(uid, weak); }, "DecorationDisplayForIsometric.ShowDecoration");
    return;
  }
  // Puts the anchor, not the object's origin, on the target. With the object at (10, 5) and its
  // grid at (10, 4) the offset is (0, -1), so a target of (20, 8) moves the object to (20, 9) and
  // the grid to (20, 8).
  object->GetTransform()->SetPosition(*at - AnchorOffset(object));
  object->BroadcastTransformChanged();
  object->SetActive(true);
  for (const Ptr<SpriteBase>& sprite : object->FindAllInChildren<SpriteBase>(Inactive::Include))
    sprite->ResetPosition();
}

// Also takes the uid out of the view check, so a parked decoration does not come back by itself.
void DecorationDisplayForIsometric::RemoveSceneObject(Uid uid) {
  m_InviewCheckSet.Remove(uid);
  // A pending load is cancelled, and that is all: an object that an earlier load showed stays.
  if (m_State.loading.Contains(uid)) {
    m_State.ClearMarks(uid);
    return;
  }
  const Weak<SceneObject>* shown = m_ResourceMap.Find(uid);
  if (!shown || !*shown) {
    m_ResourceMap.Remove(uid);
    return;
  }
  // Both maps forget the object at once, so it cannot be reused or found during the frame before
  // it is destroyed. The delayed step holds only a weak reference and uses nothing of this
  // display.
  const Ptr<SceneObject> object = shown->Get();
  m_TemplateMap.Drop(object);
  m_ResourceMap.Remove(uid);
  object->SetActive(false);
  OnDirtyEvent.Raise();
  RoutineUtility::DelayOneFrame(
      nullptr,
      [object = Weak<SceneObject>(object)] {
        if (object) DestroyNow(object.Get());
      },
      "DecorationDisplayForIsometric.RemoveSceneObject");
}

// Filters and build mode.

void DecorationDisplayForIsometric::SetVisible(Ptr<SceneObject> object, bool visible) {
  isometric::SetPartsVisible(object, visible, false);
}

// m_Visible also gates CheckInView: while it is false, parked decorations stay parked.
void DecorationDisplayForIsometric::SetVisibleAll(bool visible) {
  m_Visible = visible;
  for (const auto& [uid, object] : m_ResourceMap) {
    if (object) SetVisible(object.Get(), visible);
  }
}

void DecorationDisplayForIsometric::OnEditBuildingChanged(bool editing) {
  isometric::SimulateIndoorNpcs(*this, editing);
}

void DecorationDisplayForIsometric::OnShipPositionChange(Uid shipUid, Vec3) {
  // Loops over a copy, so a change to m_ResourceMap during placement cannot invalidate the
  // iteration. The new position argument is ignored because ShowDecoration asks the ship display
  // for it.
  for (const auto& [uid, object] : std::vector(m_ResourceMap.begin(), m_ResourceMap.end())) {
    const Ref<Resource> resource = FindResource(uid);
    if (resource && ShipOf(*resource) == shipUid) ShowDecoration(uid, object);
  }
}

void DecorationDisplayForIsometric::OnUpdate() { CheckInView(); }

void DecorationDisplayForIsometric::CheckInView() {
  if (!m_State.on || m_InviewCheckSet.Empty() || !m_Visible || !isometric::MayShowInView(*this, onlyBase)) return;
  const Ptr<ShipDisplayForIsometric> ships = m_ShipDisplay;
  // Collected first and added afterwards, because removing uids and AddSceneObject both change
  // m_InviewCheckSet, which must not happen while it is being iterated.
  std::vector<Ref<Resource>> inView;
  for (const Uid uid : m_InviewCheckSet) {
    const Ref<Resource> resource = FindResource(uid);
    Vec3 shipPosition;
    if (!resource || ShipOf(*resource) == 0 || !ships || !ships->GetPosition(ShipOf(*resource), shipPosition)) continue;
    if (isometric::BoxInView(shipPosition + StoredPosition(*resource))) inView.push_back(resource);
  }
  for (const Ref<Resource>& resource : inView) {
    // Removed before the add, since AddSceneObject may park the same uid again and that entry has
    // to survive.
    m_InviewCheckSet.Remove(resource->Uid());
    AddSceneObject(resource);
  }
}

DESCRIBE(DecorationDisplayForIsometric, "Project.Scene")
    .Field(FIELD(editGlobalVariableId), "编辑全局变量", GlobalVariableIdAttribute{})
    .Field(FIELD(resourceContainer))
    .Field(FIELD(onlyBase));

}  // namespace project
