/*
 * Turns the game's state into a scene change. Changes to the watched properties, Enter and Exit
 * all end in DoLoadScene, which settles on a SceneTable row, records it as the target, and then
 * initializes the scene, joins a load under way or asks for a new one. OnCreated must have
 * registered the manager before OnEnabled does anything, and the tid map filled there serves the
 * static lookups. The player list at the end tells which sprite stands in which scene, through
 * weak references that are skipped once dead.
 */
#include "project/scene/scene_manager.h"
#include "binding/base/data_consumer.h"
#include "binding/base/data_provider.h"
#include "display/navigation/navigation_modifier.h"
#include "display/render/components/camera.h"
#include "engine/assets/scenes.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/data_structure/scalar.h"
#include "orvanta/utility/routine_utility.h"
#include "project/base/global_variable.h"
#include "project/base/single_instance.h"
#include "project/scene/scene_activation.h"
#include "project/scene/scene_conditions.h"
#include "project/scene/scene_rows.h"
#include "project/scene/scene_tid.h"
#include "project/tilemap/tilemap_collider_combine.h"
#include "rules/logic/properties.schema.h"
#include "rules/network/network_manager.h"
#include "rules/table/column_of.h"
#include "rules/table/dungeons.schema.h"
#include "rules/table/entities.schema.h"
#include "rules/table/islands.schema.h"
#include "rules/table/scenes.schema.h"
#include "rules/zendik_sdk/reporter/system_reporters.h"
#include "tarnwick/external_action/host_interfaces.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/table/compute_unit_code.schema.h"
#include "tarnwick/table/logic.schema.h"
#include "toolkit/form/scene_loading_for_circular_form.h"

namespace project {
namespace {

using Transition = toolkit::SceneLoadingForCircularForm;
using logic::DynamicPropertyCode;

/// Between tries of the indoor synchronisation.
constexpr int32_t kIndoorRetryFrames = 60;

}  // namespace

// Registry

int64_t SceneManager::GetSceneTid(const std::string& guidOrScenePath) {
  const Ptr<SceneManager> manager = s_Instance;
  return manager ? manager->m_SceneTidMap.GetOr(guidOrScenePath) : 0;
}

// Handle 0 is ruled out first because s_ShipScene is also 0 until the ship has loaded. A relaxed
// load is enough: only the number is read, and no other data is reached through it.
bool SceneManager::IsShipSceneHandle(int32_t sceneHandle) {
  return sceneHandle != 0 && sceneHandle == s_ShipScene.load(std::memory_order_relaxed);
}

void SceneManager::OnCreated() {
  // A manager turned away here keeps m_Registered false, so its OnEnabled does nothing.
  if (AlreadyHeld(s_Instance, "场景管理器[{0}]只允许存在一个！")) return;
  for (const auto& row : DungeonTable::Get()) {
    if (row.scene != 0) m_DungeonSceneSet.Add(row.scene);
  }
  // The filter reads s_CurrentScene on each call, so it follows scene changes without being set
  // again.
  NavigationModifier::SetFilter([](const Component& component) {
    const Ptr<Scene> scene = component.GetScene();
    return scene && scene->Handle() == s_CurrentScene;
  });
  for (const auto& row : SceneTable::Get()) {
    // When two rows share an engine scene, the first keeps the entry and the later one is logged
    // and left out.
    if (const int64_t* mapped = m_SceneTidMap.Find(row.engine)) {
      Log::Error("场景[{0}]与场景[{1}]的路径相同！", *mapped, row.tid);
      continue;
    }
    m_SceneTidMap.Set(row.engine, row.tid);
    // Registered under the path as well as the guid, since BeforeWake looks scenes up by path.
    m_SceneTidMap.Set(AssetManager::GuidToAssetPath(row.engine), row.tid);
  }
  m_Registered = true;
  // GetSceneTid goes through s_Instance, so the BeforeWake hook below would find no tid, and stage
  // nothing, without this.
  s_Instance = this;
  OwnSceneHandle::Set(SceneHandleOf(this));
  // A game scene's objects wake over several frames, not all in the frame in which it is built. The guide scene is not
  // staged: it wakes whole.
  Scenes::BeforeWake = [](const std::string& path, std::span<const Ref<SceneObject>> roots) {
    const int64_t tid = GetSceneTid(path);
    // A scene with no registered row, tid 0, is left to wake whole too.
    if (tid == 0 || tid == SceneCode::GUID) return;
    for (const Ref<SceneObject>& root : roots) PutToSleep(root);
  };
}

void SceneManager::OnDestroyed() {
  // A manager that was turned away must not clear the hooks and handles of the one in use.
  if (!Same(s_Instance.Get(), this)) return;
  Scenes::BeforeWake = nullptr;
  s_ShipScene = 0;
  s_Instance = nullptr;
  OwnSceneHandle::Set(0);
}

void SceneManager::OnEnabled() {
  if (!m_Registered) return;
  // Tries again each frame until the delay variable can be found, since both Subscribe and the
  // choice read it. The callback checks IsRunning because the manager may have stopped in the
  // meantime.
  if (!GlobalVariable::Instance() || !GlobalVariable::GetVariable(delay)) {
    return RoutineUtility::DelayOneFrame(
        this,
        [this] {
          if (IsRunning()) OnEnabled();
        },
        "SceneManager.OnEnable");
  }
  Subscribe();
  const auto network = rules::NetworkManager::Instance();
  // With a connection the choice is made at once; with a network manager but no connection the
  // game goes to login. After that, a watched property's change brings the choice.
  if (network && network->Connected()) {
    DoLoadScene(0);
  } else if (network) {
    network->EnterLogin();
  }
}

void SceneManager::Subscribe() {
  // Dropping the old subscriptions first keeps a second enable from handling each event twice.
  m_Subscriptions.clear();
  const auto watch = [this](Ptr<Object> property) {
    if (!property) return;
    m_Subscriptions.push_back(property->OnValueChanged.Subscribe(
        this, [this](Ptr<Object> changed, const Reference& oldValue, const Reference& value) {
          OnSceneChanged(changed, oldValue, value);
        }));
  };
  for (const Tid tid :
       {DynamicPropertyCode::G_ISLAND, DynamicPropertyCode::G_DUNGEON, DynamicPropertyCode::G_INDOOR_SCENE_TID}) {
    watch(DynamicPropertyOf(tid));
  }
  // The delay variable shares the handler, so the choice held back while it was true can be made
  // when it changes.
  watch(GlobalVariable::GetVariable(delay));
  Transition::WaitEffectOuterCallback = [this](const std::string& sceneName) { return WaitEffectOuter(sceneName); };
  m_Subscriptions.push_back(Transition::LoadingUIStart.Subscribe(this, &Self::OnLoadingUIStart));
  // Heard before the transition form, which may cover the screen and start the hand-over within the same raise: the
  // switch must be adopted by then.
  m_Subscriptions.push_back(AssetManager::SceneLoadStart.SubscribeFirst(this, &Self::OnLoadStart));
  m_Subscriptions.push_back(AssetManager::SceneLoadCompleted.Subscribe(this, &Self::OnLoadCompleted));
}

void SceneManager::OnDisabled() {
  // m_GuideExit is not in this list, so the guide's exit is still heard after a disable.
  m_Subscriptions.clear();
  Transition::WaitEffectOuterCallback = nullptr;
}

// Queries

bool SceneManager::IsShipScene() const { return m_TargetSceneId == SceneCode::SHIP; }

Ptr<Component> SceneManager::TargetPlayer() const {
  return IsShipScene() ? m_SpritePlayer.Get() : m_SpritePlayerOther.Get();
}

Ptr<Component> SceneManager::OtherPlayer() const {
  return IsShipScene() ? m_SpritePlayerOther.Get() : m_SpritePlayer.Get();
}

Ptr<Component> SceneManager::GetPlayer() {
  if (IsShipScene()) return m_SpritePlayer;
  if (!m_SpritePlayerOther) {
    m_SpritePlayerOther = nullptr;
    Exit(nullptr);
  }
  return m_SpritePlayerOther;
}

Ptr<Component> SceneManager::GetShipPlayer() {
  if (m_SpritePlayer) return m_SpritePlayer;
  // The search leaves out the other scene's player, so one sprite never fills both roles through
  // this lookup.
  m_SpritePlayer = ScenePlayers::FirstInScene(ShipPath(), m_SpritePlayerOther);
  return m_SpritePlayer;
}

Vec3 SceneManager::GetOffset(int32_t sceneHandle) const {
  const int32_t* slot = m_SceneOffsetMap.Find(sceneHandle);
  // With an offset of (100, 0, 0), a scene in slot 2 gives (-200, 0, 0); a scene without a slot
  // gives zero.
  return slot ? offset * -static_cast<float>(*slot) : Vec3{};
}

std::string SceneManager::ScenePath(int64_t sceneTid) const { return ScenePathOfRow(sceneTid); }

bool SceneManager::IsIndoor(int64_t sceneTid) const { return ColumnOf(&SceneTable::inddor, sceneTid); }

void SceneManager::Enter(Action callback) {
  const Ptr<SceneManager> manager = s_Instance;
  if (!manager) return;
  // Queued before the load is asked for, because a scene already loaded goes straight to
  // Initialize within that call. If the ship is already the target, nothing loads and the callback
  // waits for a later change.
  if (callback) manager->m_Callback.push_back(std::move(callback));
  if (manager->m_TargetSceneId != SceneCode::SHIP) manager->DoLoadScene(SceneCode::SHIP);
}

void SceneManager::Exit(Action callback) {
  const Ptr<SceneManager> manager = s_Instance;
  if (!manager) return;
  if (callback) manager->m_Callback.push_back(std::move(callback));
  // While no other scene is known its id is 0, which DoLoadScene takes as a request to choose by
  // game state.
  if (manager->m_TargetSceneId != manager->m_OtherSceneId) manager->DoLoadScene(manager->m_OtherSceneId);
}

// The choice

void SceneManager::OnSceneChanged(Ptr<Object> property, const Reference&, const Reference& value) {
  // The value that the change carries, not the property's: by the time the main thread hears of the server's
  // confirmation, the worker may have written the property again.
  if (Same(property, DynamicPropertyOf(DynamicPropertyCode::G_INDOOR_SCENE_TID)) &&
      value.int64Value() != m_TargetSceneId) {
    // An indoor change goes on only when it names the current target: with target 5, a change to 7
    // stops here and a change to 5 continues.
    return;
  }
  const Ref<Object> dungeon = DynamicPropertyOf(DynamicPropertyCode::G_DUNGEON);
  // While the dungeon property is 1 or more, only its own change leads to a new choice; island,
  // indoor and delay changes are ignored.
  if (As<Int64>(dungeon) && ValueOf(As<Int64>(dungeon)) >= 1 && !Same(property, dungeon)) return;
  DoLoadScene(0);
}

// A nonzero id is taken as it is, past the delay variable. For 0 the first match wins: unfinished
// guide task, dungeon, indoor scene, ship when the player is aboard, then island.
void SceneManager::DoLoadScene(int64_t sceneId) {
  int64_t scene = sceneId;
  if (scene != 0) {
    m_IsNextGuide = false;
  } else if (ValueOf(Cast<Boolean>(GlobalVariable::GetVariable(delay)))) {
    return;
  } else if (!IsReferencedTaskOver(guidReferenceTid)) {
    m_IsGuide = m_IsNextGuide = true;
    scene = SceneCode::GUID;
    // The guide may be chosen many times, but the exchange lets the exit be subscribed only once
    // in the manager's life.
    if (!std::exchange(m_GuideExitSubscribed, true)) {
      m_GuideExit = Transition::LoadSceneCompleted.Subscribe(this, &Self::LoadSceneCompleted);
    }
  } else if (const auto dungeon = DungeonTable::Get(Int64Property(DynamicPropertyCode::G_DUNGEON))) {
    m_IsNextGuide = false;
    scene = dungeon->scene;
  } else if (const int64_t indoor = Int64Property(DynamicPropertyCode::G_INDOOR_SCENE_TID);
             indoor != 0 && SceneTable::Get(indoor)) {
    m_IsNextGuide = false;
    scene = indoor;
  } else if (ValueOf(As<Boolean>(DynamicPropertyOf(DynamicPropertyCode::G_GLOBAL_PLAYER_IN_BOARD)))) {
    m_IsNextGuide = false;
    scene = SceneCode::SHIP;
  } else {
    m_IsNextGuide = false;
    const int64_t island = Int64Property(DynamicPropertyCode::G_ISLAND);
    if (!IslandTable::Get(island)) return Log::Error("There is no island {0}: IslandTable has no row {0}", island);
    scene = IslandTable::Get(island)->scene;
  }

  if (!SceneTable::Get(scene)) {
    // A chosen dungeon or island row may carry scene 0; that ends quietly, while an unknown
    // nonzero tid is logged.
    if (scene != 0) Log::Error("场景[{0}]不存在！", scene);
    return;
  }
  const std::string guid = SceneGuidOfRow(scene);
  const auto assets = AssetManager::Instance();
  // Checked before any state changes, so a missing file leaves the present target standing. Scenes
  // already targeted, loaded or loading skip the lookup.
  if (scene != m_TargetSceneId && !assets->SceneIsLoaded(guid) && !assets->SceneIsLoading(guid) &&
      !Assets::Locate(TypeOf<SceneAsset>(), guid)) {
    return Log::Error("The scene {0} names the file \"{1}\", which the package does not hold", scene, guid);
  }
  // Runs before the early return below, so that a new island chosen while aboard still changes
  // where Exit leads. For the ship the counterpart is the island's scene; any other scene is its
  // own.
  if (scene != m_OtherSceneId) {
    m_OtherSceneId =
        scene == SceneCode::SHIP ? ColumnOf(&IslandTable::scene, Int64Property(DynamicPropertyCode::G_ISLAND)) : scene;
  }
  if (scene == m_TargetSceneId) return;
  const int64_t oldTarget = m_TargetSceneId;
  // Comes before the load, while the player being left can still give its position.
  UpdateDungeonPosition(scene, oldTarget);
  // Set before loading starts, since IsShipScene and IndoorSceneSync answer from the target.
  m_TargetSceneId = scene;

  if (assets->SceneIsLoaded(guid)) {
    Initialize();
  } else if (assets->SceneIsLoading(guid)) {
    // The load is already under way, so the transition is told the path and no second load is
    // requested.
    Transition::SceneLoadStart(AssetManager::GuidToAssetPath(guid));
  } else {
    assets->LoadScene(guid);
  }
  // Leaving an indoor scene matters as much as entering one: the sync sends the new tid on entry
  // and 0 on leaving for a scene that is not indoor.
  if (IsIndoor(oldTarget) || IsIndoor(scene)) IndoorSceneSync();
}

// Going from scene 10 into dungeon scene 50 notes 10 and the player's position there. Returning to
// 10 keeps the position; going to 11 drops it. Without a live player no position is kept.
void SceneManager::UpdateDungeonPosition(int64_t scene, int64_t oldTarget) {
  if (m_DungeonSceneSet.Contains(scene)) {
    m_DungeonSceneId = oldTarget;
    const Ptr<Component> player = oldTarget == SceneCode::SHIP ? m_SpritePlayer.Get() : m_SpritePlayerOther.Get();
    m_DungeonPosition = player ? std::optional(ScenePlayers::Face(player)->Position()) : std::nullopt;
  } else if (scene != m_DungeonSceneId) {
    m_DungeonPosition.reset();
  }
}

void SceneManager::IndoorSceneSync() {
  // A failure here is logged and goes no further, so the scene change that called it carries on.
  try {
    const int64_t value = IsIndoor(m_TargetSceneId) ? m_TargetSceneId : 0;
    tarnwick::RequestParams params;
    std::deque<std::string>& queue = params[ComputeUnitCode::CLIENT_PARAM_INT64];
    const auto codec = GetExternalAction<ICodec>();
    queue.push_back(codec ? codec->EncodeServer(Int64::New(value)) : std::string());
    const auto flow = tarnwick::table::EntityFlowTable::Get(EntityFlowCodeCode::INDOOR_SCENE_SYNC);
    if (!flow) throw Error(Format("No flow {0}", EntityFlowCodeCode::INDOOR_SCENE_SYNC));
    const auto entities = TarnwickManager::Instance()->EntitiesOfKind(flow->entityTid);
    if (entities.empty()) throw Error(Format("No logic entity of kind {0}", flow->entityTid));
    IndoorSceneSyncDo(entities.front()->Uid(), std::move(params));
  } catch (const std::exception& error) {
    Log::Exception(error);
  }
}

void SceneManager::IndoorSceneSyncDo(Uid entityUid, tarnwick::RequestParams params) {
  // The lambda copies params before the call below moves them away, so a refused request can be
  // sent again to the same entity, 60 frames later, until it succeeds.
  const auto done = [this, entityUid, params](Uid, Tid, bool succeeded) {
    if (succeeded) return;
    RoutineUtility::EndOfFrameRun(
        this, [this, entityUid, params] { IndoorSceneSyncDo(entityUid, params); }, "SceneManager.IndoorSceneSyncDo",
        kIndoorRetryFrames);
  };
  TarnwickManager::Instance()->Do(entityUid, EntityFlowCodeCode::INDOOR_SCENE_SYNC, {this, done}, std::move(params),
                                  /*showError=*/false);
}

DESCRIBE(SceneManager, "Project.Scene")
    .Field(FIELD(offset))
    .Field(FIELD(delay))
    .Field(FIELD(guidReferenceTid))
    .Field(FIELD(shipReferenceTid));

// The players

void ScenePlayers::Add(Ptr<Component> player) {
  // Dead entries are swept on each Add and Remove, and the rest keep their order of creation.
  std::erase_if(s_List, [](const Weak<Component>& listed) { return !listed; });
  if (std::ranges::none_of(s_List, [&](const Weak<Component>& listed) { return Same(listed.Get(), player); })) {
    s_List.push_back(player);
  }
}

void ScenePlayers::Remove(Ptr<Component> player) {
  std::erase_if(s_List, [&](const Weak<Component>& listed) { return !listed || Same(listed.Get(), player); });
}

std::vector<Ptr<Component>> ScenePlayers::List() {
  // The caller gets a vector of its own, so Add or Remove during its loop does not disturb it.
  std::vector<Ptr<Component>> live;
  for (const Weak<Component>& player : s_List) {
    if (player) live.push_back(player);
  }
  return live;
}

bool ScenePlayers::Listed(Ptr<Component> player) {
  // Null is refused first, because a dead entry also yields null and could pass for a match.
  return player &&
         std::ranges::any_of(s_List, [&](const Weak<Component>& listed) { return Same(listed.Get(), player); });
}

Ptr<Component> ScenePlayers::FirstInScene(std::string_view scenePath, Ptr<Component> except) {
  // A component without a scene has an empty path, so an empty search path would match it.
  if (scenePath.empty()) return nullptr;
  for (const Ptr<Component>& player : List()) {
    if (!Same(player, except) && ScenePathOf(player) == scenePath) return player;
  }
  return nullptr;
}

// Gives the tilemap colliders their view of the scenes through hooks set at load; until a manager
// exists, offsets read as zero.
ON_LOAD(ScenesForTilemapLayers) {
  TilemapColliderCombine2D::SceneChangeEvent = &SceneManager::SceneChange;
  TilemapColliderCombine2D::CurrentSceneOf = &SceneManager::CurrentScene;
  TilemapColliderCombine2D::SceneOffsetOf = [](int32_t sceneHandle) {
    const Ptr<SceneManager> scenes = SceneManager::Instance();
    return scenes ? scenes->GetOffset(sceneHandle) : Vec3{};
  };
}

}  // namespace project
