#include "project/fight/persistence/fight_persistence_data_manager.h"

#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/time/time.h"
#include "orvanta/utility/routine_utility.h"
#include "project/base/data_sync_manager.h"
#include "project/logic/properties.schema.h"
#include "project/network/commands.h"
#include "project/network/network_manager.h"
#include "project/scene/scene_tid.h"
#include "project/structure/resource_utility.h"
#include "project/table/dungeons.schema.h"
#include "project/table/scenes.schema.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {
namespace {

constexpr char kFlushTag[] = "FightPersistenceDataManager.FlushSceneInfo";
constexpr char kDurabilityTag[] = "FightPersistenceDataManager.SetResourceDurability";
constexpr char kPositionTag[] = "FightPersistenceDataManager.SetSpritePosition";
constexpr Tid kShip = table::SceneCode::SHIP;
constexpr int64_t kDurability = tarnwick::table::ResourcePropertyCode::DURABILITY;
/// A timer counts its delay in 32 bits, and its largest value means none.
constexpr int64_t kLongestDelay = 0xFFFF'FFFEll;

FightPersistenceDataManager::Vector3f Narrowed(const pb::vector3& position) {
  return {static_cast<float>(position.x()), static_cast<float>(position.y()), static_cast<float>(position.z())};
}

bool IsPlayerInBoard() {
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
  return logic && ValueOf(logic->GetDynamicProperty<Boolean>(logic::DynamicPropertyCode::G_GLOBAL_PLAYER_IN_BOARD));
}

bool IsConnected() {
  const Ptr<NetworkManager> client = NetworkManager::Instance();
  if (client && client->Connected()) return true;
  if (const auto sync = DataSyncManager::Instance()) sync->EnterLogin();
  return false;
}

/// Removes the keys that `fresh` lacks, from the last to the first, then stores all of `fresh`.
template <class Value, class Fresh, class Convert>
void Merge(OrderedMap<int64_t, Value>& cached, const Fresh& fresh, Convert convert) {
  std::vector<int64_t> keys = cached.Keys();
  for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
    if (fresh.count(*key) == 0) cached.Remove(*key);
  }
  for (const auto& [key, value] : SortedByKey(fresh)) cached.Set(key, convert(value));
}

}  // namespace

void FightPersistenceDataManager::Initialize() {
  // TODO(sprite): the "FightUpdater" object with the frame driver, once sprites have one.
  // TODO(scene): SceneTid::OnSceneTidDestroyed forgets the drop objects of the scene's cache.
  m_ResourceAdded = TaskHandleAutoComplete::ResourceAddEvent.Add(
      [this](Tid containerTid, Ptr<Resource> resource) { OnResourceAdd(containerTid, resource); });
  Port::SceneResourceRemove([this](const pb::net_scene_resource_remove& push) { OnSceneResourceRemovePush(push); });
  Port::SceneResourceDrop([this](const pb::net_scene_resource_change& push) { OnSceneResourceDropPush(push); });
}

void FightPersistenceDataManager::Shutdown() {
  TaskHandleAutoComplete::ResourceAddEvent.Remove(m_ResourceAdded);
  std::lock_guard lock(m_Mutex);
  m_CurrentIslandSceneId = 0;
  m_ShipSceneInfoLoadDone = m_ShipSceneInfoPreLoadStarted = false;
  m_ScenesInfoMap = {};
  m_SceneLoadingTimeMap = {};
  m_playerDropResUidList = {};
  m_ScenesResourceDurabilityMap = {};
  m_DungeonSceneSet = {};
}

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
    m_ShipSceneInfoPreLoadStarted = true;
    m_ShipRequestTime = now;
  }
  pb::net_scene_get_info request;
  request.set_scene_id(kShip);
  Cmd::SceneGetInfo(request, [this](const pb::net_scene_get_info_back& back) {
    CacheSceneInfo(kShip, back);
    UpdateAllSceneSpritesFromCache(kShip);
    UpdateAllDropResourceFromCache(kShip);
    std::lock_guard lock(m_Mutex);
    m_ShipSceneInfoLoadDone = true;
  });
  return false;
}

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
    if (const int64_t* requested = m_SceneLoadingTimeMap.Find(sceneTid)) {
      if (*requested < 1) {
        m_SceneLoadingTimeMap.Remove(sceneTid);
        return true;
      }
      if (now - *requested < kResendMilliseconds) return false;
      m_CurrentIslandSceneId = 0;  // and asked again below
    }
    // TODO(scene): false while no loaded SceneTid names the scene.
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
    UpdateAllSceneSpritesFromCache(sceneTid);
    UpdateAllDropResourceFromCache(sceneTid);
    return true;
  }
  SendSceneRequest(sceneTid);
  return false;
}

void FightPersistenceDataManager::SendSceneRequest(int64_t sceneTid) {
  pb::net_scene_get_info request;
  request.set_scene_id(sceneTid);
  Cmd::SceneGetInfo(request, [this, sceneTid](const pb::net_scene_get_info_back& back) {
    ThreadManager::Instance()->Do(
        this,
        [this, sceneTid, back] {
          CacheSceneInfo(sceneTid, back);
          UpdateAllSceneSpritesFromCache(sceneTid);
          UpdateAllDropResourceFromCache(sceneTid);
          std::lock_guard lock(m_Mutex);
          if (sceneTid != kShip) m_CurrentIslandSceneId = sceneTid;
          m_SceneLoadingTimeMap.Set(sceneTid, 0);
        },
        kFlushTag);
  });
}

void FightPersistenceDataManager::CacheSceneInfo(int64_t sceneId, const pb::net_scene_get_info_back& back) {
  std::lock_guard lock(m_Mutex);
  SceneInfo& scene = m_ScenesInfoMap[sceneId];
  Merge(scene.SpriteActiveTimeMap, back.sprite_active(), std::identity());
  Merge(scene.SpriteInteractTimeMap, back.sprite_interact(), std::identity());
  Merge(scene.SpritePositionMap, back.positions(), Narrowed);

  std::unordered_set<Uid> fresh;
  for (const pb::scene_resource& lying : back.resources()) fresh.insert(lying.resource().uid());
  std::vector<Uid> uids = scene.SceneResourceMap.Keys();
  for (auto uid = uids.rbegin(); uid != uids.rend(); ++uid) {
    // TODO(sprite): its drop object goes to SpriteResourcesToDelete, to be hidden at the next replay.
    if (!fresh.contains(*uid)) scene.SceneResourceMap.Remove(*uid);
  }
  for (const pb::scene_resource& lying : back.resources()) {
    const Uid uid = lying.resource().uid();
    SceneResourceInfo* info = scene.SceneResourceMap.Find(uid);
    if (!info) {
      info = &scene.SceneResourceMap.Add(
          uid, {.SvrSceneId = sceneId, .Resource = ResourceUtility::NewResource(lying.resource())});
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

void FightPersistenceDataManager::UpdateAllSceneSpritesFromCache(int64_t sceneId) {
  std::vector<std::pair<int64_t, int64_t>> births;
  {
    std::lock_guard lock(m_Mutex);
    const SceneInfo* scene = m_ScenesInfoMap.Find(sceneId);
    if (!scene) return;
    for (const auto& [uid, birth] : scene->SpriteActiveTimeMap) births.emplace_back(uid, birth);
  }
  // TODO(sprite): on the main thread, SpriteAlive::GetSpriteByUid in the scene's loaded scene, SetActive(now >= birth).
  for (const auto& [uid, birth] : births) SetSpriteActive(sceneId, uid, birth);
}

void FightPersistenceDataManager::UpdateAllDropResourceFromCache(int64_t sceneId) {
  // TODO(sprite): the replay of the cached drops as SpriteResource objects (and the ship's in the scenes that show
  // it), with the no-position mark at the player's position.
}

// Sprites

void FightPersistenceDataManager::SetSpriteActive(int64_t sceneTid, int64_t spriteUid, int64_t birthTime) {
  std::lock_guard lock(m_Mutex);
  sceneTid = Redirect(sceneTid);
  SceneInfo* scene = m_ScenesInfoMap.Find(sceneTid);
  if (!scene) return;
  const int64_t delay = birthTime - Time::NowMillisecond();
  if (delay >= 1 && delay <= kLongestDelay) {
    // TODO(sprite): a one-shot TimerManager timer of `delay` that finds the sprite by uid and SetActive(true).
  }
  scene->SpriteActiveTimeMap.Set(spriteUid, birthTime);
}

bool FightPersistenceDataManager::GetSpriteActive(int64_t sceneTid, int64_t spriteUid) const {
  std::lock_guard lock(m_Mutex);
  const SceneInfo* scene = m_ScenesInfoMap.Find(sceneTid);
  const int64_t* birth = scene ? scene->SpriteActiveTimeMap.Find(spriteUid) : nullptr;
  return !birth || Time::NowMillisecond() >= *birth;
}

void FightPersistenceDataManager::SetSpritePosition(int64_t spriteUid, Vector3f position) {
  int64_t island = 0;
  {
    std::lock_guard lock(m_Mutex);
    island = m_CurrentIslandSceneId;
    if (SceneInfo* scene = island != 0 ? m_ScenesInfoMap.Find(island) : nullptr) {
      scene->SpritePositionMap.Set(spriteUid, position);
    }
  }
  if (island == 0) {
    RoutineUtility::DelayOneFrame(
        this, [this, spriteUid, position] { SetSpritePosition(spriteUid, position); }, kPositionTag);
    return;
  }
  pb::net_scene_sprite_set_position message;
  message.set_scene_id(island);
  message.set_sprite_id(spriteUid);
  message.mutable_position()->set_x(position.x);
  message.mutable_position()->set_y(position.y);
  message.mutable_position()->set_z(position.z);
  Cmd::SceneSetPosition(message);
}

std::optional<FightPersistenceDataManager::Vector3f> FightPersistenceDataManager::GetSpritePosition(
    int64_t sceneTid, int64_t spriteUid) const {
  std::lock_guard lock(m_Mutex);
  sceneTid = Redirect(sceneTid);
  const SceneInfo* scene = m_ScenesInfoMap.Find(sceneTid);
  if (!scene) {
    Log::Error("没有场景信息缓存：{0}", sceneTid);
    return std::nullopt;
  }
  const Vector3f* position = scene->SpritePositionMap.Find(spriteUid);
  return position ? std::optional(*position) : std::nullopt;
}

void FightPersistenceDataManager::InteractSprite(int64_t sceneTid, int64_t spriteUid, Vector3f position) {
  // TODO(sprite): an overload for the sprite itself: its scene's marker, uidInScene and SpriteBase::Position.
  if (!IsSpriteInteractable(sceneTid, spriteUid)) return;
  pb::net_scene_interact request;
  request.set_scene_id(sceneTid);
  request.set_sprite_id(spriteUid);
  request.mutable_position()->set_x(position.x);
  request.mutable_position()->set_y(position.y);
  request.mutable_position()->set_z(position.z);
  Cmd::SceneInteract(request, [this, sceneTid, spriteUid](const pb::net_scene_interact_back& back) {
    SetSpriteInteractTimeCache(sceneTid, spriteUid, back.time());
  });
}

bool FightPersistenceDataManager::IsSpriteInteractable(int64_t sceneTid, int64_t spriteUid) const {
  std::lock_guard lock(m_Mutex);
  if (m_DungeonSceneSet.Contains(sceneTid)) return true;
  const SceneInfo* scene = m_ScenesInfoMap.Find(Redirect(sceneTid));
  if (!scene) return false;
  const int64_t* time = scene->SpriteInteractTimeMap.Find(spriteUid);
  return !time || Time::NowMillisecond() >= *time;
}

void FightPersistenceDataManager::SetSpriteInteractTimeCache(int64_t sceneTid, int64_t spriteUid, int64_t time) {
  std::lock_guard lock(m_Mutex);
  if (SceneInfo* scene = m_ScenesInfoMap.Find(Redirect(sceneTid))) scene->SpriteInteractTimeMap.Set(spriteUid, time);
}

// Drops

void FightPersistenceDataManager::OnSceneResourceDropPush(const pb::net_scene_resource_change& push) {
  // A ship drop stands in every loaded scene that shows the ship; when none does, the ship's own cache keeps it. A
  // scene that no loaded marker shows still records its drops, so that its next entry shows them.
  std::vector<int64_t> dropScenes;
  if (push.scene_id() == kShip) {
    for (const Weak<SceneTid>& marker : SceneTid::Instances()) {
      const Ptr<Component> ship = marker ? marker->ShipDisplay() : nullptr;
      if (ship && ship->Owner() && ship->Owner()->IsActive() && std::ranges::count(dropScenes, marker->sceneTid) == 0) {
        dropScenes.push_back(marker->sceneTid);
      }
    }
  }
  if (dropScenes.empty()) dropScenes.push_back(push.scene_id());
  {
    std::lock_guard lock(m_Mutex);
    for (const pb::scene_resource& lying : push.resources()) {
      const Uid uid = lying.resource().uid();
      if (m_ResourceDeleteSet.Remove(uid)) continue;  // removed before it arrived
      for (const int64_t sceneTid : dropScenes) {
        m_ScenesInfoMap[sceneTid].SceneResourceMap.Set(uid, {.SvrSceneId = push.scene_id(),
                                                             .Resource = ResourceUtility::NewResource(lying.resource()),
                                                             .Position = Narrowed(lying.position())});
      }
      m_playerDropResUidList.Add(uid);
      // TODO(sprite): SpriteResource::CreateForNonOverlapping in each, linked when more than one, honouring
      // ignore_pickup.
    }
  }
  if (!OnSceneResourceDrop.Empty()) {
    OnSceneResourceDrop(push.scene_id(), {push.resources().begin(), push.resources().end()}, push.entity_uid(),
                        push.flow_tid());
  }
}

void FightPersistenceDataManager::OnSceneResourceRemovePush(const pb::net_scene_resource_remove& push) {
  std::lock_guard lock(m_Mutex);
  SceneInfo* scene = m_ScenesInfoMap.Find(push.scene_id());
  for (const Uid uid : push.resources()) {
    // TODO(sprite): a resource with drop objects hides them all instead.
    if (!scene || !scene->SceneResourceMap.Remove(uid)) m_ResourceDeleteSet.Add(uid);
  }
}

void FightPersistenceDataManager::SetResourcePickup(int64_t sceneTid, Uid resourceUid) {
  std::lock_guard lock(m_Mutex);
  if (SceneInfo* scene = m_ScenesInfoMap.Find(sceneTid)) scene->SceneResourceMap.Remove(resourceUid);
}

bool FightPersistenceDataManager::IsResourceDroppedByPlayer(Uid resUid) const {
  std::lock_guard lock(m_Mutex);
  return m_playerDropResUidList.Contains(resUid);
}

// Durability

void FightPersistenceDataManager::Login(const pb::scene_login& scene) {
  {
    std::lock_guard lock(m_Mutex);
    m_ScenesResourceDurabilityMap = {};
  }
  SetResourceDurability(std::map<Uid, int64_t>(scene.resource_durability().begin(), scene.resource_durability().end()));
}

int64_t FightPersistenceDataManager::GetPreDurability(Uid resourceUid) const {
  std::lock_guard lock(m_Mutex);
  return m_ScenesResourcePreDurabilityMap.GetOr(resourceUid, 0);
}

void FightPersistenceDataManager::QueueDurabilityWrite(Uid resourceUid,
                                                       std::function<std::optional<int64_t>(Ptr<Resource>)> base) {
  ThreadManager::Instance()->Do(
      this,
      [this, resourceUid, base = std::move(base)] {
        const Ptr<ResourceManager> inventory = ResourceManager::Instance();
        const Ref<Resource> resource = inventory ? inventory->GetResource(resourceUid) : nullptr;
        if (!resource) return;
        if (const std::optional<int64_t> value = base(resource)) {
          resource->SetExtra(kDurability, Int64::New(*value - GetPreDurability(resourceUid)));
        }
      },
      kDurabilityTag);
}

void FightPersistenceDataManager::SetResourceDurability(const std::map<Uid, int64_t>& durabilityMap, Action callback) {
  ThreadManager::Instance()->Do(
      this,
      [this, durabilityMap, callback] {
        const Ptr<ResourceManager> inventory = ResourceManager::Instance();
        if (inventory) {
          for (const auto& [containerTid, container] : inventory->GetAllResourceContainers()) {
            for (const Ref<Resource>& resource : container->Resources()) {
              const auto found = durabilityMap.find(resource->Uid());
              if (found == durabilityMap.end()) continue;
              resource->SetExtra(kDurability, Int64::New(found->second - GetPreDurability(resource->Uid())));
            }
          }
        }
        if (callback) callback();
      },
      kDurabilityTag);
  std::lock_guard lock(m_Mutex);
  for (const auto& [uid, durability] : durabilityMap) m_ScenesResourceDurabilityMap.Set(uid, durability);
}

void FightPersistenceDataManager::SetResourceDurability(Uid resourceUid, int64_t durability) {
  if (durability < 1) OnDurabilityZero(resourceUid);
  QueueDurabilityWrite(resourceUid, [durability](Ptr<Resource>) { return std::optional(durability); });
  std::lock_guard lock(m_Mutex);
  m_ScenesResourceDurabilityMap.Set(resourceUid, durability);
}

void FightPersistenceDataManager::OnResourceAdd(Tid containerTid, Ptr<Resource> resource) {
  if (!resource) return;
  std::optional<int64_t> durability;
  {
    std::lock_guard lock(m_Mutex);
    if (const int64_t* known = m_ScenesResourceDurabilityMap.Find(resource->Uid())) durability = *known;
  }
  if (!durability) return;
  const Ref<Resource> added = resource;
  ThreadManager::Instance()->Do(
      this,
      [this, added, value = *durability] {
        added->SetExtra(kDurability, Int64::New(value - GetPreDurability(added->Uid())));
      },
      "FightPersistenceDataManager.OnResourceAdd");
}

namespace {

std::optional<int64_t> ShownDurability(Ptr<Resource> resource) {
  const Ref<Int64> shown = Cast<Int64>(resource->GetExtra(kDurability));
  return shown ? std::optional(shown->Value()) : std::nullopt;
}

}  // namespace

// What is pending is subtracted once, when it is taken: the write takes off this use's amount only, and a
// cancellation gives nothing back, since the server's value arrives with SetResourceDurability.

void FightPersistenceDataManager::PreSubDurability(Uid resourceUid, int64_t durability) {
  {
    std::lock_guard lock(m_Mutex);
    m_ScenesResourcePreDurabilityMap[resourceUid] += durability;
  }
  ThreadManager::Instance()->Do(
      this,
      [resourceUid, durability] {
        const Ptr<ResourceManager> inventory = ResourceManager::Instance();
        const Ref<Resource> resource = inventory ? inventory->GetResource(resourceUid) : nullptr;
        if (!resource) return;
        if (const auto shown = ShownDurability(resource))
          resource->SetExtra(kDurability, Int64::New(*shown - durability));
      },
      kDurabilityTag);
}

void FightPersistenceDataManager::CancelPreSubDurability(Uid resourceUid, int64_t durability) {
  std::lock_guard lock(m_Mutex);
  int64_t* pending = m_ScenesResourcePreDurabilityMap.Find(resourceUid);
  if (!pending) return;
  if (durability < *pending) {
    *pending -= durability;
  } else {
    m_ScenesResourcePreDurabilityMap.Remove(resourceUid);
  }
}

void FightPersistenceDataManager::PreSub(Uid resourceUid) {
  int64_t count = 0;
  {
    std::lock_guard lock(m_Mutex);
    count = ++m_ScenesResourcePreSubMap[resourceUid];
  }
  OnPreSubChange(resourceUid, count);
}

void FightPersistenceDataManager::CancelPreSub(Uid resourceUid) {
  int64_t count = 0;
  {
    std::lock_guard lock(m_Mutex);
    int64_t* inFlight = m_ScenesResourcePreSubMap.Find(resourceUid);
    if (!inFlight) return;
    if (*inFlight < 2) {
      m_ScenesResourcePreSubMap.Remove(resourceUid);
    } else {
      count = --*inFlight;
    }
  }
  OnPreSubChange(resourceUid, count);
}

int64_t FightPersistenceDataManager::GetPreSub(Uid resourceUid) const {
  std::lock_guard lock(m_Mutex);
  return m_ScenesResourcePreSubMap.GetOr(resourceUid, 0);
}

DESCRIBE(FightPersistenceDataManager, "Project.Fight");

}  // namespace project
