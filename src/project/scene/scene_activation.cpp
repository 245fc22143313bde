// Activation and preloading: a loaded scene's objects wake over several frames within a slice of each, and the
// counterpart scene is loaded ahead.
#include "project/scene/scene_activation.h"
#include "engine/assets/scenes.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/time/time.h"
#include "orvanta/utility/routine_utility.h"
#include "project/scene/scene_conditions.h"
#include "project/scene/scene_manager.h"
#include "project/scene/scene_rows.h"
#include "project/scene/scene_tid.h"
#include "rules/table/scenes.schema.h"
#include "toolkit/form/scene_loading_for_circular_form.h"
#include "toolkit/utility/engine_life_state_utility.h"

namespace project {
namespace {

using Transition = toolkit::SceneLoadingForCircularForm;

/// A slice of the staged activation ends once it has taken this long, in game milliseconds.
constexpr int64_t kActivationSliceMilliseconds = 5;
/// Preloads that are not immediate wait this long after a change, in game seconds.
constexpr float kPreloadDelaySeconds = 5;

/// The object, then each of its children in order, recursively.
void Traverse(Ptr<SceneObject> object, std::vector<Weak<SceneObject>>& into) {
  // Parents come before their children, and the activation queue keeps that order when waking.
  into.push_back(object);
  for (const Ref<SceneObject>& child : object->ChildrenView()) Traverse(child, into);
}

/// Whether the object, or one below it, is a scene's player or its marker: those wake with the scene, the rest later.
bool WakesWithTheScene(Ptr<SceneObject> object) {
  // Inactive objects are searched too, or a player or marker that is switched off would be missed.
  for (const Ptr<Component>& component : object->FindAllInChildren<Component>(Inactive::Include)) {
    if (ScenePlayers::Face(component) || As<SceneTid>(component)) return true;
  }
  return false;
}

}  // namespace

Ptr<toolkit::EngineLifeStateUtility> LifeState(Ptr<Component> player) {
  return player ? player->Owner()->FindOrAddComponent<toolkit::EngineLifeStateUtility>() : nullptr;
}

// Only branches without a player or marker are switched off. If a root has a child A holding the
// player and a child B without one, the root and A stay as they are, while B and everything below
// it get a note and go off one by one, so that they can also be woken one by one.
void PutToSleep(Ptr<SceneObject> object) {
  if (WakesWithTheScene(object)) {
    for (const Ref<SceneObject>& child : object->ChildrenView()) PutToSleep(child);
    return;
  }
  std::vector<Weak<SceneObject>> tree;
  Traverse(object, tree);
  for (const Weak<SceneObject>& each : tree) {
    if (each->FindComponent<toolkit::EngineLifeStateUtility>()) continue;
    // The note has to be taken before the object is switched off, or it would always say inactive.
    each->AddComponent<toolkit::EngineLifeStateUtility>()->active = each->ActiveSelf();
    each->SetActive(false);
  }
}

void SceneManager::OnLoadCompleted(const std::string&, const std::string& sceneName) {
  // Loads that are not in the manager's loading list are not handled here.
  if (std::ranges::find(m_LoadingSceneList, sceneName) == m_LoadingSceneList.end()) return;
  const bool cached = std::ranges::find(m_CacheSceneList, sceneName) != m_CacheSceneList.end();
  // A preloaded scene may have become the target while it was loading; it is then made current and
  // treated as a normal arrival below.
  if (cached && sceneName == ScenePath(m_TargetSceneId)) AssetManager::Instance()->SetCurrentScene(sceneName);
  if (AssetManager::CurrentScene() == sceneName) {
    // The handle is compared so that a repeated completion does not record the current scene as
    // the one being left.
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
    // A scene loaded in the background only wakes; the player neither enters nor exits.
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

// Switches the scene's objects off in time slices, noting their state, then queues one wake call
// for each. For a background scene it also puts the player away once displayed. The arguments are
// taken by value, since the routine runs on after the caller's strings may be gone.
Routine SceneManager::Activate(Ref<SceneManager> manager, std::string sceneName, bool isCache) {
  const auto finish = [&] {
    std::erase(manager->m_LoadingSceneList, sceneName);
    manager->m_HandleCompletedSet.Remove(sceneName);
  };
  // A second activation of the same scene leaves without `finish`, so the bookkeeping of the
  // running one stays intact.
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
    // The current scene changed during the waits, so this one is now in the background and is
    // shifted here. Scenes passed in as cached are left to the subscription in PreloadScene.
    if (!isShipScene && !isCache && sceneName != AssetManager::CurrentScene()) isCache = isOffset = true;
    const int32_t slot = manager->FreeSlot();
    std::vector<Weak<SceneObject>> walk;
    walk.reserve(512);
    // Roots are held weakly, since the scene goes on between slices.
    const std::vector<Ptr<SceneObject>> rootsNow = scene->Roots();
    const std::vector<Weak<SceneObject>> roots(rootsNow.begin(), rootsNow.end());
    for (const Weak<SceneObject>& root : roots) {
      if (!root) continue;
      // A slice starts at each root, and after each yield.
      int64_t sliceStart = orvanta::Time::NowMillisecond();
      if (isShipScene) {
        root->GetTransform()->SetPosition(root->GetTransform()->Position() + manager->offset);
        ShipRootMoved.Raise(root, manager->offset, manager->GetOffset(scene->Handle()));
      } else if (isOffset) {
        // Slots lie side by side: in slot 2 a root moves by minus twice the offset.
        root->GetTransform()->SetLocalPosition(root->GetTransform()->LocalPosition() -
                                               manager->offset * static_cast<float>(slot));
      }
      walk.clear();
      Traverse(root, walk);
      for (const Weak<SceneObject>& object : walk) {
        if (orvanta::Time::NowMillisecond() - sliceStart >= kActivationSliceMilliseconds) {
          co_await Wait::NextFrame();
          sliceStart = orvanta::Time::NowMillisecond();
        }
        // Checked after the wait above, during which the object may have been destroyed.
        if (!object) continue;
        if (isCache && !player) {
          for (const Ref<Component>& component : object->ComponentsView()) {
            if (ScenePlayers::Face(component)) player = component.Get();
          }
        }
        // The player's own object stays on, since it must start and be listed before it can be put
        // away; the objects below it are staged like the rest.
        if (player && Same(object.Get(), player->Owner())) continue;
        if (!object->FindComponent<toolkit::EngineLifeStateUtility>()) {
          const bool wasActive = object->ActiveSelf();
          object->SetActive(false);
          object->AddComponent<toolkit::EngineLifeStateUtility>()->active = wasActive;
          queue->push_back(object);
        } else if (!object->ActiveSelf()) {
          // Already noted, as by PutToSleep: its old note is kept, and it only needs waking.
          queue->push_back(object);
        }
      }
    }
    const bool marked = std::ranges::any_of(
        SceneTid::Instances(), [&](const Weak<SceneTid>& marker) { return marker && Same(marker->GetScene(), scene); });
    if (!marked) Log::Error("The scene {0} has no scene marker", sceneName);
    if (isOffset && !isShipScene) {
      Transition::SceneOffset.Set(sceneName, manager->offset * static_cast<float>(slot));
      // This entry also tells the subscription in PreloadScene that the scene has its slot and
      // must not be shifted again.
      manager->m_SceneOffsetMap.Set(scene->Handle(), slot);
    }
  }

  // One call an object, with no work for the worker: the manager spreads the calls over frames within its budget.
  const auto threads = ThreadManager::Instance();
  // Holds the queue by shared pointer, as a call may outlast the routine. The entry is popped
  // before any check, so that a destroyed object still shortens the queue the loop below waits on.
  const auto wake = [queue] {
    if (queue->empty()) return;
    const Weak<SceneObject> object = queue->front();
    queue->pop_front();
    if (!object) return;
    const auto life = object->FindComponent<toolkit::EngineLifeStateUtility>();
    if (life && !life->IsAwake()) object->SetActive(life->active);
  };
  // The count is read once, because calls that have already run shrink the queue.
  for (size_t i = 0, calls = queue->size(); i < calls; ++i) {
    if (isCache) {
      threads->DoIdle(manager, nullptr, Action(manager, wake), "SceneManager.DoLoadCompleted");
    } else {
      threads->Do(manager, nullptr, Action(manager, wake), "SceneManager.DoLoadCompleted");
    }
  }

  if (isCache && !player) {
    co_await Wait::Until("SceneManager.OnLoadCompleted player", [&] {
      player = ScenePlayers::FirstInScene(sceneName);
      return static_cast<bool>(player);
    });
  }
  bool state = false;
  // A player found in the scene before it has started is not listed yet: it is put away only once it is.
  const auto displayed = [&] {
    IScenePlayer* face = ScenePlayers::Face(player);
    return face && ScenePlayers::Listed(player) && face->DisplayRoot() && face->DisplayRoot()->IsActive();
  };
  if (player) LifeState(player)->active = false;
  while (!queue->empty()) {
    if (!state && player && displayed()) {
      state = true;
      // The note is read again, since it may have been set to active during the waits; the player
      // then stays.
      if (!LifeState(player)->active) manager->StartRoutine(DisablePlayer(manager, player));
    }
    co_await Wait::NextFrame();
  }
  // The queue ran empty before the player was displayed, so the wait goes on here, ending too if
  // the player is destroyed.
  if (!state && player && !LifeState(player)->active) {
    co_await Wait::Until("SceneManager.OnLoadCompleted player shown", [&] { return !player || displayed(); });
    if (player) manager->StartRoutine(DisablePlayer(manager, player));
  }
  // Only now does the scene leave the loading list, which is what PreloadScene's callback waits
  // for.
  finish();
}

void SceneManager::PreLoadShipScene() { StartRoutine(PreloadScene(this, SceneCode::SHIP, {}, true, false)); }

Routine SceneManager::PreloadScene(Ref<SceneManager> manager, int64_t sceneId, Action callback, bool immediately,
                                   bool waitDynamicLoading) {
  if (!immediately) co_await Wait::Seconds(kPreloadDelaySeconds);
  co_await Wait::Until("SceneManager.PreloadScene", [waitDynamicLoading] {
    return !Transition::IsLoading && (!waitDynamicLoading || AssetLoadByInView::WaitLoadSet().Empty());
  });
  const std::string guid = SceneGuidOfRow(sceneId);
  // Without a scene for the row, the callback is not run.
  if (guid.empty()) co_return;
  const std::string path = AssetManager::GuidToAssetPath(guid);
  const auto assets = AssetManager::Instance();
  // Asked after the waits, during which another load may have begun. The callback then runs at
  // once, even if that load is not finished.
  if (assets->SceneIsLoaded(guid) || assets->SceneIsLoading(guid)) {
    if (callback) callback();
    co_return;
  }
  // Has to precede LoadScene, so that OnLoadCompleted finds the path and treats the scene as
  // cached.
  manager->m_CacheSceneList.push_back(path);
  Transition::SetForbidLoadingScene(path);
  assets->SetCacheScene(guid);
  // Shared so that the handler can end its own subscription. It does so last, since that may
  // destroy the handler together with its captures.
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
        // The lambda captures nothing and takes parameters instead: those are copied into the
        // routine, while captures would be gone with the temporary lambda at the first wait.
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
  // In this scene nothing is preloaded and the guide-exit state is kept.
  if (AssetManager::CurrentScene() == ScenePath(SceneCode::GUID)) return;
  m_GuideExit = {};
  m_GuideExitSubscribed = false;
  StartRoutine(PreloadScene(this, SceneCode::SHIP, {}, true, true));
}

}  // namespace project
