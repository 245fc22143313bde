#include "project/fight/persistence/fight_persistence_data_manager.h"

#include "base/math/numbers.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/time/time.h"
#include "orvanta/timer/timer_manager.h"
#include "orvanta/utility/routine_utility.h"
#include "project/base/data_sync_manager.h"
#include "project/fight/fight_updater.h"
#include "project/fight/sprite/sprite_resource.h"
#include "project/logic/properties.schema.h"
#include "project/network/commands.h"
#include "project/network/network_manager.h"
#include "project/scene/scene_manager.h"
#include "project/scene/scene_tid.h"
#include "project/structure/resource_utility.h"
#include "project/table/dungeons.schema.h"
#include "project/table/resource.schema.h"
#include "project/table/scenes.schema.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {
namespace {

constexpr char kFlushTag[] = "FightPersistenceDataManager.FlushSceneInfo";
constexpr char kDurabilityTag[] = "FightPersistenceDataManager.SetResourceDurability";
constexpr char kPositionTag[] = "FightPersistenceDataManager.SetSpritePosition";
constexpr char kPresenceTag[] = "FightPersistenceDataManager.UpdateAllSceneSpritesFromCache";
constexpr char kDropTag[] = "FightPersistenceDataManager.UpdateAllDropResourceFromCache";
constexpr char kDoCreateDropTag[] = "FightPersistenceDataManager.DoCreateDrop";
constexpr char kPickupTag[] = "FightPersistenceDataManager.PickupResource";
constexpr char kRangeTag[] = "FightPersistenceDataManager.CollectResourcesRange";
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

/// The first loaded marker that names the scene.
Ptr<SceneTid> LoadedMarker(int64_t sceneTid) {
  for (const Weak<SceneTid>& marker : SceneTid::Instances())
    if (marker && marker->sceneTid == sceneTid) return marker;
  return nullptr;
}

int32_t SceneHandleOf(int64_t sceneTid) {
  const Ptr<SceneTid> marker = LoadedMarker(sceneTid);
  const Ptr<Scene> scene = marker ? marker->GetScene() : nullptr;
  return scene ? scene->Handle() : 0;
}

bool IsNoPosition(const FightPersistenceDataManager::Vector3f& position) {
  const auto none = [](float value) {
    return RoundHalfEven(static_cast<double>(value)) == FightPersistenceDataManager::kNoPosition;
  };
  return none(position.x) && none(position.y) && none(position.z);
}

Vec3 DropPosition(const FightPersistenceDataManager::Vector3f& position, Ptr<Component> player) {
  if (IsNoPosition(position)) {
    const Ptr<SpriteBase> sprite = As<SpriteBase>(player);
    return sprite ? sprite->Position() : player ? player->GetTransform()->Position() : Vec3{};
  }
  return {position.x, position.y, position.z};
}

Ptr<Component> ScenePlayer() {
  const Ptr<SceneManager> manager = SceneManager::Instance();
  return manager ? manager->GetPlayer() : nullptr;
}

void Deactivate(Ptr<SceneObject> drop) {
  if (!drop) return;
  if (const Ptr<SpriteResource> sprite = drop->FindInChildren<SpriteResource>(Inactive::Include))
    sprite->SetActive(false);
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
    if (LoadedMarker(kShip)) {
      UpdateAllSceneSpritesFromCache(kShip);
      UpdateAllDropResourceFromCache(kShip);
    }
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
    UpdateAllSceneSpritesFromCache(sceneTid);
    UpdateAllDropResourceFromCache(sceneTid);
    return true;
  }
  SendSceneRequest(sceneTid);
  return false;
}

bool FightPersistenceDataManager::SceneInfoAnswered(int64_t sceneTid) const {
  std::lock_guard lock(m_Mutex);
  const int64_t* requested = m_SceneLoadingTimeMap.Find(sceneTid);
  return requested && *requested < 1;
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
    if (fresh.contains(*uid)) continue;
    if (const SceneResourceInfo* gone = scene.SceneResourceMap.Find(*uid); gone && gone->SpriteResourceSceneObject)
      scene.SpriteResourcesToDelete.push_back(gone->SpriteResourceSceneObject);
    scene.SceneResourceMap.Remove(*uid);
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
  ThreadManager::Instance()->DoInMainThread(this, [this, sceneId] { ApplySpritePresence(sceneId); }, kPresenceTag);
  for (const auto& [uid, birth] : births) SetSpriteActive(sceneId, uid, birth);
}

void FightPersistenceDataManager::ApplySpritePresence(int64_t sceneId) {
  const int32_t handle = SceneHandleOf(sceneId);
  if (handle == 0) return;
  std::vector<std::pair<int64_t, int64_t>> births;
  {
    std::lock_guard lock(m_Mutex);
    const SceneInfo* scene = m_ScenesInfoMap.Find(sceneId);
    if (!scene) return;
    for (const auto& [uid, birth] : scene->SpriteActiveTimeMap) births.emplace_back(uid, birth);
  }
  // The sprites' handlers run outside the lock.
  const int64_t now = Time::NowMillisecond();
  for (const auto& [uid, birth] : births) {
    if (const Ptr<SpriteAlive> sprite = SpriteAlive::GetSpriteByUid(handle, static_cast<int32_t>(uid)))
      sprite->SetActive(now >= birth);
  }
}

void FightPersistenceDataManager::UpdateAllDropResourceFromCache(int64_t sceneId) {
  std::vector<Weak<SceneObject>> stale;
  bool nothingLies = false;
  bool needsPlayer = false;
  {
    std::lock_guard lock(m_Mutex);
    SceneInfo* scene = m_ScenesInfoMap.Find(sceneId);
    if (!scene) return;
    stale = std::exchange(scene->SpriteResourcesToDelete, {});
    const SceneInfo* ship = m_ScenesInfoMap.Find(kShip);
    nothingLies = scene->SceneResourceMap.Empty() && (!ship || ship->SceneResourceMap.Empty());
    for (const SceneInfo* each : {static_cast<const SceneInfo*>(scene), ship}) {
      if (!each) continue;
      for (const auto& [uid, info] : each->SceneResourceMap) needsPlayer |= IsNoPosition(info.Position);
    }
  }
  if (!stale.empty()) {
    ThreadManager::Instance()->DoInMainThread(
        this,
        [stale] {
          for (const Weak<SceneObject>& drop : stale) Deactivate(drop);
        },
        kDropTag);
  }
  ThreadManager::Instance()->DoInMainThread(
      this,
      [this, sceneId, nothingLies, needsPlayer] {
        const Ptr<SceneTid> marker = LoadedMarker(sceneId);
        if (!marker) {
          Log::Error("未能创建{0}：找不到tid为[{1}]的场景", "SpriteResource", sceneId);
          return;
        }
        // Nothing to show: no need to wait for a player.
        if (nothingLies) return;
        const Ptr<Component> player = ScenePlayer();
        // Only a drop without a position needs the player, at whose feet it lies.
        if (!player && needsPlayer) {
          RoutineUtility::DelayOneFrame(this, [this, sceneId] { UpdateAllDropResourceFromCache(sceneId); }, kDropTag);
          return;
        }
        DoCreateDrop(sceneId, marker, player);
      },
      kDropTag);
}

void FightPersistenceDataManager::DoCreateDrop(int64_t sceneId, Weak<SceneTid> marker, Ptr<Component> player) {
  if (!marker) return;
  if (sceneId == kShip && !marker->ShipDisplay()) {
    RoutineUtility::DelayOneFrame(
        this, [this, sceneId, marker, player = Weak<Component>(player)] { DoCreateDrop(sceneId, marker, player); },
        kDoCreateDropTag);
    return;
  }
  // A copy: making a drop runs hooks that may come back here.
  std::vector<std::pair<Uid, SceneResourceInfo>> entries;
  {
    std::lock_guard lock(m_Mutex);
    const auto copy = [&](int64_t tid) {
      if (const SceneInfo* scene = m_ScenesInfoMap.Find(tid))
        for (const auto& [uid, info] : scene->SceneResourceMap) entries.emplace_back(uid, info);
    };
    copy(sceneId);
    // The ship shown in this scene brings its drops along.
    if (sceneId != kShip && marker->ShipDisplay()) copy(kShip);
  }
  const Ptr<Scene> scene = marker->GetScene();
  for (const auto& [uid, info] : entries) {
    {
      std::lock_guard lock(m_Mutex);
      if (m_ResourceDeleteSet.Remove(uid)) continue;
    }
    if (const Ptr<SceneObject> shown = info.SpriteResourceSceneObject;
        shown && (sceneId == kShip || info.SvrSceneId != kShip)) {
      shown->GetTransform()->SetLocalPosition({info.Position.x, info.Position.y, info.Position.z});
      continue;
    }
    if (!info.Resource) {
      Log::Error("缓存的资源掉落物信息[{0}]中，资源为空，未能创建资源精灵", uid);
      continue;
    }
    const bool shipDrop = info.SvrSceneId == kShip;
    const Ptr<SceneObject> drop = SpriteResource::CreateForNonOverlapping(
        scene, info.Resource, DropPosition(info.Position, player), {}, Vec2{}, shipDrop);
    std::lock_guard lock(m_Mutex);
    if (!info.SpriteResourceSceneObject) {
      // The entry the copy came from: this scene's own, or the ship's.
      for (const int64_t tid : {sceneId, kShip}) {
        SceneInfo* cached = m_ScenesInfoMap.Find(tid);
        SceneResourceInfo* held = cached ? cached->SceneResourceMap.Find(uid) : nullptr;
        if (held && Same(held->Resource, info.Resource)) {
          held->SpriteResourceSceneObject = drop;
          break;
        }
      }
    }
    if (shipDrop) m_LinkedResourceDropObjectListMap[uid].emplace_back(sceneId, drop);
  }
}

void FightPersistenceDataManager::OnSceneTidDestroyed(int64_t sceneTid) {
  std::lock_guard lock(m_Mutex);
  if (SceneInfo* scene = m_ScenesInfoMap.Find(sceneTid))
    for (auto& [uid, info] : scene->SceneResourceMap) info.SpriteResourceSceneObject = nullptr;
}

// Sprites

void FightPersistenceDataManager::SetSpriteActive(int64_t sceneTid, int64_t spriteUid, int64_t birthTime) {
  std::lock_guard lock(m_Mutex);
  sceneTid = Redirect(sceneTid);
  SceneInfo* scene = m_ScenesInfoMap.Find(sceneTid);
  if (!scene) return;
  const int64_t delay = birthTime - Time::NowMillisecond();
  if (delay >= 1 && delay <= kLongestDelay) {
    TimerManager::Add(
        this, static_cast<uint32_t>(delay), 0, 1,
        [sceneTid, spriteUid](uint32_t) {
          const int32_t handle = SceneHandleOf(sceneTid);
          if (handle == 0) return;
          if (const Ptr<SpriteAlive> sprite = SpriteAlive::GetSpriteByUid(handle, static_cast<int32_t>(spriteUid)))
            sprite->SetActive(true);
        },
        kPresenceTag);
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

void FightPersistenceDataManager::InteractSprite(Ptr<SpriteAlive> sprite) {
  const Ptr<SceneTid> marker = SceneTid::Of(sprite->Owner());
  if (!marker) throw Error(Format("精灵[{0}]所在的场景没有场景编号", sprite->Owner()->Path()));
  const Vec3 position = sprite->Position();
  InteractSprite(marker->sceneTid, sprite->uidInScene, {position.x, position.y, position.z});
}

void FightPersistenceDataManager::InteractSprite(int64_t sceneTid, int64_t spriteUid, Vector3f position) {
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
  const bool linked = dropScenes.size() > 1;
  const bool ignorePickup = push.ignore_pickup();
  const Ptr<Component> player = ScenePlayer();
  for (const pb::scene_resource& lying : push.resources()) {
    const Uid uid = lying.resource().uid();
    {
      std::lock_guard lock(m_Mutex);
      if (m_ResourceDeleteSet.Remove(uid)) continue;  // removed before it arrived
    }
    for (const int64_t sceneTid : dropScenes) {
      SceneResourceInfo info{.SvrSceneId = push.scene_id(),
                             .Resource = ResourceUtility::NewResource(lying.resource()),
                             .Position = Narrowed(lying.position())};
      if (const Ptr<SceneTid> marker = LoadedMarker(sceneTid)) {
        info.SpriteResourceSceneObject = SpriteResource::CreateForNonOverlapping(
            marker->GetScene(), info.Resource, DropPosition(info.Position, player),
            [ignorePickup](Ptr<SceneObject> root) {
              const Ptr<SpriteResource> sprite = root->FindInChildren<SpriteResource>(Inactive::Include);
              if (ignorePickup && sprite) sprite->SetIgnoreAutomaticPickTimes(sprite->IgnoreAutomaticPickTimes() + 1);
            },
            Vec2{}, push.scene_id() == kShip);
      }
      std::lock_guard lock(m_Mutex);
      if (linked) m_LinkedResourceDropObjectListMap[uid].emplace_back(sceneTid, info.SpriteResourceSceneObject);
      m_ScenesInfoMap[sceneTid].SceneResourceMap.Set(uid, std::move(info));
    }
    std::lock_guard lock(m_Mutex);
    m_playerDropResUidList.Add(uid);
  }
  if (!OnSceneResourceDrop.Empty()) {
    OnSceneResourceDrop(push.scene_id(), {push.resources().begin(), push.resources().end()}, push.entity_uid(),
                        push.flow_tid());
  }
}

bool FightPersistenceDataManager::HideLinkedDrops(Uid resourceUid) {
  std::vector<std::pair<int64_t, Weak<SceneObject>>> drops;
  {
    std::lock_guard lock(m_Mutex);
    auto* list = m_LinkedResourceDropObjectListMap.Find(resourceUid);
    if (!list) return false;
    drops = std::move(*list);
    m_LinkedResourceDropObjectListMap.Remove(resourceUid);
  }
  for (const auto& [sceneTid, drop] : drops) Deactivate(drop);
  return true;
}

void FightPersistenceDataManager::OnSceneResourceRemovePush(const pb::net_scene_resource_remove& push) {
  for (const Uid uid : push.resources()) {
    if (!HideLinkedDrops(uid)) {
      std::lock_guard lock(m_Mutex);
      m_ResourceDeleteSet.Add(uid);
    }
    Weak<SceneObject> drop;
    {
      std::lock_guard lock(m_Mutex);
      SceneInfo* scene = m_ScenesInfoMap.Find(push.scene_id());
      SceneResourceInfo* info = scene ? scene->SceneResourceMap.Find(uid) : nullptr;
      if (!info) continue;
      drop = info->SpriteResourceSceneObject;
      scene->SceneResourceMap.Remove(uid);
      if (drop) m_ResourceDeleteSet.Remove(uid);
    }
    Deactivate(drop);
  }
}

void FightPersistenceDataManager::PickupResource(Ptr<SpriteResource> spriteResource,
                                                 std::function<void(bool)> resCheckCallBack, Action pickUpCallBack) {
  const Ptr<SceneTid> marker = SceneTid::Of(spriteResource->Owner());
  if (!marker) throw Error(Format("资源精灵[{0}]所在的场景没有场景编号", spriteResource->Owner()->Path()));
  const int64_t dropScene = marker->sceneTid;
  const Ref<Resource> data = spriteResource->ResourceData();
  const Ptr<ResourceManager> inventory = ResourceManager::Instance();
  ResourceArray adding = data ? ResourceArray{data} : inventory->Create(spriteResource->resourceTid, 1);
  const Weak<SpriteResource> weak(spriteResource);
  inventory->AsyncCheckChange(
      0,
      [this, weak, dropScene, data, resCheckCallBack, pickUpCallBack](bool state) {
        if (resCheckCallBack) resCheckCallBack(state);
        if (!state || !weak) return;
        const Uid uid = data ? data->Uid() : 0;
        int64_t reported = dropScene;
        int64_t remembered = dropScene;
        {
          std::lock_guard lock(m_Mutex);
          for (const int64_t tid : {dropScene, kShip}) {
            const SceneInfo* scene = m_ScenesInfoMap.Find(tid);
            remembered = tid;
            if (const SceneResourceInfo* info = scene ? scene->SceneResourceMap.Find(uid) : nullptr) {
              reported = info->SvrSceneId;
              break;
            }
            if (tid == dropScene && tid == kShip) break;
          }
        }
        const int32_t spriteUid = weak->uidInScene;
        pb::net_scene_pickup request;
        request.set_scene_id(reported);
        request.set_sprite_id(spriteUid);
        request.set_resource_uid(uid);
        // Taken twice, a pickup is refused the second time: the stack lies there no more.
        Cmd::ScenePickup.Repeating(request, [this, weak, uid, reported, remembered, spriteUid,
                                             pickUpCallBack](const pb::net_scene_pickup_back& back) {
          const auto hide = [weak] {
            if (weak) weak->SetActive(false);
          };
          if (!back.state()) {
            ThreadManager::Instance()->DoInMainThread(this, hide, kPickupTag);
            return;
          }
          if (back.time() > 0) SetSpriteActive(reported, spriteUid, back.time());
          ThreadManager::Instance()->DoInMainThread(
              this,
              [this, uid, hide] {
                if (!HideLinkedDrops(uid)) hide();
              },
              kPickupTag);
          {
            std::lock_guard lock(m_Mutex);
            if (SceneInfo* scene = m_ScenesInfoMap.Find(remembered)) scene->SceneResourceMap.Remove(uid);
          }
          if (pickUpCallBack) pickUpCallBack();
        });
      },
      ResourceChangeSet{.addList = std::move(adding)});
}

void FightPersistenceDataManager::SetResourcePickup(int64_t sceneTid, Uid resourceUid) {
  std::lock_guard lock(m_Mutex);
  if (SceneInfo* scene = m_ScenesInfoMap.Find(sceneTid)) scene->SceneResourceMap.Remove(resourceUid);
}

/// One range collection in flight: the drops still being asked about, with what each brought in.
struct FightPersistenceDataManager::RangeCollection {
  int64_t sceneId = 0;
  Tid containerTid = 0;
  Vector3f centerPoint;
  float radius = 0;
  std::optional<std::vector<Tid>> resTides, resTypeTides;
  const AutomationTask* caller = nullptr;
  bool pauseAutomationTask = false;
  OrderedMap<Uid, int64_t> pending;
  int64_t collected = 0;
};

namespace {

bool OfTypes(Tid tid, const std::vector<Tid>& types) {
  const auto row = table::ResourceTable::Get(tid);
  if (!row) return false;
  return std::ranges::any_of(row->type, [&](Tid type) { return std::ranges::find(types, type) != types.end(); });
}

}  // namespace

void FightPersistenceDataManager::CollectResourcesRange(int64_t sceneId, Tid containerTid, Vector3f centerPoint,
                                                        float radius, std::optional<std::vector<Tid>> resTides,
                                                        std::optional<std::vector<Tid>> resTypeTides,
                                                        const AutomationTask* caller, bool pauseAutomationTask) {
  auto collection = std::make_shared<RangeCollection>(RangeCollection{.sceneId = sceneId,
                                                                      .containerTid = containerTid,
                                                                      .centerPoint = centerPoint,
                                                                      .radius = radius,
                                                                      .resTides = std::move(resTides),
                                                                      .resTypeTides = std::move(resTypeTides),
                                                                      .caller = caller,
                                                                      .pauseAutomationTask = pauseAutomationTask});
  if (caller) {
    std::lock_guard lock(m_Mutex);
    m_RangeCollectionTaskList.push_back(caller);
  }
  if (pauseAutomationTask) OnAutomationPauseChanged(true);
  if (IsCached(sceneId)) {
    RunRangeCollection(collection);
    return;
  }
  pb::net_scene_get_info request;
  request.set_scene_id(sceneId);
  Cmd::SceneGetInfo(request, [this, collection](const pb::net_scene_get_info_back& back) {
    ThreadManager::Instance()->Do(
        this,
        [this, collection, back] {
          CacheSceneInfo(collection->sceneId, back);
          RunRangeCollection(collection);
        },
        kRangeTag);
  });
}

void FightPersistenceDataManager::RunRangeCollection(const std::shared_ptr<RangeCollection>& collection) {
  std::vector<std::pair<Uid, Ref<Resource>>> matches;
  bool cached = false;
  {
    std::lock_guard lock(m_Mutex);
    const SceneInfo* scene = m_ScenesInfoMap.Find(collection->sceneId);
    cached = scene != nullptr;
    if (cached) {
      for (const auto& [uid, info] : scene->SceneResourceMap) {
        const Tid tid = info.Resource ? info.Resource->Tid() : 0;
        if (collection->resTides && std::ranges::find(*collection->resTides, tid) == collection->resTides->end())
          continue;
        if (collection->resTypeTides && !OfTypes(tid, *collection->resTypeTides)) continue;
        const Vector3f d =
            ActualPosition({info.Position.x - collection->centerPoint.x, info.Position.y - collection->centerPoint.y,
                            info.Position.z - collection->centerPoint.z});
        if (std::sqrt(d.x * d.x + d.y * d.y) > collection->radius) continue;
        matches.emplace_back(uid, info.Resource);
      }
    }
  }
  if (!cached) {
    // The caller stays listed without a result.
    Log::Error("没有场景信息缓存：{0}", collection->sceneId);
    if (collection->pauseAutomationTask) OnAutomationPauseChanged(false);
    return;
  }
  if (matches.empty()) {
    FinishRangeCollection(collection, RangeCollectResult::NoResource);
    return;
  }
  for (const auto& [uid, resource] : matches) collection->pending.Set(uid, 0);
  for (const auto& [uid, resource] : matches) {
    ResourceArray adding;
    if (resource) adding.push_back(resource);
    ResourceManager::Instance()->AsyncCheckChange(
        collection->containerTid,
        [this, collection, uid = uid, resource = resource](bool fits) {
          if (!fits) {
            RangeCollectionDone(collection, uid);
            return;
          }
          pb::net_scene_pickup request;
          request.set_scene_id(collection->sceneId);
          request.set_resource_uid(uid);
          request.set_container(collection->containerTid);
          Cmd::ScenePickup(request, [this, collection, uid, resource](const pb::net_scene_pickup_back& back) {
            if (back.state()) {
              Weak<SceneObject> drop;
              {
                std::lock_guard lock(m_Mutex);
                const SceneInfo* scene = m_ScenesInfoMap.Find(collection->sceneId);
                const SceneResourceInfo* info = scene ? scene->SceneResourceMap.Find(uid) : nullptr;
                if (info) drop = info->SpriteResourceSceneObject;
              }
              ThreadManager::Instance()->DoInMainThread(
                  this,
                  [this, uid, drop] {
                    if (!HideLinkedDrops(uid)) Deactivate(drop.Get());
                  },
                  kRangeTag);
              SetResourcePickup(collection->sceneId, uid);
              collection->pending.Set(uid, resource ? resource->Count() : 0);
            }
            RangeCollectionDone(collection, uid);
          });
        },
        ResourceChangeSet{.addList = std::move(adding)});
  }
}

void FightPersistenceDataManager::RangeCollectionDone(const std::shared_ptr<RangeCollection>& collection, Uid uid) {
  const int64_t* count = collection->pending.Find(uid);
  if (!count) return;
  collection->collected += *count;
  collection->pending.Remove(uid);
  if (!collection->pending.Empty()) return;
  FinishRangeCollection(collection,
                        collection->collected >= 1 ? RangeCollectResult::Normal : RangeCollectResult::ContainerFulled);
}

void FightPersistenceDataManager::FinishRangeCollection(const std::shared_ptr<RangeCollection>& collection,
                                                        RangeCollectResult result) {
  if (collection->caller) {
    std::lock_guard lock(m_Mutex);
    const auto listed = std::ranges::find(m_RangeCollectionTaskList, collection->caller);
    if (listed != m_RangeCollectionTaskList.end()) {
      m_RangeCollectionTaskResultMap.Set(collection->caller, result);
      m_RangeCollectionTaskList.erase(listed);
    }
  }
  if (collection->pauseAutomationTask) OnAutomationPauseChanged(false);
}

FightPersistenceDataManager::RangeCollectResult FightPersistenceDataManager::GetRangeCollectionResult(
    const AutomationTask* caller) const {
  std::lock_guard lock(m_Mutex);
  const RangeCollectResult* result = m_RangeCollectionTaskResultMap.Find(caller);
  return result ? *result : RangeCollectResult::Normal;
}

void FightPersistenceDataManager::AutomationTaskManagerOnOnInsectTaskStop(const AutomationTask* task) {
  std::lock_guard lock(m_Mutex);
  std::erase(m_RangeCollectionTaskList, task);
  m_RangeCollectionTaskResultMap.Remove(task);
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

// The ship's state first, then the scene's: a scene marker counts as loading until both are there.
ON_LOAD(SceneInfoForSceneMarkers) {
  SceneTid::SceneInfoReady = [](int64_t sceneTid) {
    const auto scenes = FightPersistenceDataManager::Instance();
    return !scenes || (scenes->PreLoadShipSceneInfo() && scenes->FlushSceneInfo(sceneTid));
  };
}

[[maybe_unused]] static const bool s_TakesLoginScene = DataSyncManager::TakeSections(
    DataSyncManager::SectionOwner::Scene, [](const DataSyncManager::LoginSections& login) {
      if (const auto owner = FightPersistenceDataManager::Instance()) owner->Login(login.scene);
    });

}  // namespace project
