/*
 * Caches the server's state of each scene and decides when a scene's marker may go on. A marker
 * polls the ship's state first and then its own scene's; a poll sends a request, waits for one, or
 * serves the cache. A reply is merged under m_Mutex and shown from the cache, and after a first
 * fetch m_SceneLoadingTimeMap gets a zero that the next poll picks up. One thread cannot take
 * m_Mutex twice, so it is released before fetching, showing or running callbacks.
 */
#include "project/fight/persistence/fight_persistence_data_manager.h"

#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/time/time.h"
#include "project/fight/persistence/fight_persistence_steps.h"
#include "project/fight/sprite/fight_updater.h"
#include "project/fight/sprite/sprite_alive.h"
#include "rules/base/data_sync_manager.h"
#include "rules/logic/properties.schema.h"
#include "rules/network/commands.h"
#include "rules/network/network_manager.h"
#include "rules/resource/dropped_resources.h"
#include "rules/structure/resource_utility.h"
#include "rules/table/dungeons.schema.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {
namespace {

constexpr char kFlushTag[] = "FightPersistenceDataManager.FlushSceneInfo";

bool IsPlayerInBoard() {
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
  return logic && ValueOf(logic->GetDynamicProperty<Boolean>(logic::DynamicPropertyCode::G_GLOBAL_PLAYER_IN_BOARD));
}

// Being offline also asks for a login, so a caller that polls needs no reconnect step of its own:
// it gets false until the connection is back.
bool IsConnected() {
  const Ptr<rules::NetworkManager> client = rules::NetworkManager::Instance();
  if (client && client->Connected()) return true;
  if (const auto sync = DataSyncManager::Instance()) sync->EnterLogin();
  return false;
}

/// Removes the keys that `fresh` lacks, from the last to the first, then stores all of `fresh`.
template <class Value, class Fresh, class Convert>
void Merge(OrderedMap<int64_t, Value>& cached, const Fresh& fresh, Convert convert) {
  // The keys are copied because the loop removes from the map it would otherwise be walking. With
  // 1, 2, 3 cached and 2, 4 fresh, 3 and then 1 go, 2 is overwritten and 4 is added.
  std::vector<int64_t> keys = cached.Keys();
  for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
    if (fresh.count(*key) == 0) cached.Remove(*key);
  }
  for (const auto& [key, value] : SortedByKey(fresh)) cached.Set(key, convert(value));
}

}  // namespace

void FightPersistenceDataManager::Initialize() {
  const Ref<SceneObject> updater = SceneObject::CreateDormant("FightUpdater");
  updater->AddComponent<FightUpdater>();
  updater->MoveToScene(Scene::Persistent());
  m_SceneTidDestroyed = SceneTid::OnSceneTidDestroyed.Add([this](int64_t sceneTid) { OnSceneTidDestroyed(sceneTid); });
  m_ResourceAdded = TaskHandleAutoComplete::ResourceAddEvent.Add(
      [this](Tid containerTid, Ptr<Resource> resource) { OnResourceAdd(containerTid, resource); });
  Port::SceneResourceRemove([this](const pb::net_scene_resource_remove& push) { OnSceneResourceRemovePush(push); });
  Port::SceneResourceDrop([this](const pb::net_scene_resource_change& push) { OnSceneResourceDropPush(push); });
}

void FightPersistenceDataManager::Shutdown() {
  TaskHandleAutoComplete::ResourceAddEvent.Remove(m_ResourceAdded);
  SceneTid::OnSceneTidDestroyed.Remove(m_SceneTidDestroyed);
  std::lock_guard lock(m_Mutex);
  m_LinkedResourceDropObjectListMap = {};
  m_CurrentIslandSceneId = 0;
  m_ShipSceneInfoLoadDone = m_ShipSceneInfoPreLoadStarted = false;
  m_ScenesInfoMap = {};
  m_SceneLoadingTimeMap = {};
  m_playerDropResUidList = {};
  m_ScenesResourceDurabilityMap = {};
  m_DungeonSceneSet = {};
  m_RangeCollectionTaskList = {};
  m_RangeCollectionTaskResultMap = {};
}

// Reads m_CurrentIslandSceneId without locking, so the caller has to hold m_Mutex. While the board
// flag is set and scene 7 is the current island, the ship's tid becomes 7; other tids come back as
// they are.
int64_t FightPersistenceDataManager::Redirect(int64_t sceneTid) const {
  return sceneTid == kShip && IsPlayerInBoard() ? m_CurrentIslandSceneId : sceneTid;
}

int64_t FightPersistenceDataManager::CurrentIslandSceneId() const {
  std::lock_guard lock(m_Mutex);
  return m_CurrentIslandSceneId;
}

// Fetching

bool FightPersistenceDataManager::PreLoadShipSceneInfo() {
  if (!IsConnected()) return false;
  const int64_t now = Time::NowMillisecond();
  {
    std::lock_guard lock(m_Mutex);
    if (m_ShipSceneInfoLoadDone) return true;
    // A reply that was lost would keep every marker waiting.
    if (m_ShipSceneInfoPreLoadStarted && now - m_ShipRequestTime < kResendMilliseconds) return false;
    // The time restarts with each request: asked at 10000, a poll at 14999 just waits, and one at
    // 15000 asks again.
    m_ShipSceneInfoPreLoadStarted = true;
    m_ShipRequestTime = now;
  }
  FetchSceneInfo(
      kShip,
      [this] {
        // Shown before the flag is set, so that a marker goes on only after the ship's state has
        // been handed over for showing. With no ship scene loaded there is nothing to show, and
        // the state simply stays cached.
        if (LoadedMarker(kShip)) ShowFromCache(kShip);
        std::lock_guard lock(m_Mutex);
        m_ShipSceneInfoLoadDone = true;
      },
      kFlushTag, Merging::AsItComes);
  return false;
}

void FightPersistenceDataManager::RefreshLoadedScenes() {
  std::vector<int64_t> loaded;
  {
    std::lock_guard lock(m_Mutex);
    for (const int64_t sceneTid : m_ScenesInfoMap.Keys()) {
      if (LoadedMarker(sceneTid)) loaded.push_back(sceneTid);
    }
    // The server lays a drop that names no scene in the one fetched last.
    std::ranges::stable_partition(loaded, [](int64_t sceneTid) { return sceneTid == kShip; });
    // With the ship moved to the front, the island goes to the back: 5, ship, 9, 7 with 5 being
    // played becomes ship, 5, 9, 7 and then ship, 9, 7, 5. An island that is not loaded leaves the
    // order alone.
    if (const auto playing = std::ranges::find(loaded, m_CurrentIslandSceneId); playing != loaded.end()) {
      std::rotate(playing, playing + 1, loaded.end());
    }
  }
  for (const int64_t sceneTid : loaded) SendSceneRequest(sceneTid, Fetch::Refresh);
}

// Fills the set from the dungeon table on first use. It takes no lock itself and writes a shared
// member, so it is called with m_Mutex held, as FlushSceneInfo does.
bool FightPersistenceDataManager::IsDungeonScene(int64_t sceneTid) {
  if (m_DungeonSceneSet.Empty()) {
    for (const table::DungeonTable& row : table::DungeonTable::Get()) m_DungeonSceneSet.Add(row.scene);
  }
  return m_DungeonSceneSet.Contains(sceneTid);
}

bool FightPersistenceDataManager::FlushSceneInfo(int64_t sceneTid) {
  if (!IsConnected()) return false;
  const int64_t now = Time::NowMillisecond();
  bool cached = false;
  {
    std::lock_guard lock(m_Mutex);
    // An entry holds the time of a request under way, or zero once AfterSceneFetched has shown the
    // answer; no entry means nothing is being waited for.
    if (const int64_t* requested = m_SceneLoadingTimeMap.Find(sceneTid)) {
      if (*requested < 1) {
        // The answer is used up by this poll. A later poll finds no entry and is served from the
        // cache, or asks again for a dungeon.
        m_SceneLoadingTimeMap.Remove(sceneTid);
        return true;
      }
      if (now - *requested < kResendMilliseconds) return false;
      m_CurrentIslandSceneId = 0;  // and asked again below
    }
    if (!LoadedMarker(sceneTid)) return false;
    if (IsDungeonScene(sceneTid)) m_ScenesInfoMap.Remove(sceneTid);  // never reused
    cached = m_ScenesInfoMap.Contains(sceneTid);
    if (cached) {
      m_SceneLoadingTimeMap.Remove(sceneTid);
      // So that a position goes to the island being played, not to the one fetched last.
      if (sceneTid != kShip) m_CurrentIslandSceneId = sceneTid;
    } else {
      m_CurrentIslandSceneId = 0;
      m_SceneLoadingTimeMap.Set(sceneTid, now);
    }
  }
  if (cached) {
    ShowFromCache(sceneTid);
    return true;
  }
  SendSceneRequest(sceneTid, Fetch::First);
  return false;
}

// True only between AfterSceneFetched writing the zero and the FlushSceneInfo poll that removes
// it; a request still waiting holds its time, which is above zero.
bool FightPersistenceDataManager::SceneInfoAnswered(int64_t sceneTid) const {
  std::lock_guard lock(m_Mutex);
  const int64_t* requested = m_SceneLoadingTimeMap.Find(sceneTid);
  return requested && *requested < 1;
}

void FightPersistenceDataManager::FetchSceneInfo(int64_t sceneTid, std::function<void()> then, ProfilerTag tag,
                                                 Merging merging) {
  pb::net_scene_get_info request;
  request.set_scene_id(sceneTid);
  int64_t pushesAsked = 0;
  {
    // Counted before the request goes out. If 4 pushes have come by now, a drop laid by push 5 may
    // be missing from the answer, and CacheSceneInfo keeps it because 5 is above 4.
    std::lock_guard lock(m_Mutex);
    pushesAsked = m_DropPushes;
  }
  Cmd::SceneGetInfo(request, [this, sceneTid, then = std::move(then), tag, merging,
                              pushesAsked](const pb::net_scene_get_info_back& back) {
    if (merging == Merging::AsItComes) {
      CacheSceneInfo(sceneTid, back, pushesAsked);
      return then();
    }
    ThreadManager::Instance()->Do(
        this,
        [this, sceneTid, then, back, pushesAsked] {
          CacheSceneInfo(sceneTid, back, pushesAsked);
          then();
        },
        tag);
  });
}

void FightPersistenceDataManager::ShowFromCache(int64_t sceneTid) {
  UpdateAllSceneSpritesFromCache(sceneTid);
  UpdateAllDropResourceFromCache(sceneTid);
}

void FightPersistenceDataManager::SendSceneRequest(int64_t sceneTid, Fetch fetch) {
  FetchSceneInfo(
      sceneTid,
      [this, sceneTid, fetch] {
        ThreadManager::Instance()->DoInMainThread(
            this, [this, sceneTid, fetch] { AfterSceneFetched(sceneTid, fetch); }, kFlushTag);
      },
      kFlushTag);
}

// Which scenes are loaded is known on the main thread only.
void FightPersistenceDataManager::AfterSceneFetched(int64_t sceneTid, Fetch fetch) {
  if (!LoadedMarker(sceneTid)) {
    if (fetch == Fetch::Refresh) return;
    // Left before its state came: showing it finds no scene, and the scene is not marked as answered, so that
    // the state kept is shown from the cache when the scene is entered again.
    ShowFromCache(sceneTid);
    std::lock_guard lock(m_Mutex);
    m_SceneLoadingTimeMap.Remove(sceneTid);
    return;
  }
  ShowFromCache(sceneTid);
  if (fetch == Fetch::Refresh) return;
  std::lock_guard lock(m_Mutex);
  if (sceneTid != kShip) m_CurrentIslandSceneId = sceneTid;
  // Zero marks the answer as in. It comes after ShowFromCache, so that the marker's next poll does
  // not let the scene go on before its state was handed over for showing.
  m_SceneLoadingTimeMap.Set(sceneTid, 0);
}

void FightPersistenceDataManager::CacheSceneInfo(int64_t sceneId, const pb::net_scene_get_info_back& back,
                                                 int64_t pushesAsked) {
  std::lock_guard lock(m_Mutex);
  // Makes the cache entry when there is none, so even an empty answer counts as fetched from here
  // on.
  SceneInfo& scene = m_ScenesInfoMap[sceneId];
  Merge(scene.SpriteActiveTimeMap, back.sprite_active(), std::identity());
  Merge(scene.SpriteInteractTimeMap, back.sprite_interact(), std::identity());
  Merge(scene.SpritePositionMap, back.positions(), Narrowed);

  std::unordered_set<Uid> fresh;
  for (const pb::scene_resource& lying : back.resources()) fresh.insert(lying.resource().uid());
  std::vector<Uid> uids = scene.SceneResourceMap.Keys();
  for (auto uid = uids.rbegin(); uid != uids.rend(); ++uid) {
    if (fresh.contains(*uid)) continue;
    const SceneResourceInfo* gone = scene.SceneResourceMap.Find(*uid);
    // Laid after the state was asked for: its answer, handled late, is older than the drop.
    if (gone && gone->PushedAs > pushesAsked) continue;
    // The object is only noted here, as this may run on the worker; UpdateAllDropResourceFromCache
    // hides it later on the main thread.
    if (gone && gone->SpriteResourceSceneObject)
      scene.SpriteResourcesToDelete.push_back(gone->SpriteResourceSceneObject);
    scene.SceneResourceMap.Remove(*uid);
  }
  for (const pb::scene_resource& lying : back.resources()) {
    const Uid uid = lying.resource().uid();
    SceneResourceInfo* info = scene.SceneResourceMap.Find(uid);
    // A drop already known keeps its Resource and its shown object, and just its position is
    // renewed. A fresh entry would lose the object, and the replay would make a second one beside
    // it.
    if (!info) {
      info = &scene.SceneResourceMap.Add(
          uid, {.SvrSceneId = sceneId, .Resource = rules::ResourceUtility::NewResource(lying.resource())});
    }
    info->Position = Narrowed(lying.position());
    if (lying.drop()) m_playerDropResUidList.Add(uid);
  }
}

bool FightPersistenceDataManager::IsCached(int64_t sceneTid) const {
  std::lock_guard lock(m_Mutex);
  return m_ScenesInfoMap.Contains(sceneTid);
}

std::optional<FightPersistenceDataManager::SceneInfo> FightPersistenceDataManager::GetSceneInfo(
    int64_t sceneTid) const {
  std::lock_guard lock(m_Mutex);
  const SceneInfo* scene = m_ScenesInfoMap.Find(sceneTid);
  return scene ? std::optional(*scene) : std::nullopt;
}

DESCRIBE(FightPersistenceDataManager, "Project.Fight");

ON_LOAD(ResourcesDroppedInScenes) {
  DroppedResources::SetCheck([](Uid resourceUid) {
    const auto scenes = FightPersistenceDataManager::Instance();
    return scenes && scenes->IsResourceDroppedByPlayer(resourceUid);
  });
}

// A sprite that wakes asks whether its scene's state keeps it; while the scene loads, only once that state is in.
ON_LOAD(SpritePresenceInSceneState) {
  SpriteAlive::SetPresenceInState([](int64_t sceneTid, int64_t uid, bool loading) -> std::optional<bool> {
    const auto scenes = FightPersistenceDataManager::Instance();
    if (!scenes || (loading && !scenes->SceneInfoAnswered(sceneTid))) return std::nullopt;
    return scenes->GetSpriteActive(sceneTid, uid);
  });
}

// The ship's state first, then the scene's: a scene marker counts as loading until both are there.
ON_LOAD(SceneInfoForSceneMarkers) {
  // Without a manager nothing is awaited and the marker counts as ready. The && keeps
  // FlushSceneInfo from being called until the ship's poll has returned true.
  SceneTid::SceneInfoReady = [](int64_t sceneTid) {
    const auto scenes = FightPersistenceDataManager::Instance();
    return !scenes || (scenes->PreLoadShipSceneInfo() && scenes->FlushSceneInfo(sceneTid));
  };
}

// The variable exists for its initializer, which registers the handler at start-up; a login that
// comes while there is no manager is passed over.
[[maybe_unused]] static const bool s_TakesLoginScene = DataSyncManager::TakeSections(
    DataSyncManager::SectionOwner::Scene, [](const DataSyncManager::LoginSections& login) {
      if (const auto owner = FightPersistenceDataManager::Instance()) owner->Login(login.scene);
    });

}  // namespace project
