// The ship display's objects: one for each ship entity in use, made from its ship's template or taken from those
// parked, placed on its connector, and taken away again.
#include "project/isometric/display/ship_display.h"

#include "base/system/fresh_start.h"
#include "binding/provider/storage/storage.h"
#include "display/skeleton/sprite_skin.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/utility/routine_utility.h"
#include "project/base/global_variable.h"
#include "project/base/transform_changed_receiver.h"
#include "project/fight/sprite/sprite_alive.h"
#include "project/fight/sprite/sprite_base.h"
#include "project/fight/sprite_kinds/sprite_npc.h"
#include "project/isometric/build/build_area.h"
#include "project/isometric/build/footprint_grid.h"
#include "project/isometric/build/grid_alignment.h"
#include "project/isometric/display/build_connector_for_isometric.h"
#include "project/isometric/display/building_display.h"
#include "project/isometric/display/placement_markers.h"
#include "project/scene/collider_combine/polygon_collider_combine_2d.h"
#include "project/scene/scene_manager.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/ships.schema.h"
#include "tarnwick/data_structure/entity.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "toolkit/form/scene_loading_for_circular_form.h"

namespace project {
namespace {

using tarnwick::Entity;

/// Where a parked main ship waits, out of every view.
constexpr Vec3 kParked{80000, 80000, 80000};
/// Where a new module stands under the display until it is placed.
constexpr Vec3 kModuleStart{0, 20, 0};

}  // namespace

// The uid stays in m_LoadingSet from here until ShowShip has placed the object. While it is there,
// RemoveSceneObject can cancel the load and ReInitialize holds back. A main ship is sought among
// the display's children, then among the parked ones, and only then loaded; a module is always
// loaded.
void ShipDisplayForIsometric::AddSceneObject(Ptr<Entity> entity) {
  const Uid uid = entity->Uid();
  m_LoadingSet.Add(uid);
  if (const Weak<SceneObject>* shown = m_EntityMap.Find(uid); shown && *shown) {
    m_LoadingSet.Remove(uid);
    return;
  }
  const Tid tid = ShipTidOf(*entity);
  const bool main = isometric::HasMainShipRow(tid);
  std::string templateName;
  if (main) {
    // The template comes from m_MainShipTid and not from the entity's tid, because
    // OnShipMainChange can show another ship for the same entity.
    const auto row = ShipMainInfoTable::Get(m_MainShipTid);
    templateName = row ? row->template_ : std::string();
    if (templateName.empty()) {
      m_LoadingSet.Remove(uid);
      return;
    }
    // A ship may already stand under the display without belonging to an entity. If its marker
    // carries the wanted tid, it is adopted instead of making a second one.
    for (int i = 0; i < Owner()->ChildCount(); ++i) {
      const Ptr<SceneObject> child = Owner()->Child(i);
      if (m_EntityUidMap.Contains(child)) continue;
      const Ptr<BuildShip> marker = child->FindInChildren<BuildShip>(Inactive::Include);
      if (!marker || marker->shipTid != m_MainShipTid) continue;
      // From here on the search above passes over this child, and OnShipPositionChanged can find
      // its uid.
      m_EntityUidMap.Set(child, uid);
      if (const auto storage = child->FindInChildren<binding::DPStorageForInt64>(Inactive::Include)) {
        RoutineUtility::StartRoutine(nullptr, ShipDisplayAddSceneObject(storage.Get(), uid));
      }
      Ptr<TransformChangedReceiver> receiver = child->FindComponent<TransformChangedReceiver>();
      if (!receiver) receiver = child->AddComponent<TransformChangedReceiver>();
      ShowShip(uid, child);
      RebuildBridge();
      m_PositionSubscriptions.Set(
          child, receiver->OnPositionChanged.Subscribe(this, &ShipDisplayForIsometric::OnShipPositionChanged));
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
    // A parked main ship is put back to use without a load. It leaves the cache first, so that it
    // is not both shown and parked.
    if (Weak<SceneObject>* parked = m_MainShipCacheMap.Find(m_MainShipTid); parked && *parked) {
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
        // Only modules can be paced, and only if no scene load is under way, onlyBase is off and
        // the display's scene is not the current one. A main ship is always made unpaced, since
        // its modules cannot be placed before it.
        const bool paced = !main && !SceneLoadingForCircularForm::IsAssetLoading && !onlyBase &&
                           (!scene || scene->Handle() != SceneManager::CurrentScene());
        isometric::PaceInstantiation(*this, !paced, "ShipDisplayForIsometric.Instantiate",
                                     [this, uid, templateName] { LoadedDo(uid, templateName); });
      }));
}

// Runs when the template is ready, possibly some frames after the request, so it checks again
// whether the ship is still wanted.
void ShipDisplayForIsometric::LoadedDo(Uid uid, const std::string& templateName) {
  const Ptr<SceneObject> object = AssetManager::InstantiateAsset(templateName, Owner());
  if (!object) {
    m_LoadingSet.Remove(uid);
    return;
  }
  // RemoveSceneObject takes the uid out of the set to cancel a load, and the object just made then
  // has no use.
  if (!m_LoadingSet.Contains(uid)) {
    DestroyNow(object);  // removed meanwhile
    return;
  }
  // A uid has one object at a time, so an earlier one goes before LoadSuccess enters the new one.
  if (const Weak<SceneObject>* earlier = m_EntityMap.Find(uid); earlier && *earlier) DestroyNow(earlier->Get());
  LoadSuccess(uid, object);
}

// The common end for ships newly made and ships taken back from parking: bind the object to its
// uid, show it, and then listen for its moves.
void ShipDisplayForIsometric::LoadSuccess(Uid uid, Ptr<SceneObject> object) {
  m_EntityUidMap.Set(object, uid);
  if (const auto storage = object->FindInChildren<binding::DPStorageForInt64>(Inactive::Include)) {
    RoutineUtility::StartRoutine(nullptr, ShipDisplayAddSceneObject(storage.Get(), uid));
  }
  Ptr<TransformChangedReceiver> receiver = object->FindComponent<TransformChangedReceiver>();
  if (!receiver) receiver = object->AddComponent<TransformChangedReceiver>();
  // A main ship sits at the display's origin. A module waits at the start position until ShowShip
  // finds its connector.
  object->GetTransform()->SetLocalPosition(uid == m_MainShipEntityUid ? Vec3{} : kModuleStart);
  // Shown before the subscription below, so that the placing done in this call on a new object
  // does not come back through OnShipPositionChanged.
  ShowShip(uid, object);
  RebuildBridge();
  m_PositionSubscriptions.Set(
      object, receiver->OnPositionChanged.Subscribe(this, &ShipDisplayForIsometric::OnShipPositionChanged));
}

// Looks at the storage once a frame until it holds a value and then writes the uid into it. It
// ends without writing when the storage is destroyed, so a ship removed early leaves no routine
// behind.
Routine ShipDisplayForIsometric::ShipDisplayAddSceneObject(Weak<Component> storage, Uid uid) {
  for (;;) {
    const Ptr<binding::DPStorage> input = Cast<binding::DPStorage>(storage.Get());
    if (!input) co_return;
    if (input->Value()) {
      input->SetValue(uid);
      co_return;
    }
    co_await Wait::NextFrame();
  }
}

// Places the object and makes it count as loaded, or tries again a frame later if something it
// depends on is not ready. A main ship waits for its grid alignment, a module for the main ship.
// It is also called for ships already shown, to place them anew.
void ShipDisplayForIsometric::ShowShip(Uid uid, Weak<SceneObject> weak) {
  const Ptr<SceneObject> object = weak;
  const Ref<Entity> entity = isometric::FindEntity(uid);
  // A retry also ends here once its object or entity has gone.
  if (!object || !entity) return;
  const auto retry = [&] {
    // Only the weak pointer is kept, so that waiting does not keep a removed object alive.
    RoutineUtility::DelayOneFrame(this, [this, uid, weak] { ShowShip(uid, weak); }, "ShipDisplayForIsometric.ShowShip");
  };
  if (isometric::HasMainShipRow(ShipTidOf(*entity))) {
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
    // The uid leaves the loading set only now, with the object in place, because ReInitialize does
    // nothing while any ship is still loading.
    m_LoadingSet.Remove(uid);
    m_EntityMap.Set(uid, object);
    object->BroadcastTransformChanged();
    OnPositionChangeEvent.Raise(uid, GetShipPosition(object));
    LoadDisplay(uid, object);
    if (const Ptr<PolygonColliderCombine2D> combine = m_ColliderCombine2D) combine->Combine();
    return;
  }
  // The connectors belong to the main ship's object, so a module cannot be placed before that
  // object is in m_EntityMap.
  const Weak<SceneObject>* main = m_EntityMap.Find(m_MainShipEntityUid);
  if (!main || !*main) {
    retry();
    return;
  }
  Ptr<BuildConnectorForIsometric> connector;
  // The entity stores the tid of the connector it is attached to; the first connector on the main
  // ship with that tid is taken.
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
  if (connector) {
    const Ref<Vector3> stored = entity->GetDynamicProperty<Vector3>(logic::DynamicPropertyCode::POSITION_IN_SCENE);
    // Without a stored position the module sits exactly on its connector.
    const Vec3 offset = stored ? stored->Value() : Vec3{};
    const Vec3 q = object->GetTransform()->Position();
    const Ptr<ShipMultipleGridForIsometric> grid =
        object->FindInChildren<ShipMultipleGridForIsometric>(Inactive::Include);
    const Vec3 g = grid ? grid->GetTransform()->Position() : q;
    // It is the module's grid that must meet the connector, not its root, so the distance between
    // the two is taken off. With the connector at (10, 5, 0), no offset, the root at (0, 20, 0)
    // and the grid at (1, 21, 0), the root moves to (9, 4, 0) and the grid lands on (10, 5, 0).
    object->GetTransform()->SetPosition(connector->GetTransform()->Position() + offset - (g - q));
    object->BroadcastTransformChanged();
  }
  // A module without a matching connector is still shown, at the place where it stands.
  object->SetActive(true);
  m_LoadingSet.Remove(uid);
  m_EntityMap.Set(uid, object);
  OnPositionChangeEvent.Raise(uid, GetShipPosition(object));
  LoadDisplay(uid, object);
}

// A module is hidden at once and destroyed a frame later. A main ship is parked instead, so that
// AddSceneObject can take it back without a load.
void ShipDisplayForIsometric::RemoveSceneObject(Uid uid, bool rebuild) {
  // LoadedDo finds the uid missing from the set and destroys what it has made.
  if (m_LoadingSet.Remove(uid)) return;  // the load under way is cancelled
  const Weak<SceneObject>* shown = m_EntityMap.Find(uid);
  if (!shown) return;
  // Copied before the removal, because shown points into the map.
  const Weak<SceneObject> weak = *shown;
  m_EntityMap.Remove(uid);
  const Ptr<SceneObject> object = weak;
  if (!object) return;
  m_EntityUidMap.Remove(weak);
  const Ref<Entity> entity = isometric::FindEntity(uid);
  // If the entity is already gone the object is treated as a module, which means it is destroyed
  // and not parked.
  const bool main = entity && isometric::HasMainShipRow(ShipTidOf(*entity));
  if (main) {
    for (const Ptr<SpriteNpc>& npc : object->FindAllInChildren<SpriteNpc>(Inactive::Include)) {
      // The state is kept by sprite id and is true only if the character was both drawn and
      // running its behaviour.
      m_NpcStateMap.Set(npc->spriteId, npc->RenderState() && npc->BehaviorTreeState());
    }
    // Filed under the tid shown until now, so m_MainShipTid must not change before this method has
    // run.
    m_MainShipCacheMap.Set(m_MainShipTid, object);
    object->SetParent(nullptr);
    object->GetTransform()->SetPosition(kParked);
  } else {
    object->SetActive(false);
  }
  RoutineUtility::DelayOneFrame(
      this,
      [this, uid, weak, main, rebuild] {
        const Ptr<SceneObject> gone = weak;
        if (!gone) return;
        // A parked main ship taken back within the frame has subscribed again; that one must stay.
        const Weak<SceneObject>* current = m_EntityMap.Find(uid);
        if (!current || !current->Is(gone.Get())) m_PositionSubscriptions.Remove(weak);
        // Only modules are destroyed; the parked main ship remains in m_MainShipCacheMap.
        if (!main) DestroyNow(gone);
        if (rebuild) RebuildBridge();
      },
      "ShipDisplayForIsometric.RemoveSceneObject");
}

// Exchanges the object shown for the main ship while its entity and uid stay the same. Nothing
// happens if that ship is already shown or there is no main entity.
void ShipDisplayForIsometric::OnShipMainChange(Tid tid) {
  if (tid == m_MainShipTid) return;
  const Ref<Entity> main = isometric::FindEntity(m_MainShipEntityUid);
  if (!main) return;
  // Must come before the new tid is set, since the old object is parked under m_MainShipTid.
  RemoveSceneObject(m_MainShipEntityUid, true);
  m_MainShipTid = tid;
  AddSceneObject(main);
  // The modules move to the connectors of the new main ship. If that ship is still loading, each
  // ShowShip repeats itself until it is there. The copy is needed because ShowShip writes to
  // m_EntityMap.
  for (const auto& [uid, object] : std::vector(m_EntityMap.begin(), m_EntityMap.end())) {
    if (uid != m_MainShipEntityUid) ShowShip(uid, object);
  }
  RebuildBridge();
  OnShipMainChangeEvent.Raise();
}

// Places a ship again after it has moved and passes the move on to the listeners, connectors,
// colliders and area lines.
void ShipDisplayForIsometric::OnShipPositionChanged(Ptr<SceneObject> object, Vec3 position) {
  const Uid* uid = m_EntityUidMap.Find(object);
  if (!uid) return;
  const Uid shipUid = *uid;
  // The limit is on the squared distance, so moves shorter than 0.00001 are ignored: a move of
  // 0.001 gives 0.000001 and passes.
  if (const Vec3* known = m_PositionMap.Find(shipUid); known && (*known - position).LengthSquared() < 1e-10f) return;
  // Stored before ShowShip, which may itself move the ship. A report of the position already known
  // then ends at the check above instead of going round again.
  m_PositionMap.Set(shipUid, position);
  ShowShip(shipUid, object);
  OnPositionChangeEvent.Raise(shipUid, GetShipPosition(object));
  CloseUpdateCheckConnector(object);
  ReInitialize();
}

// Switches off the connectors' own updating check and makes one check here instead, so it must be
// called whenever a main ship is shown or a ship has moved. Inactive connectors are included.
void ShipDisplayForIsometric::CloseUpdateCheckConnector(Ptr<SceneObject> object) {
  for (const Ptr<BuildConnectorAndInfoForIsometric>& connector :
       object->FindAllInChildren<BuildConnectorAndInfoForIsometric>(Inactive::Include)) {
    connector->SetUpdateCheckConnector(false);
    connector->CheckConnector(true);
  }
}

void ShipDisplayForIsometric::ReInitialize() {
  // Does nothing while a bridge rebuild is under way or a ship is still loading, as the colliders
  // would be combined from an incomplete set.
  if (m_RebuildBridgeState || !m_LoadingSet.Empty()) return;
  const Ptr<Scene> scene = GetScene();
  const bool current = scene && scene->Handle() == SceneManager::CurrentScene();
  const auto run = [&](std::function<void()> work) {
    const Ptr<ThreadManager> threads = ThreadManager::Instance();
    // Work for the current scene runs at once, as it does with onlyBase or without a thread
    // manager. Otherwise it is handed to the thread manager under this scene's handle.
    if (current || onlyBase || !threads) {
      work();
    } else {
      threads->Do(this, nullptr, scene ? scene->Handle() : 0, std::move(work), "PolygonColliderCombine2D.ReInitialize");
    }
  };
  if (const Ptr<PolygonColliderCombine2D> combine = m_ColliderCombine2D) {
    // The work may run later, so it holds its target weakly and checks it first.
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

}  // namespace project
