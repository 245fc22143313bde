// The transition: a scene that loads is adopted into its slot, the screen covers the change, the player of the scene
// left is put away, and the new scene's player takes over once the loads that hold it back are done.
#include "binding/base/data_consumer.h"
#include "display/render/components/camera.h"
#include "engine/assets/scenes.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/time/time.h"
#include "orvanta/utility/routine_utility.h"
#include "project/scene/scene_activation.h"
#include "project/scene/scene_conditions.h"
#include "project/scene/scene_manager.h"
#include "project/scene/scene_rows.h"
#include "project/scene/scene_tid.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/column_of.h"
#include "rules/table/islands.schema.h"
#include "rules/table/scenes.schema.h"
#include "rules/zendik_sdk/reporter/system_reporters.h"
#include "toolkit/form/scene_loading_for_circular_form.h"
#include "toolkit/utility/engine_life_state_utility.h"

namespace project {
namespace {

using Transition = toolkit::SceneLoadingForCircularForm;
using logic::DynamicPropertyCode;

/// A player that has not reached safe ground by then is let go, with an exception in the log.
constexpr int64_t kSafeGroundWaitMs = 5000;
/// The margin with which in-view loaders look for themselves in the camera before the screen opens.
constexpr float kInViewMargin = 1.5f;

// Moves the scene by moving its roots alone; their children follow, since a child's place is
// relative to its parent.
void MoveRoots(Ptr<Scene> scene, Vec3 by) {
  for (const Ptr<SceneObject>& root : scene->Roots()) {
    root->GetTransform()->SetLocalPosition(root->GetTransform()->LocalPosition() + by);
  }
}

// A loader that was destroyed meanwhile yields null, fails the cast and counts as not loading, so
// the list may outlive its components. A component that is not running does not hold the screen
// either.
bool AnyIsLoading(const std::vector<Weak<Component>>& loaders) {
  return std::ranges::any_of(loaders, [](const Weak<Component>& loader) {
    const auto loading = dynamic_cast<const toolkit::IAssetLoading*>(loader.Get());
    return loading && loader->IsRunning() && loading->IsLoading();
  });
}

}  // namespace

// Only the scene that is already current is adopted; the load of any other scene leaves both slots
// as they are. The name joins the loading list only when there is an operation to follow.
void SceneManager::OnLoadStart(const std::string&, const std::string& sceneName, Ref<Operation> operation) {
  if (sceneName == AssetManager::CurrentScene()) Adopt(sceneName);
  if (operation) m_LoadingSceneList.push_back(sceneName);
}

// Keeps two slots: the ship, and one other scene in m_OtherSceneId, with m_TargetSceneId naming
// the one in use. With target and other both 5, a load of 7 sets both to 7, while a second load of
// 5 changes nothing. Going to the ship changes the target and refills the other slot with the
// scene of the current island.
void SceneManager::Adopt(const std::string& sceneName) {
  const int64_t scene = GetSceneTid(sceneName);
  const int64_t oldTarget = m_TargetSceneId;
  const bool startedElsewhere =
      (m_TargetSceneId == m_OtherSceneId && scene != SceneCode::SHIP && scene != m_OtherSceneId) ||
      (m_TargetSceneId == SceneCode::SHIP && scene != SceneCode::SHIP);
  bool changed = false;
  if (startedElsewhere) {
    m_OtherSceneId = scene;
    // Runs while m_TargetSceneId still holds the old scene, and is given both ids.
    UpdateDungeonPosition(scene, oldTarget);
    m_TargetSceneId = scene;
    changed = true;
  } else if (scene == SceneCode::SHIP) {
    m_TargetSceneId = SceneCode::SHIP;
    m_OtherSceneId = ColumnOf(&IslandTable::scene, Int64Property(DynamicPropertyCode::G_ISLAND));
    changed = true;
  }
  // The old target was copied at the top because leaving an indoor scene needs the sync as much as
  // entering one.
  if (changed && (IsIndoor(oldTarget) || IsIndoor(m_TargetSceneId))) IndoorSceneSync();
}

// The smallest positive number not taken: 1 for an empty map, 2 when 1 and 3 are in use. 0 is
// never given out, so a shifted scene cannot end up with a zero shift through its slot number.
int32_t SceneManager::FreeSlot() const {
  int32_t slot = 1;
  const std::vector<int32_t> taken = m_SceneOffsetMap.Values();
  while (std::ranges::find(taken, slot) != taken.end()) ++slot;
  return slot;
}

// Moves a kept scene out of the way by its slot's multiple of `offset`. The roots go by the
// negative amount and the positive one is published under the scene's path: slot 2 moves them by
// -2 * offset and publishes +2 * offset, which is what has to be added to get back. Calling it
// again for a scene that has a slot would move it twice, so the caller checks the map first.
void SceneManager::ShiftIntoSlot(Ptr<Scene> scene) {
  const int32_t slot = FreeSlot();
  const Vec3 by = offset * static_cast<float>(slot);
  MoveRoots(scene, by * -1.0f);
  m_SceneOffsetMap.Set(scene->Handle(), slot);
  Transition::SceneOffset.Set(scene->Path(), by);
}

// Undoes ShiftIntoSlot and frees the slot for the next scene. A scene without a slot was never
// moved and is left alone, so a repeated call has no effect.
void SceneManager::Restore(Ptr<Scene> scene) {
  const int32_t* slot = m_SceneOffsetMap.Find(scene->Handle());
  if (!slot) return;
  MoveRoots(scene, offset * static_cast<float>(*slot));
  m_SceneOffsetMap.Remove(scene->Handle());
  Transition::SceneOffset.Remove(scene->Path());
  // Loops over a copy, so that a loader leaving the set during ResetPosition cannot invalidate the
  // iteration.
  for (const Weak<AssetLoadByInView>& loader :
       std::vector(AssetLoadByInView::WaitLoadSet().begin(), AssetLoadByInView::WaitLoadSet().end())) {
    if (loader && ScenePathOf(loader) == scene->Path()) loader->ResetPosition();
  }
  if (PutBackSpritesOf) PutBackSpritesOf(scene);
}

// Sorts the loaded scenes once the screen covers them. The current scene returns to its true
// place, the ship and the other slot's scene stay loaded, and each remaining one is unloaded if
// CheckUnload allows it or else shifted into a slot. Initialize comes last, when the scenes stand
// where the player will meet them.
void SceneManager::OnLoadingUIStart() {
  const std::string current = AssetManager::CurrentScene();
  const std::string shipGuid = SceneGuidOfRow(SceneCode::SHIP);
  const std::string otherGuid = SceneGuidOfRow(m_OtherSceneId);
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
      // The slot goes with the scene; a leftover entry would keep its number taken for FreeSlot.
      if (scene) m_SceneOffsetMap.Remove(scene->Handle());
    } else if (scene && !m_SceneOffsetMap.Contains(scene->Handle())) {
      ShiftIntoSlot(scene);
    }
  }
  if (m_ExitScene != 0 && Scene::FindByHandle(m_ExitScene) && SpritesExitView) SpritesExitView(m_ExitScene);
  // Cleared before Initialize, which may record the scene left by this change; the other order
  // would wipe that record.
  m_ExitScene = 0;
  Initialize();
}

// Tells whether a loaded scene, given by its GUID, may go when `sceneId` is the target. The
// target, the ship and a scene already unloading are refused at once. The rest is decided by the
// scene's row and its islands.
bool SceneManager::CheckUnload(const std::string& lastScene, int64_t sceneId) const {
  const auto assets = AssetManager::Instance();
  if (lastScene == SceneGuidOfRow(sceneId) || lastScene == SceneGuidOfRow(SceneCode::SHIP) ||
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
  // Scenes other than the GUID row are kept until the reference task is over. After that, one
  // without a row has no islands to compare and may go.
  if (!row || row->tid != SceneCode::GUID) {
    if (!IsReferencedTaskOver(guidReferenceTid)) return false;
    if (!row) return true;
  }
  if (row->island.empty()) return true;
  const auto isStory = [](int64_t island) { return ColumnOf(&IslandTable::type, island) == IslandTypeCode::STORY; };
  if (std::ranges::none_of(row->island, isStory)) return true;
  const auto target = SceneTable::Get(sceneId);
  if (!target || target->island.empty()) return false;
  // A scene with a story island stays while it shares a sea area with the target, whichever of its
  // islands matches. With areas 1 and 2 it stays for a target in 2 and 3, and goes for a target in
  // 3 alone.
  for (const int64_t island : row->island) {
    for (const int64_t other : target->island) {
      if (ColumnOf(&IslandTable::sea_area, island) == ColumnOf(&IslandTable::sea_area, other)) return false;
    }
  }
  return true;
}

// Answers 1 for the manager's own scene, 0 for the current one and -1 for others. Both handles are
// captured by value, so a later change of s_CurrentScene does not reach this function; Initialize
// installs it anew after it has updated the handle.
void SceneManager::InstallClassifier() {
  const int32_t own = SceneHandleOf(this);
  const int32_t current = s_CurrentScene;
  ThreadManager::Instance()->CheckIdle([own, current](int32_t scene) {
    if (scene == own) return 1;
    return scene == current ? 0 : -1;
  });
}

// m_Initializing stays true through the waiting frame, which makes direct calls of Initialize
// return at once and keeps a single retry under way. The flag must be cleared just before the
// call, or the retry would be turned away too.
void SceneManager::RetryInitialize() {
  RoutineUtility::DelayOneFrame(
      this,
      [this] {
        m_Initializing = false;
        Initialize();
      },
      "SceneManager.Initialize");
}

// Finds the players of both slots, hands control to the target's and puts the other away. It
// starts over each frame until the player has a display root and its behaviour tree is ready. The
// player is then shown with the tree still off; DoAssetLoadCompleted turns it on.
void SceneManager::Initialize() {
  if (m_Initializing) return;
  const std::string shipPath = ShipPath();
  const std::string otherPath = ScenePath(m_OtherSceneId);
  if (!m_SpritePlayer) m_SpritePlayer = ScenePlayers::FirstInScene(shipPath);
  // The other slot may have taken a new scene since the last call, so a player from the former one
  // is put away before the search. The routine holds its own weak reference, so clearing the field
  // does not disturb it.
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
    // The retry comes back every frame, so the error is logged once per target path, and only when
    // the scene is there and nothing is loading any more. Success clears the path, and a later
    // failure is logged again.
    if (target && !IsLoading() && m_NoPlayerLogged != targetPath) {
      m_NoPlayerLogged = targetPath;
      Log::Error("The scene {0} has no player", targetPath);
    }
    return RetryInitialize();
  }
  m_NoPlayerLogged.clear();
  if (other) StartRoutine(DisablePlayer(this, other));
  // Also calls off a DisablePlayer still waiting on this player: it checks the flag after its wait
  // and stops when it is true.
  LifeState(player)->active = true;
  if (s_CurrentScene != SceneHandleOf(player)) {
    m_ExitScene = s_CurrentScene;
    if (ResortSpriteLayers) ResortSpriteLayers();
    s_CurrentScene = SceneHandleOf(player);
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
  // Subscribed before the scene is set, so that a completion raised during that call is heard.
  m_AssetLoadCompleted = Transition::LoadSceneAssetLoadCompleted.Subscribe(this, &Self::DoAssetLoadCompleted);
  AssetManager::Instance()->SetCurrentScene(playerPath);
}

// Polled while the screen is covered: true keeps it closed, false opens it. The first stage places
// the player and gathers the loaders, then notes the scene in m_LoadingSceneName; later calls with
// that name only check what is still pending.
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
    // The ship waits for no loader, but for its own objects to have woken: they start, and so register with the
    // story, before the screen opens and the story's scene-load pass gives out its states.
    if (scene == SceneCode::SHIP) return IsWaking(sceneName) ? wait() : done();
    if (WorkerHandOffsDone()) return done();
    return wait();
  }

  const Ptr<Component> player = GetPlayer();
  IScenePlayer* face = ScenePlayers::Face(player);
  if (!face) return wait();
  if (!Transition::IsFastSwitch && !Camera::Main()) return wait();
  const bool placed = face->RevertPosition() && face->Visible();
  // Safe ground is demanded only once the reference task is over; before that, a placed and
  // visible player is enough.
  if (!placed || !(face->OnSafeGround() || !IsReferencedTaskOver(guidReferenceTid))) {
    // The clock starts at the first failed check. If that was at 10000, the check at 15000 still
    // waits and the one at 15001 gives up. A player that is not placed is never let go here.
    if (placed && m_WaitResetCombineTime >= 1 && Time::NowMillisecond() - m_WaitResetCombineTime > kSafeGroundWaitMs) {
      Log::Exception(Error(Format("切换场景异常，玩家默认位置不在安全地形上！[{0}]", sceneName)));
      return done();
    }
    if (m_WaitResetCombineTime <= 0) m_WaitResetCombineTime = Time::NowMillisecond();
    if (!face->OnSafeGround()) face->ResetCombine(true);
    // Not wait(), which would set the clock back to 0 on each call so that the limit was never
    // reached.
    return true;
  }

  m_LoadingList.clear();
  if (!Transition::IsFastSwitch) {
    if (const Ptr<Camera> camera = Camera::Main()) {
      const Vec3 at = face->Position();
      const Vec3 eye = camera->GetTransform()->Position();
      // The camera goes to the player first, keeping its depth, because the in-view check below
      // depends on where it looks.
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
      // Inactive components are gathered as well; AnyIsLoading tests at each poll whether they
      // run, so one that is switched on later still counts.
      for (const Ptr<Component>& component : root->FindAllInChildren<Component>(Inactive::Include)) {
        if (dynamic_cast<toolkit::IAssetLoading*>(component.Get())) m_LoadingList.push_back(component);
      }
    }
  }
  m_LoadingSceneName = sceneName;
  if (!AnyIsLoading(m_LoadingList)) return done();
  return wait();
}

void SceneManager::DoAssetLoadCompleted() {
  // A completion that reaches a manager which is no longer the instance is ignored.
  if (!s_Instance || !Same(s_Instance.Get(), this)) return;
  const Ptr<Component> player = TargetPlayer();
  const Ptr<Component> other = OtherPlayer();
  if (IScenePlayer* face = ScenePlayers::Face(player)) face->SetRenderState(true);
  // Drops the subscription, so that one change is completed once.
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
      // One failing callback is logged and does not keep the others, or SceneChange, from running.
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
  // Picks what to load ahead for the next change: on the ship the other scene, in the other scene
  // the ship, and elsewhere the other scene followed by the ship.
  if (m_IsNextGuide || m_Initializing) {
    preload(SceneCode::SHIP, {}, false);
  } else if (!IsReferencedTaskOver(shipReferenceTid) && current == ScenePath(SceneCode::FIRST)) {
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
  const Ptr<toolkit::EngineLifeStateUtility> life = LifeState(player);
  if (!life) co_return;
  life->active = false;
  while (player && ScenePlayers::Face(player)->WaitsForBehaviourTree()) co_await Wait::NextFrame();
  // The wait may span frames, in which the player can be destroyed or chosen again by Initialize;
  // in both cases it must not be hidden.
  if (!player || life->active) co_return;
  IScenePlayer* face = ScenePlayers::Face(player);
  const Ptr<SceneObject> root = face->DisplayRoot();
  if (!root) co_return;
  root->SetActive(false);
  // The birth position knows nothing of slots, so the scene's present offset is added.
  root->GetTransform()->SetPosition(face->BirthPosition() + manager->GetOffset(SceneHandleOf(player)));
  root->BroadcastTransformChanged();
  face->SaveLastPosition();
  face->SetTreeEnabled(false);
}

}  // namespace project
