#include "project/scene/scene_manager.h"
#include "binding/base/data_consumer.h"
#include "binding/base/data_provider.h"
#include "core/form/scene_loading_for_circular_form.h"
#include "core/utility/engine_life_state_utility.h"
#include "display/navigation/navigation_modifier.h"
#include "display/render/components/camera.h"
#include "engine/assets/scenes.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/data_structure/scalar.h"
#include "orvanta/task/task_manager.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/time/time.h"
#include "orvanta/utility/base_utility.h"
#include "orvanta/utility/routine_utility.h"
#include "project/logic/global_variable.h"
#include "project/logic/properties.schema.h"
#include "project/network/network_manager.h"
#include "project/scene/scene_tid.h"
#include "project/table/column_of.h"
#include "project/table/dungeons.schema.h"
#include "project/table/entities.schema.h"
#include "project/table/islands.schema.h"
#include "project/table/scenes.schema.h"
#include "project/table/tasks.schema.h"
#include "project/tilemap/tilemap_collider_combine.h"
#include "project/zendik_sdk/reporter/system_reporters.h"
#include "tarnwick/external_action/host_interfaces.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/table/compute_unit_code.schema.h"
#include "tarnwick/table/logic.schema.h"

namespace project {
namespace {

using Transition = core::SceneLoadingForCircularForm;
using logic::DynamicPropertyCode;

/// A player that has not reached safe ground by then is let go, with an exception in the log.
constexpr int64_t kSafeGroundWaitMs = 5000;
/// Between tries of the indoor synchronisation.
constexpr int32_t kIndoorRetryFrames = 60;
/// A slice of the staged activation ends once it has taken this long. Real time: the budget is the frame's, and a
/// steered game clock must not turn slicing off. A covered scene may take more of a frame than one behind which the
/// game is being played.
constexpr auto kActivationSlice = std::chrono::microseconds(1500);
constexpr auto kBackgroundActivationSlice = std::chrono::microseconds(500);
/// What a background scene's wake-ups may cost in one frame, in real time. They are handed over in batches, one batch
/// in flight at a time, each sized by what the last one cost; the worker manager's own budget reads the game clock,
/// which a steered clock freezes, and a scene of thousands of objects would otherwise wake, and take its first frame,
/// all at once. Half the background slice, since a woken object costs about as much again when it first joins the
/// frame's passes, after its call has been timed.
constexpr auto kBackgroundWakeSlice = kBackgroundActivationSlice / 2;
constexpr size_t kFirstWakeBatch = 32, kMaxWakeBatch = 4096;
/// Preloads that are not immediate wait this long after a change, in game seconds.
constexpr float kPreloadDelaySeconds = 5;
/// The margin with which in-view loaders look for themselves in the camera before the screen opens.
constexpr float kInViewMargin = 1.5f;

Ref<Object> DynamicProperty(Tid tid) {
  const auto logic = TarnwickManager::Instance();
  return logic ? logic->GetDynamicProperty(tid) : nullptr;
}

int64_t Int64Property(Tid tid) { return ValueOf(As<Int64>(DynamicProperty(tid))); }

std::string SceneGuid(int64_t sceneTid) {
  const auto row = SceneTable::Get(sceneTid);
  return row ? row->engine : std::string();
}

std::string PathOfGuid(const std::string& guid) { return guid.empty() ? guid : AssetManager::GuidToAssetPath(guid); }

std::string ShipPath() { return PathOfGuid(SceneGuid(SceneCode::SHIP)); }

int32_t HandleOf(Ptr<Component> component) {
  const Ptr<Scene> scene = component ? component->GetScene() : nullptr;
  return scene ? scene->Handle() : 0;
}

std::string ScenePathOf(Ptr<Component> component) {
  const Ptr<Scene> scene = component ? component->GetScene() : nullptr;
  return scene ? scene->Path() : std::string();
}

bool IsTaskOver(int64_t referenceTid) {
  const int64_t task = ColumnOf(&TaskTidReferenceTable::task_tid, referenceTid);
  const auto tasks = TaskManager::Instance();
  return task != 0 && tasks && tasks->IsOver(task);
}

Ptr<core::EngineLifeStateUtility> LifeState(Ptr<Component> player) {
  return player ? player->Owner()->FindOrAddComponent<core::EngineLifeStateUtility>() : nullptr;
}

void MoveRoots(Ptr<Scene> scene, Vec3 by) {
  for (const Ptr<SceneObject>& root : scene->Roots()) {
    root->GetTransform()->SetLocalPosition(root->GetTransform()->LocalPosition() + by);
  }
}

/// The object, then each of its children in order, recursively.
void Traverse(Ptr<SceneObject> object, std::vector<Weak<SceneObject>>& into) {
  into.push_back(object);
  for (const Ref<SceneObject>& child : object->ChildrenView()) Traverse(child, into);
}

/// Whether the object, or one below it, is a scene's player or its marker: those wake with the scene, the rest later.
bool WakesWithTheScene(Ptr<SceneObject> object) {
  for (const Ptr<Component>& component : object->FindAllInChildren<Component>(Inactive::Include)) {
    if (ScenePlayers::Face(component) || As<SceneTid>(component)) return true;
  }
  return false;
}

/// Switches a dormant tree off, noting what each object is to be: the staged activation wakes them a few a frame. An
/// object that already carries a note keeps it, and is left as it is: the activation skips it if it is active, and
/// wakes it to its note if not.
void PutToSleep(Ptr<SceneObject> object) {
  if (WakesWithTheScene(object)) {
    for (const Ref<SceneObject>& child : object->ChildrenView()) PutToSleep(child);
    return;
  }
  std::vector<Weak<SceneObject>> tree;
  Traverse(object, tree);
  for (const Weak<SceneObject>& each : tree) {
    if (each->FindComponent<core::EngineLifeStateUtility>()) continue;
    each->AddComponent<core::EngineLifeStateUtility>()->active = each->ActiveSelf();
    each->SetActive(false);
  }
}

bool AnyIsLoading(const std::vector<Weak<Component>>& loaders) {
  return std::ranges::any_of(loaders, [](const Weak<Component>& loader) {
    const auto loading = dynamic_cast<const core::IAssetLoading*>(loader.Get());
    return loading && loader->IsRunning() && loading->IsLoading();
  });
}

bool WorkerHandOffsDone() {
  const auto threads = ThreadManager::Instance();
  return !threads || (threads->CompleteDoOver() && threads->MainDoOver());
}

/// The wake-up calls of a background scene that are on their way, and what those of the last batch cost.
struct WakeBatch {
  size_t size = 0, inFlight = 0;
  std::chrono::steady_clock::duration spent{};

  /// Posting counts too: each call wakes the worker.
  void Post(size_t calls, const auto& handOver) {
    size = inFlight = calls;
    const auto started = std::chrono::steady_clock::now();
    handOver(calls);
    spent = std::chrono::steady_clock::now() - started;
  }
  /// As many as the last batch says fit in the slice; twice as many at most, so that one cheap batch does not let a
  /// costly stretch through.
  size_t Next() const {
    if (size == 0) return kFirstWakeBatch;
    const auto each = std::max<std::chrono::steady_clock::duration>(spent / size, std::chrono::nanoseconds(1));
    return std::clamp<size_t>(static_cast<size_t>(kBackgroundWakeSlice / each), 1, std::min(size * 2, kMaxWakeBatch));
  }
};

}  // namespace

// Registry

int64_t SceneManager::GetSceneTid(const std::string& guidOrScenePath) {
  const Ptr<SceneManager> manager = s_Instance;
  return manager ? manager->m_SceneTidMap.GetOr(guidOrScenePath) : 0;
}

bool SceneManager::IsShipSceneHandle(int32_t sceneHandle) {
  return sceneHandle != 0 && sceneHandle == s_ShipScene.load(std::memory_order_relaxed);
}

void SceneManager::OnCreated() {
  if (const Ptr<SceneManager> existing = s_Instance) {
    Log::Error("场景管理器[{0}]只允许存在一个！", BaseUtility::GetPath(existing->Owner()));
    return;
  }
  for (const auto& row : DungeonTable::Get()) {
    if (row.scene != 0) m_DungeonSceneSet.Add(row.scene);
  }
  NavigationModifier::SetFilter([](const Component& component) {
    const Ptr<Scene> scene = component.GetScene();
    return scene && scene->Handle() == s_CurrentScene;
  });
  for (const auto& row : SceneTable::Get()) {
    if (const int64_t* mapped = m_SceneTidMap.Find(row.engine)) {
      Log::Error("场景[{0}]与场景[{1}]的路径相同！", *mapped, row.tid);
      continue;
    }
    m_SceneTidMap.Set(row.engine, row.tid);
    m_SceneTidMap.Set(AssetManager::GuidToAssetPath(row.engine), row.tid);
  }
  m_Registered = true;
  s_Instance = this;
  s_OwnScene = HandleOf(this);
  // A game scene's objects wake over several frames, not all in the frame in which it is built. The guide scene is not
  // staged: it wakes whole.
  Scenes::BeforeWake = [](const std::string& path, std::span<const Ref<SceneObject>> roots) {
    const int64_t tid = GetSceneTid(path);
    if (tid == 0 || tid == SceneCode::GUID) return;
    for (const Ref<SceneObject>& root : roots) PutToSleep(root);
  };
}

void SceneManager::OnDestroyed() {
  if (!Same(s_Instance.Get(), this)) return;
  Scenes::BeforeWake = nullptr;
  s_ShipScene = 0;
  s_Instance = nullptr;
  s_OwnScene = 0;
}

void SceneManager::OnEnabled() {
  if (!m_Registered) return;
  if (!GlobalVariable::Instance() || !GlobalVariable::GetVariable(delay)) {
    return RoutineUtility::DelayOneFrame(
        this,
        [this] {
          if (IsRunning()) OnEnabled();
        },
        "SceneManager.OnEnable");
  }
  Subscribe();
  const auto network = NetworkManager::Instance();
  if (network && network->Connected()) {
    DoLoadScene(0);
  } else if (network) {
    network->EnterLogin();
  }
}

void SceneManager::Subscribe() {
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
    watch(DynamicProperty(tid));
  }
  watch(GlobalVariable::GetVariable(delay));
  Transition::WaitEffectOuterCallback = [this](const std::string& sceneName) { return WaitEffectOuter(sceneName); };
  m_Subscriptions.push_back(Transition::LoadingUIStart.Subscribe(this, &Self::OnLoadingUIStart));
  m_Subscriptions.push_back(AssetManager::SceneLoadStart.Subscribe(this, &Self::OnLoadStart));
  m_Subscriptions.push_back(AssetManager::SceneLoadCompleted.Subscribe(this, &Self::OnLoadCompleted));
}

void SceneManager::OnDisabled() {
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
  m_SpritePlayer = ScenePlayers::FirstInScene(ShipPath(), m_SpritePlayerOther);
  return m_SpritePlayer;
}

Vec3 SceneManager::GetOffset(int32_t sceneHandle) const {
  const int32_t* slot = m_SceneOffsetMap.Find(sceneHandle);
  return slot ? offset * -static_cast<float>(*slot) : Vec3{};
}

std::string SceneManager::ScenePath(int64_t sceneTid) const { return PathOfGuid(SceneGuid(sceneTid)); }

bool SceneManager::IsIndoor(int64_t sceneTid) const { return ColumnOf(&SceneTable::inddor, sceneTid); }

void SceneManager::Enter(Action callback) {
  const Ptr<SceneManager> manager = s_Instance;
  if (!manager) return;
  if (callback) manager->m_Callback.push_back(std::move(callback));
  if (manager->m_TargetSceneId != SceneCode::SHIP) manager->DoLoadScene(SceneCode::SHIP);
}

void SceneManager::Exit(Action callback) {
  const Ptr<SceneManager> manager = s_Instance;
  if (!manager) return;
  if (callback) manager->m_Callback.push_back(std::move(callback));
  if (manager->m_TargetSceneId != manager->m_OtherSceneId) manager->DoLoadScene(manager->m_OtherSceneId);
}

// The choice

void SceneManager::OnSceneChanged(Ptr<Object> property, const Reference&, const Reference&) {
  if (Same(property, DynamicProperty(DynamicPropertyCode::G_INDOOR_SCENE_TID)) &&
      ValueOf(As<Int64>(property)) != m_TargetSceneId) {
    return;
  }
  const Ref<Object> dungeon = DynamicProperty(DynamicPropertyCode::G_DUNGEON);
  if (As<Int64>(dungeon) && ValueOf(As<Int64>(dungeon)) >= 1 && !Same(property, dungeon)) return;
  DoLoadScene(0);
}

void SceneManager::DoLoadScene(int64_t sceneId) {
  int64_t scene = sceneId;
  if (scene != 0) {
    m_IsNextGuide = false;
  } else if (ValueOf(Cast<Boolean>(GlobalVariable::GetVariable(delay)))) {
    return;
  } else if (!IsTaskOver(guidReferenceTid)) {
    m_IsGuide = m_IsNextGuide = true;
    scene = SceneCode::GUID;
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
  } else if (ValueOf(As<Boolean>(DynamicProperty(DynamicPropertyCode::G_GLOBAL_PLAYER_IN_BOARD)))) {
    m_IsNextGuide = false;
    scene = SceneCode::SHIP;
  } else {
    m_IsNextGuide = false;
    const int64_t island = Int64Property(DynamicPropertyCode::G_ISLAND);
    if (!IslandTable::Get(island)) return Log::Error("岛屿[{0}]不存在！", island);
    scene = IslandTable::Get(island)->scene;
  }

  if (!SceneTable::Get(scene)) {
    if (scene != 0) Log::Error("场景[{0}]不存在！", scene);
    return;
  }
  const std::string guid = SceneGuid(scene);
  const auto assets = AssetManager::Instance();
  if (scene != m_TargetSceneId && !assets->SceneIsLoaded(guid) && !assets->SceneIsLoading(guid) &&
      !Assets::Locate(TypeOf<SceneAsset>(), guid)) {
    return Log::Error("场景[{0}]的文件[{1}]不存在！", scene, guid);
  }
  if (scene != m_OtherSceneId) {
    m_OtherSceneId =
        scene == SceneCode::SHIP ? ColumnOf(&IslandTable::scene, Int64Property(DynamicPropertyCode::G_ISLAND)) : scene;
  }
  if (scene == m_TargetSceneId) return;
  const int64_t oldTarget = m_TargetSceneId;
  UpdateDungeonPosition(scene, oldTarget);
  m_TargetSceneId = scene;

  if (assets->SceneIsLoaded(guid)) {
    Initialize();
  } else if (assets->SceneIsLoading(guid)) {
    Transition::SceneLoadStart(AssetManager::GuidToAssetPath(guid));
  } else {
    assets->LoadScene(guid);
  }
  if (IsIndoor(oldTarget) || IsIndoor(scene)) IndoorSceneSync();
}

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
  const auto done = [this, entityUid, params](Uid, Tid, bool succeeded) {
    if (succeeded) return;
    RoutineUtility::EndOfFrameRun(
        this, [this, entityUid, params] { IndoorSceneSyncDo(entityUid, params); }, "SceneManager.IndoorSceneSyncDo",
        kIndoorRetryFrames);
  };
  TarnwickManager::Instance()->Do(entityUid, EntityFlowCodeCode::INDOOR_SCENE_SYNC, {this, done}, std::move(params),
                                  /*showError=*/false);
}

// The transition

void SceneManager::OnLoadStart(const std::string&, const std::string& sceneName, Ref<Operation> operation) {
  if (sceneName == AssetManager::CurrentScene()) Adopt(sceneName);
  if (operation) m_LoadingSceneList.push_back(sceneName);
}

void SceneManager::Adopt(const std::string& sceneName) {
  const int64_t scene = GetSceneTid(sceneName);
  const int64_t oldTarget = m_TargetSceneId;
  const bool startedElsewhere =
      (m_TargetSceneId == m_OtherSceneId && scene != SceneCode::SHIP && scene != m_OtherSceneId) ||
      (m_TargetSceneId == SceneCode::SHIP && scene != SceneCode::SHIP);
  bool changed = false;
  if (startedElsewhere) {
    m_OtherSceneId = scene;
    UpdateDungeonPosition(scene, oldTarget);
    m_TargetSceneId = scene;
    changed = true;
  } else if (scene == SceneCode::SHIP) {
    m_TargetSceneId = SceneCode::SHIP;
    m_OtherSceneId = ColumnOf(&IslandTable::scene, Int64Property(DynamicPropertyCode::G_ISLAND));
    changed = true;
  }
  if (changed && (IsIndoor(oldTarget) || IsIndoor(m_TargetSceneId))) IndoorSceneSync();
}

int32_t SceneManager::FreeSlot() const {
  int32_t slot = 1;
  const std::vector<int32_t> taken = m_SceneOffsetMap.Values();
  while (std::ranges::find(taken, slot) != taken.end()) ++slot;
  return slot;
}

void SceneManager::ShiftIntoSlot(Ptr<Scene> scene) {
  const int32_t slot = FreeSlot();
  const Vec3 by = offset * static_cast<float>(slot);
  MoveRoots(scene, by * -1.0f);
  m_SceneOffsetMap.Set(scene->Handle(), slot);
  Transition::SceneOffset.Set(scene->Path(), by);
}

void SceneManager::Restore(Ptr<Scene> scene) {
  const int32_t* slot = m_SceneOffsetMap.Find(scene->Handle());
  if (!slot) return;
  MoveRoots(scene, offset * static_cast<float>(*slot));
  m_SceneOffsetMap.Remove(scene->Handle());
  Transition::SceneOffset.Remove(scene->Path());
  for (const Weak<AssetLoadByInView>& loader :
       std::vector(AssetLoadByInView::WaitLoadSet().begin(), AssetLoadByInView::WaitLoadSet().end())) {
    if (loader && ScenePathOf(loader) == scene->Path()) loader->ResetPosition();
  }
  if (PutBackSpritesOf) PutBackSpritesOf(scene);
}

void SceneManager::OnLoadingUIStart() {
  const std::string current = AssetManager::CurrentScene();
  // A switch to a scene that is loaded already starts the hand-over inside the call that announces it, so the
  // transition may hear of it first: the load is adopted here too.
  if (GetSceneTid(current) != 0) Adopt(current);
  const std::string shipGuid = SceneGuid(SceneCode::SHIP);
  const std::string otherGuid = SceneGuid(m_OtherSceneId);
  const std::string currentGuid = AssetManager::AssetPathToGuid(current);
  if (current != ShipPath()) {
    if (const Ptr<Scene> scene = Scene::FindByPath(current)) Restore(scene);
  }
  const auto assets = AssetManager::Instance();
  for (const std::string& guid : assets->GetLoadedSceneNames()) {
    if (guid == currentGuid || guid == otherGuid || guid == shipGuid) continue;
    const std::string path = AssetManager::GuidToAssetPath(guid);
    const Ptr<Scene> scene = Scene::FindByPath(path);
    if (CheckUnload(guid, m_TargetSceneId)) {
      assets->UnloadScene(guid);
      Transition::SceneOffset.Remove(path);
      if (scene) m_SceneOffsetMap.Remove(scene->Handle());
    } else if (scene && !m_SceneOffsetMap.Contains(scene->Handle())) {
      ShiftIntoSlot(scene);
    }
  }
  if (m_ExitScene != 0 && Scene::FindByHandle(m_ExitScene) && SpritesExitView) SpritesExitView(m_ExitScene);
  m_ExitScene = 0;
  Initialize();
}

bool SceneManager::CheckUnload(const std::string& lastScene, int64_t sceneId) const {
  const auto assets = AssetManager::Instance();
  if (lastScene == SceneGuid(sceneId) || lastScene == SceneGuid(SceneCode::SHIP) ||
      assets->SceneIsUnloading(lastScene)) {
    return false;
  }
  RowPtr<SceneTable> row;
  for (const auto& candidate : SceneTable::Get()) {
    if (candidate.engine == lastScene) {
      row = SceneTable::Get(candidate.tid);
      break;
    }
  }
  if (!row || row->tid != SceneCode::GUID) {
    if (!IsTaskOver(guidReferenceTid)) return false;
    if (!row) return true;
  }
  if (row->island.empty()) return true;
  const auto isStory = [](int64_t island) { return ColumnOf(&IslandTable::type, island) == IslandTypeCode::STORY; };
  if (std::ranges::none_of(row->island, isStory)) return true;
  const auto target = SceneTable::Get(sceneId);
  if (!target || target->island.empty()) return false;
  for (const int64_t island : row->island) {
    for (const int64_t other : target->island) {
      if (ColumnOf(&IslandTable::sea_area, island) == ColumnOf(&IslandTable::sea_area, other)) return false;
    }
  }
  return true;
}

void SceneManager::InstallClassifier() {
  const int32_t own = HandleOf(this);
  const int32_t current = s_CurrentScene;
  ThreadManager::Instance()->CheckIdle([own, current](int32_t scene) {
    if (scene == own) return 1;
    return scene == current ? 0 : -1;
  });
}

void SceneManager::RetryInitialize() {
  RoutineUtility::DelayOneFrame(
      this,
      [this] {
        m_Initializing = false;
        Initialize();
      },
      "SceneManager.Initialize");
}

void SceneManager::Initialize() {
  if (m_Initializing) return;
  const std::string shipPath = ShipPath();
  const std::string otherPath = ScenePath(m_OtherSceneId);
  if (!m_SpritePlayer) m_SpritePlayer = ScenePlayers::FirstInScene(shipPath);
  if (m_SpritePlayerOther && ScenePathOf(m_SpritePlayerOther) != otherPath) {
    StartRoutine(DisablePlayer(this, m_SpritePlayerOther));
    m_SpritePlayerOther = nullptr;
  }
  if (!m_SpritePlayerOther) m_SpritePlayerOther = ScenePlayers::FirstInScene(otherPath);

  const Ptr<Component> player = TargetPlayer();
  const Ptr<Component> other = OtherPlayer();
  m_Initializing = true;
  IScenePlayer* face = ScenePlayers::Face(player);
  if (!face || !face->DisplayRoot()) {
    const std::string targetPath = ScenePath(m_TargetSceneId);
    const Ptr<Scene> target = Scene::FindByPath(targetPath);
    if (target && !IsLoading() && m_NoPlayerLogged != targetPath) {
      m_NoPlayerLogged = targetPath;
      Log::Error("场景[{0}]没有玩家！", targetPath);
    }
    return RetryInitialize();
  }
  m_NoPlayerLogged.clear();
  if (other) StartRoutine(DisablePlayer(this, other));
  LifeState(player)->active = true;
  if (s_CurrentScene != HandleOf(player)) {
    m_ExitScene = s_CurrentScene;
    if (ResortSpriteLayers) ResortSpriteLayers();
    s_CurrentScene = HandleOf(player);
  }
  InstallClassifier();
  const Ptr<SceneObject> root = face->DisplayRoot();
  if (!player->Owner()->ActiveSelf() && !Same(player->Owner(), root)) player->Owner()->SetActive(true);
  if (face->WaitsForBehaviourTree()) {
    root->SetActive(true);
    return RetryInitialize();
  }
  m_Initializing = false;
  face->SetRenderState(true);
  face->SetBehaviorTreeState(false);
  face->SetTreeEnabled(false);
  root->SetActive(true);
  face->SetVisible(true);
  if (m_DungeonPosition && m_TargetSceneId == m_DungeonSceneId) {
    face->MarkRevertedLastPosition();
    face->SetPosition(*m_DungeonPosition);
  }
  const std::string playerPath = ScenePathOf(player);
  if (!Transition::IsAssetLoading && AssetManager::CurrentScene() == playerPath) return DoAssetLoadCompleted();
  m_AssetLoadCompleted = Transition::LoadSceneAssetLoadCompleted.Subscribe(this, &Self::DoAssetLoadCompleted);
  AssetManager::Instance()->SetCurrentScene(playerPath);
}

bool SceneManager::WaitEffectOuter(const std::string& sceneName) {
  const auto wait = [this] {
    m_WaitResetCombineTime = 0;
    return true;
  };
  const auto done = [this] {
    m_WaitResetCombineTime = 0;  // the wait is over: the next change times its own
    m_LoadingSceneName.clear();
    return false;
  };
  std::vector<Ptr<Scene>> scenes = Scene::Loaded();
  scenes.insert(scenes.begin(), Scene::Persistent());
  const int64_t scene = GetSceneTid(sceneName);
  if (DataConsumer::AnyWaitsToInitialize()) return wait();

  if (m_LoadingSceneName == sceneName) {
    if (scene != SceneCode::SHIP && AnyIsLoading(m_LoadingList)) return wait();
    m_LoadingList.clear();
    if (scene == SceneCode::SHIP || WorkerHandOffsDone()) return done();
    return wait();
  }

  const Ptr<Component> player = GetPlayer();
  IScenePlayer* face = ScenePlayers::Face(player);
  if (!face) return wait();
  if (!Transition::IsFastSwitch && !Camera::Main()) return wait();
  const bool placed = face->RevertPosition() && face->Visible();
  if (!placed || !(face->OnSafeGround() || !IsTaskOver(guidReferenceTid))) {
    if (placed && m_WaitResetCombineTime >= 1 && Time::NowMillisecond() - m_WaitResetCombineTime > kSafeGroundWaitMs) {
      Log::Exception(Error(Format("切换场景异常，玩家默认位置不在安全地形上！[{0}]", sceneName)));
      return done();
    }
    if (m_WaitResetCombineTime <= 0) m_WaitResetCombineTime = Time::NowMillisecond();
    if (!face->OnSafeGround()) face->ResetCombine(true);
    return true;
  }

  m_LoadingList.clear();
  if (!Transition::IsFastSwitch) {
    if (const Ptr<Camera> camera = Camera::Main()) {
      const Vec3 at = face->Position();
      const Vec3 eye = camera->GetTransform()->Position();
      camera->GetTransform()->SetPosition({at.x, at.y, eye.z});
    }
    std::vector<Ptr<AssetLoadByInView>> loaders;
    for (const Ptr<Scene>& loaded : scenes) {
      for (const Ptr<SceneObject>& root : loaded->Roots()) {
        std::ranges::copy(root->FindAllInChildren<AssetLoadByInView>(), std::back_inserter(loaders));
      }
    }
    AssetLoadByInView::DoCheckInView(loaders, kInViewMargin);
  }
  for (const Ptr<Scene>& loaded : scenes) {
    for (const Ptr<SceneObject>& root : loaded->Roots()) {
      for (const Ptr<Component>& component : root->FindAllInChildren<Component>(Inactive::Include)) {
        if (dynamic_cast<core::IAssetLoading*>(component.Get())) m_LoadingList.push_back(component);
      }
    }
  }
  m_LoadingSceneName = sceneName;
  if (!AnyIsLoading(m_LoadingList)) return done();
  return wait();
}

void SceneManager::DoAssetLoadCompleted() {
  if (!s_Instance || !Same(s_Instance.Get(), this)) return;
  const Ptr<Component> player = TargetPlayer();
  const Ptr<Component> other = OtherPlayer();
  if (IScenePlayer* face = ScenePlayers::Face(player)) face->SetRenderState(true);
  m_AssetLoadCompleted = {};
  if (other) StartRoutine(DisablePlayer(this, other));
  if (IScenePlayer* face = ScenePlayers::Face(player)) {
    face->SetBehaviorTreeState(true);
    face->SetTreeEnabled(true);
  }
  if (IScenePlayer* face = ScenePlayers::Face(other)) face->SetTreeEnabled(false);

  // Taken out first: what these add waits for the next change instead of being cleared unrun.
  const std::vector<Action> callbacks = std::exchange(m_Callback, {});
  for (const Action& callback : callbacks) {
    try {
      callback();
    } catch (const std::exception& error) {
      Log::Exception(error);
    }
  }
  SceneChange.Raise();

  m_IsGuide = m_IsNextGuide;
  const std::string current = AssetManager::CurrentScene();
  const auto preload = [this](int64_t scene, Action then, bool immediately) {
    StartRoutine(PreloadScene(this, scene, std::move(then), immediately, /*waitDynamicLoading=*/true));
  };
  const auto preloadLater = [this](int64_t scene) {
    return Action(this, [this, scene] { StartRoutine(PreloadScene(this, scene, {}, false, true)); });
  };
  if (m_IsNextGuide || m_Initializing) {
    preload(SceneCode::SHIP, {}, false);
  } else if (!IsTaskOver(shipReferenceTid) && current == ScenePath(SceneCode::FIRST)) {
    preload(SceneCode::SHIP, preloadLater(SceneCode::SECOND), false);
  } else if (current == ShipPath()) {
    preload(m_OtherSceneId, {}, true);
  } else if (current == ScenePath(m_OtherSceneId)) {
    preload(SceneCode::SHIP, {}, false);
  } else {
    preload(m_OtherSceneId, preloadLater(SceneCode::SHIP), true);
  }
  if (!std::exchange(s_ReportGameLoaded, true)) {
    LoadingEventReporter::Reporter.ReportEvent({LoadingEventReporter::LoadingType::GameLoaded});
  }
}

Routine SceneManager::DisablePlayer(Ref<SceneManager> manager, Weak<Component> player) {
  const Ptr<core::EngineLifeStateUtility> life = LifeState(player);
  if (!life) co_return;
  life->active = false;
  while (player && ScenePlayers::Face(player)->WaitsForBehaviourTree()) co_await Wait::NextFrame();
  if (!player || life->active) co_return;
  IScenePlayer* face = ScenePlayers::Face(player);
  const Ptr<SceneObject> root = face->DisplayRoot();
  if (!root) co_return;
  root->SetActive(false);
  root->GetTransform()->SetPosition(face->BirthPosition() + manager->GetOffset(HandleOf(player)));
  root->BroadcastTransformChanged();
  face->SaveLastPosition();
  face->SetTreeEnabled(false);
}

// Activation and preloading

void SceneManager::OnLoadCompleted(const std::string&, const std::string& sceneName) {
  if (std::ranges::find(m_LoadingSceneList, sceneName) == m_LoadingSceneList.end()) return;
  const bool cached = std::ranges::find(m_CacheSceneList, sceneName) != m_CacheSceneList.end();
  if (cached && sceneName == ScenePath(m_TargetSceneId)) AssetManager::Instance()->SetCurrentScene(sceneName);
  if (AssetManager::CurrentScene() == sceneName) {
    if (const Ptr<Scene> scene = Scene::FindByPath(sceneName); scene && scene->Handle() != s_CurrentScene) {
      m_ExitScene = s_CurrentScene;
      if (ResortSpriteLayers) ResortSpriteLayers();
      s_CurrentScene = scene->Handle();
    }
    InstallClassifier();
  }
  if (cached) {
    const bool background = sceneName != AssetManager::CurrentScene();
    StartRoutine(Activate(this, sceneName, background));
    if (background) return;
  } else {
    StartRoutine(Activate(this, sceneName, false));
  }
  if (IsShipScene()) {
    Enter(nullptr);
  } else {
    Exit(nullptr);
  }
}

Routine SceneManager::Activate(Ref<SceneManager> manager, std::string sceneName, bool isCache) {
  const auto finish = [&] {
    std::erase(manager->m_LoadingSceneList, sceneName);
    manager->m_HandleCompletedSet.Remove(sceneName);
  };
  if (!manager->m_HandleCompletedSet.Add(sceneName)) co_return;
  if (sceneName == manager->ScenePath(SceneCode::GUID)) co_return finish();
  co_await Wait::NextFrame();
  co_await Wait::Until("SceneManager.OnLoadCompleted",
                       [] { return WorkerHandOffsDone() && !Transition::IsEffectOuter; });

  auto queue = std::make_shared<std::deque<Weak<SceneObject>>>();
  Weak<Component> player;
  const Ptr<Scene> scene = Scene::FindByPath(sceneName);
  bool isOffset = false;
  if (scene) {
    const bool isShipScene = scene->Path() == ShipPath();
    if (isShipScene) s_ShipScene = scene->Handle();
    if (!isShipScene && !isCache && sceneName != AssetManager::CurrentScene()) isCache = isOffset = true;
    const int32_t slot = manager->FreeSlot();
    std::vector<Weak<SceneObject>> walk;
    walk.reserve(512);
    // A slice runs on from one root to the next: a scene of many small roots would otherwise switch off whole in one
    // frame. Roots are held weakly, since the scene goes on between slices.
    const std::vector<Ptr<SceneObject>> rootsNow = scene->Roots();
    const std::vector<Weak<SceneObject>> roots(rootsNow.begin(), rootsNow.end());
    const auto slice = isCache ? kBackgroundActivationSlice : kActivationSlice;
    auto sliceStart = std::chrono::steady_clock::now();
    for (const Weak<SceneObject>& root : roots) {
      if (!root) continue;
      if (isShipScene) {
        root->GetTransform()->SetPosition(root->GetTransform()->Position() + manager->offset);
        ShipRootMoved.Raise(root, manager->offset, manager->GetOffset(scene->Handle()));
      } else if (isOffset) {
        root->GetTransform()->SetLocalPosition(root->GetTransform()->LocalPosition() -
                                               manager->offset * static_cast<float>(slot));
      }
      walk.clear();
      Traverse(root, walk);
      for (const Weak<SceneObject>& object : walk) {
        if (std::chrono::steady_clock::now() - sliceStart >= slice) {
          co_await Wait::NextFrame();
          sliceStart = std::chrono::steady_clock::now();
        }
        if (!object) continue;
        if (isCache && !player) {
          for (const Ref<Component>& component : object->ComponentsView()) {
            if (ScenePlayers::Face(component)) player = component.Get();
          }
        }
        if (player && Same(object.Get(), player->Owner())) continue;
        if (!object->FindComponent<core::EngineLifeStateUtility>()) {
          const bool wasActive = object->ActiveSelf();
          object->SetActive(false);
          object->AddComponent<core::EngineLifeStateUtility>()->active = wasActive;
          queue->push_back(object);
        } else if (!object->ActiveSelf()) {
          queue->push_back(object);
        }
      }
    }
    const bool marked = std::ranges::any_of(
        SceneTid::Instances(), [&](const Weak<SceneTid>& marker) { return marker && Same(marker->GetScene(), scene); });
    if (!marked) Log::Error("场景[{0}]没有场景标记！", sceneName);
    if (isOffset && !isShipScene) {
      Transition::SceneOffset.Set(sceneName, manager->offset * static_cast<float>(slot));
      manager->m_SceneOffsetMap.Set(scene->Handle(), slot);
    }
  }

  const auto threads = ThreadManager::Instance();
  auto batch = std::make_shared<WakeBatch>();
  const auto wake = [queue, batch] {
    if (batch->inFlight > 0) --batch->inFlight;
    if (queue->empty()) return;
    const Weak<SceneObject> object = queue->front();
    queue->pop_front();
    if (!object) return;
    const auto started = std::chrono::steady_clock::now();
    const auto life = object->FindComponent<core::EngineLifeStateUtility>();
    if (life && !life->IsStart()) object->SetActive(life->active);
    batch->spent += std::chrono::steady_clock::now() - started;
  };
  const auto handOver = [&](size_t calls) {
    for (size_t i = 0; i < calls; ++i) {
      if (isCache) {
        threads->DoIdle(manager, [] {}, Action(manager, wake), "SceneManager.DoLoadCompleted");
      } else {
        threads->Do(manager, [] {}, Action(manager, wake), "SceneManager.DoLoadCompleted");
      }
    }
  };
  // A current scene is covered while it wakes: all of it goes at once, and the worker manager spreads it. A background
  // scene wakes behind a scene that is being played, a batch at a time.
  if (isCache) {
    batch->Post(std::min(queue->size(), kFirstWakeBatch), handOver);
  } else {
    handOver(queue->size());
  }

  if (isCache && !player) {
    co_await Wait::Until("SceneManager.OnLoadCompleted player", [&] {
      player = ScenePlayers::FirstInScene(sceneName);
      return static_cast<bool>(player);
    });
  }
  bool state = false;
  const auto displayed = [&] {
    IScenePlayer* face = ScenePlayers::Face(player);
    return face && face->DisplayRoot() && face->DisplayRoot()->IsActive();
  };
  if (player) LifeState(player)->active = false;
  while (!queue->empty()) {
    if (!state && player && displayed()) {
      state = true;
      if (!LifeState(player)->active) manager->StartRoutine(DisablePlayer(manager, player));
    }
    if (isCache && batch->inFlight == 0) batch->Post(std::min(queue->size(), batch->Next()), handOver);
    co_await Wait::NextFrame();
  }
  if (!state && player && !LifeState(player)->active) {
    co_await Wait::Until("SceneManager.OnLoadCompleted player shown", [&] { return !player || displayed(); });
    if (player) manager->StartRoutine(DisablePlayer(manager, player));
  }
  finish();
}

void SceneManager::PreLoadShipScene() { StartRoutine(PreloadScene(this, SceneCode::SHIP, {}, true, false)); }

Routine SceneManager::PreloadScene(Ref<SceneManager> manager, int64_t sceneId, Action callback, bool immediately,
                                   bool waitDynamicLoading) {
  if (!immediately) co_await Wait::Seconds(kPreloadDelaySeconds);
  co_await Wait::Until("SceneManager.PreloadScene", [waitDynamicLoading] {
    return !Transition::IsLoading && (!waitDynamicLoading || AssetLoadByInView::WaitLoadSet().Empty());
  });
  const std::string guid = SceneGuid(sceneId);
  if (guid.empty()) co_return;
  const std::string path = AssetManager::GuidToAssetPath(guid);
  const auto assets = AssetManager::Instance();
  if (assets->SceneIsLoaded(guid) || assets->SceneIsLoading(guid)) {
    if (callback) callback();
    co_return;
  }
  manager->m_CacheSceneList.push_back(path);
  Transition::SetForbidLoadingScene(path);
  assets->SetCacheScene(guid);
  auto subscription = std::make_shared<Subscription>();
  *subscription = AssetManager::SceneLoadCompleted.Subscribe(
      manager, [manager = manager.Get(), path, sceneId, callback, subscription](const std::string&,
                                                                                const std::string& sceneName) {
        if (sceneName != path) return;
        const Ptr<Scene> scene = Scene::FindByPath(path);
        if (sceneId != SceneCode::SHIP && path != AssetManager::CurrentScene() && scene &&
            !manager->m_SceneOffsetMap.Contains(scene->Handle())) {
          manager->ShiftIntoSlot(scene);
        }
        std::erase(manager->m_CacheSceneList, path);
        manager->StartRoutine([](Ref<SceneManager> owner, std::string name, Action then) -> Routine {
          co_await Wait::Until("SceneManager.LoadOver", [&] {
            return std::ranges::find(owner->m_LoadingSceneList, name) == owner->m_LoadingSceneList.end();
          });
          if (then) then();
        }(manager, path, callback));
        *subscription = {};
      });
  assets->LoadScene(guid);
}

void SceneManager::LoadSceneCompleted() {
  if (AssetManager::CurrentScene() == ScenePath(SceneCode::GUID)) return;
  m_GuideExit = {};
  m_GuideExitSubscribed = false;
  StartRoutine(PreloadScene(this, SceneCode::SHIP, {}, true, true));
}

DESCRIBE(SceneManager, "Project.Scene")
    .Field(FIELD(offset))
    .Field(FIELD(delay))
    .Field(FIELD(guidReferenceTid))
    .Field(FIELD(shipReferenceTid));

// The players

void ScenePlayers::Add(Ptr<Component> player) {
  std::erase_if(s_List, [](const Weak<Component>& listed) { return !listed; });
  if (std::ranges::none_of(s_List, [&](const Weak<Component>& listed) { return Same(listed.Get(), player); })) {
    s_List.push_back(player);
  }
}

void ScenePlayers::Remove(Ptr<Component> player) {
  std::erase_if(s_List, [&](const Weak<Component>& listed) { return !listed || Same(listed.Get(), player); });
}

std::vector<Ptr<Component>> ScenePlayers::List() {
  std::vector<Ptr<Component>> live;
  for (const Weak<Component>& player : s_List) {
    if (player) live.push_back(player);
  }
  return live;
}

Ptr<Component> ScenePlayers::FirstInScene(std::string_view scenePath, Ptr<Component> except) {
  if (scenePath.empty()) return nullptr;
  for (const Ptr<Component>& player : List()) {
    if (!Same(player, except) && ScenePathOf(player) == scenePath) return player;
  }
  return nullptr;
}

ON_LOAD(ScenesForTilemapLayers) {
  TilemapColliderCombine2D::SceneChangeEvent = &SceneManager::SceneChange;
  TilemapColliderCombine2D::CurrentSceneOf = &SceneManager::CurrentScene;
  TilemapColliderCombine2D::SceneOffsetOf = [](int32_t sceneHandle) {
    const Ptr<SceneManager> scenes = SceneManager::Instance();
    return scenes ? scenes->GetOffset(sceneHandle) : Vec3{};
  };
}

}  // namespace project
