/*
 * Keeps the drops lying in the scenes in step between the server, the cache and the objects shown.
 * A cached state is replayed into a loaded scene in two steps, first hiding stale objects, then
 * making or moving the rest; drop and remove pushes change cache and scene directly. Pickups,
 * single or by range, ask whether the resource fits, then ask the server, and take the drop out of
 * the cache only once it agreed. m_Mutex guards the shared maps and is released while drop objects
 * are made or hidden, since that can lead back here.
 */
#include "project/fight/persistence/fight_persistence_data_manager.h"

#include "base/math/numbers.h"
#include "orvanta/resource/resource_manager.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/utility/routine_utility.h"
#include "project/fight/persistence/fight_persistence_steps.h"
#include "project/fight/sprite_kinds/sprite_resource.h"
#include "project/scene/scene_manager.h"
#include "rules/network/commands.h"
#include "rules/structure/resource_utility.h"
#include "rules/table/resource.schema.h"

namespace project {
namespace {

constexpr char kDropTag[] = "FightPersistenceDataManager.UpdateAllDropResourceFromCache";
constexpr char kDoCreateDropTag[] = "FightPersistenceDataManager.DoCreateDrop";
constexpr char kPickupTag[] = "FightPersistenceDataManager.PickupResource";
constexpr char kRangeTag[] = "FightPersistenceDataManager.CollectResourcesRange";
constexpr char kNoSceneError[] = "未能创建{0}：找不到tid为[{1}]的场景";

// All three coordinates must round to the mark; two that do and one that does not still make a
// real position. Rounding first keeps a small error from the narrowing to float from hiding the
// mark.
bool IsNoPosition(const FightPersistenceDataManager::Vector3f& position) {
  const auto none = [](float value) {
    return RoundHalfEven(static_cast<double>(value)) == FightPersistenceDataManager::kNoPosition;
  };
  return none(position.x) && none(position.y) && none(position.z);
}

// Without a position the drop lies at the player's feet: a SpriteBase gives its own Position,
// another component that of its transform. With no player either it is the origin, which is why
// the replay waits for a player when it needs one.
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

void FightPersistenceDataManager::UpdateAllDropResourceFromCache(int64_t sceneId) {
  std::vector<Weak<SceneObject>> stale;
  bool nothingLies = false;
  bool needsPlayer = false;
  {
    std::lock_guard lock(m_Mutex);
    SceneInfo* scene = m_ScenesInfoMap.Find(sceneId);
    if (!scene) return;
    // Taken out of the cache in the same step, so that each stale object is hidden by one replay
    // only.
    stale = std::exchange(scene->SpriteResourcesToDelete, {});
    const SceneInfo* ship = m_ScenesInfoMap.Find(kShip);
    nothingLies = scene->SceneResourceMap.Empty() && (!ship || ship->SceneResourceMap.Empty());
    for (const SceneInfo* each : {static_cast<const SceneInfo*>(scene), ship}) {
      if (!each) continue;
      for (const auto& [uid, info] : each->SceneResourceMap) {
        // As the replay tells one that is shown and stays from one that it makes.
        const bool shown =
            each == scene && info.SpriteResourceSceneObject && (sceneId == kShip || info.SvrSceneId != kShip);
        // A ship drop seen from another scene never counts as shown: DoCreateDrop makes a further
        // object for it there, and without a position that one needs the player.
        needsPlayer |= IsNoPosition(info.Position) && !shown;
      }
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
        // Left since: its drops are shown from the cache when it is entered again.
        const Ptr<SceneTid> marker = LoadedMarker(sceneId);
        if (!marker) {
          Log::Error(kNoSceneError, "SpriteResource", sceneId);
          return;
        }
        // Nothing to show: no need to wait for a player.
        if (nothingLies) return;
        const Ptr<Component> player = ScenePlayer();
        // Only a drop without a position that is still to be made needs the player, at whose feet it lies.
        if (!player && needsPlayer) {
          // The whole method runs again next frame, so the flags are worked out anew from what the
          // cache holds then.
          RoutineUtility::DelayOneFrame(this, [this, sceneId] { UpdateAllDropResourceFromCache(sceneId); }, kDropTag);
          return;
        }
        DoCreateDrop(sceneId, marker, player);
      },
      kDropTag);
}

void FightPersistenceDataManager::DoCreateDrop(int64_t sceneId, Weak<SceneTid> marker, Ptr<Component> player) {
  if (!marker) return;
  // The ship scene waits frame by frame for its display. Marker and player are held weakly
  // meanwhile, so that a scene left during the wait ends the retries at the first check.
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
    // An object already shown is moved, not made again. With scene 7 showing the ship, 7's own
    // drops take this path, while a ship drop gets an object of its own in 7, because the one in
    // its entry may stand in another scene.
    if (const Ptr<SceneObject> shown = info.SpriteResourceSceneObject;
        shown && (sceneId == kShip || info.SvrSceneId != kShip)) {
      // One without a position lies where the player stood when it was made: the mark is no place to move it to.
      if (!IsNoPosition(info.Position)) {
        shown->GetTransform()->SetLocalPosition({info.Position.x, info.Position.y, info.Position.z});
      }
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
        // The lock was open while the object was made, so the entry may have been removed or
        // replaced by now. Comparing the Resource keeps the object from being tied to a different
        // entry with the same uid.
        if (held && Same(held->Resource, info.Resource)) {
          held->SpriteResourceSceneObject = drop;
          break;
        }
      }
    }
    // Ship drops are listed even when a single scene shows them, so that HideLinkedDrops reaches
    // each object made here.
    if (shipDrop) m_LinkedResourceDropObjectListMap[uid].emplace_back(sceneId, drop);
  }
}

void FightPersistenceDataManager::OnSceneTidDestroyed(int64_t sceneTid) {
  std::lock_guard lock(m_Mutex);
  // The drops themselves stay cached; without its object each counts as not shown, and the next
  // replay makes it again.
  if (SceneInfo* scene = m_ScenesInfoMap.Find(sceneTid))
    for (auto& [uid, info] : scene->SceneResourceMap) info.SpriteResourceSceneObject = nullptr;
}

void FightPersistenceDataManager::OnSceneResourceDropPush(const pb::net_scene_resource_change& push) {
  // A ship drop stands in every loaded scene that shows the ship; when none does, the ship's own cache keeps it. A
  // scene that no loaded marker shows takes the drop only into a cache it already has, which its next entry shows as it
  // stands, since a cached scene is not asked for again. A scene never fetched takes nothing: were a cache made for it
  // here, its first entry would take that for its whole state and never ask the server. Such a push is not applied at
  // all: no removal announced before it is used up, and nobody hears of it.
  if (push.scene_id() != kShip && !LoadedMarker(push.scene_id())) {
    Log::Error(kNoSceneError, "SpriteResource", push.scene_id());
    std::lock_guard lock(m_Mutex);
    if (!m_ScenesInfoMap.Contains(push.scene_id())) return;
  }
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
  // A ship shown in scenes 7 and 9 gives two objects for one uid, which the linked list ties
  // together. With a single scene the object in the cache entry is enough.
  const bool linked = dropScenes.size() > 1;
  const bool ignorePickup = push.ignore_pickup();
  const Ptr<Component> player = ScenePlayer();
  int64_t pushedAs = 0;
  {
    std::lock_guard lock(m_Mutex);
    // Counted once for the whole push and starting at 1, so the 0 of a fetched entry never
    // outranks a state's count, and such a drop goes when the server no longer names it.
    pushedAs = ++m_DropPushes;
  }
  for (const pb::scene_resource& lying : push.resources()) {
    const Uid uid = lying.resource().uid();
    {
      std::lock_guard lock(m_Mutex);
      if (m_ResourceDeleteSet.Remove(uid)) continue;  // removed before it arrived
    }
    bool recorded = false;
    for (const int64_t sceneTid : dropScenes) {
      const Ptr<SceneTid> marker = LoadedMarker(sceneTid);
      if (!marker) {
        // With no loaded marker there is nothing to show, and the drop goes into an existing cache
        // only; the index operator further down would otherwise make one that passes for a fetched
        // state.
        std::lock_guard lock(m_Mutex);
        if (!m_ScenesInfoMap.Contains(sceneTid)) continue;
      }
      recorded = true;
      SceneResourceInfo info{.SvrSceneId = push.scene_id(),
                             .Resource = rules::ResourceUtility::NewResource(lying.resource()),
                             .Position = Narrowed(lying.position()),
                             .PushedAs = pushedAs};
      if (marker) {
        info.SpriteResourceSceneObject = SpriteResource::CreateForNonOverlapping(
            marker->GetScene(), info.Resource, DropPosition(info.Position, player),
            [ignorePickup](Ptr<SceneObject> root) {
              const Ptr<SpriteResource> sprite = root->FindInChildren<SpriteResource>(Inactive::Include);
              if (ignorePickup && sprite) sprite->SetIgnoreAutomaticPickTimes(sprite->IgnoreAutomaticPickTimes() + 1);
            },
            Vec2{}, push.scene_id() == kShip);
      }
      std::lock_guard lock(m_Mutex);
      // Has to run before the next line, which moves info away. A scene without a marker lists an
      // empty reference, which Deactivate accepts.
      if (linked) m_LinkedResourceDropObjectListMap[uid].emplace_back(sceneTid, info.SpriteResourceSceneObject);
      m_ScenesInfoMap[sceneTid].SceneResourceMap.Set(uid, std::move(info));
    }
    std::lock_guard lock(m_Mutex);
    if (recorded) m_playerDropResUidList.Add(uid);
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
    // The list is moved out and forgotten under the lock, and its objects are hidden after it. A
    // second call for the same uid returns false, which tells callers to hide their own object
    // instead.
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
      // The mark catches a drop that arrives or is made after its removal: OnSceneResourceDropPush
      // and DoCreateDrop skip a marked uid. Uids from the linked list need none, as their objects
      // have just been hidden.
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
      // The object was there to hide, so the mark has no more work and would wrongly swallow a
      // later drop of the same uid. Without an object the mark stays, for a replay that may
      // already hold a copy of the entry.
      if (drop) m_ResourceDeleteSet.Remove(uid);
    }
    Deactivate(drop);
  }
}

void FightPersistenceDataManager::PickupResource(Ptr<SpriteResource> spriteResource,
                                                 std::function<void(bool)> resCheckCallBack, Action pickUpCallBack) {
  const Ptr<SceneTid> marker = SceneTid::Of(spriteResource->Owner());
  if (!marker)
    throw Error(Format("The scene of the resource sprite {0} has no scene id", spriteResource->Owner()->Path()));
  const int64_t dropScene = marker->sceneTid;
  const Ref<Resource> data = spriteResource->ResourceData();
  const Ptr<ResourceManager> inventory = ResourceManager::Instance();
  // A sprite without resource data is checked as one piece of its resourceTid, and its uid goes to
  // the server as 0.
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
          // Finds the scene the server knows the drop under and the cache that holds it. In scene
          // 7, a ship drop pushed into 7's cache gives the ship as reported and 7 as remembered;
          // one held by the ship's cache gives the ship for both. One found nowhere is reported
          // under 7, and the later removal finds nothing.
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
            // A refused pickup hides this sprite alone; the cached entry stays and pickUpCallBack
            // does not run.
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

// Changes the cache only; the caller hides the object, and has to fetch it first, since the entry
// that names it goes here.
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
  // The value is 0 while the drop is asked about and the count taken once the server agreed;
  // RangeCollectionDone adds it up and removes the uid.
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
  // Raised before the search, since a cached scene without matches finishes inside this call and
  // raises false at once.
  if (pauseAutomationTask) OnAutomationPauseChanged(true);
  if (IsCached(sceneId)) {
    RunRangeCollection(collection);
    return;
  }
  FetchSceneInfo(sceneId, [this, collection] { RunRangeCollection(collection); }, kRangeTag);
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
        // No list means no filter, whereas an empty list lets nothing through. With both lists
        // given, a drop has to pass both.
        if (collection->resTides && std::ranges::find(*collection->resTides, tid) == collection->resTides->end())
          continue;
        if (collection->resTypeTides && !OfTypes(tid, *collection->resTypeTides)) continue;
        const Vector3f d =
            ActualPosition({info.Position.x - collection->centerPoint.x, info.Position.y - collection->centerPoint.y,
                            info.Position.z - collection->centerPoint.z});
        // Offsets of 3 in x and 2 in y become 3 and 4, a distance of 5: inside a radius of 5,
        // though the plain distance is about 3.6. The z offset plays no part.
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
  // All uids are entered before the first check. An answer that came at once would otherwise empty
  // the map and finish the collection while other drops were still to be asked about.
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
                // Read before SetResourcePickup removes the entry, which holds the reference.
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
  // A uid with no entry has been counted already and is passed over, so the collection cannot
  // finish twice on a repeated answer.
  const int64_t* count = collection->pending.Find(uid);
  if (!count) return;
  collection->collected += *count;
  collection->pending.Remove(uid);
  if (!collection->pending.Empty()) return;
  // One drop of 3 taken and one that did not fit give 3, which is Normal. When nothing came in,
  // the container is taken to be full, also when it was the server that refused.
  FinishRangeCollection(collection,
                        collection->collected >= 1 ? RangeCollectResult::Normal : RangeCollectResult::ContainerFulled);
}

void FightPersistenceDataManager::FinishRangeCollection(const std::shared_ptr<RangeCollection>& collection,
                                                        RangeCollectResult result) {
  if (collection->caller) {
    std::lock_guard lock(m_Mutex);
    const auto listed = std::ranges::find(m_RangeCollectionTaskList, collection->caller);
    // A task stopped meanwhile is no longer listed, and its result is dropped; the automation is
    // still released below.
    if (listed != m_RangeCollectionTaskList.end()) {
      m_RangeCollectionTaskResultMap.Set(collection->caller, result);
      m_RangeCollectionTaskList.erase(listed);
    }
  }
  if (collection->pauseAutomationTask) OnAutomationPauseChanged(false);
}

FightPersistenceDataManager::RangeCollectResult FightPersistenceDataManager::GetRangeCollectionResult(
    const AutomationTask* caller) const {
  // Reading leaves the result in place. A collection still running also reads as Normal unless an
  // earlier result is there, so Normal alone does not prove that it has ended.
  std::lock_guard lock(m_Mutex);
  const RangeCollectResult* result = m_RangeCollectionTaskResultMap.Find(caller);
  return result ? *result : RangeCollectResult::Normal;
}

void FightPersistenceDataManager::AutomationTaskManagerOnOnInsectTaskStop(const AutomationTask* task) {
  std::lock_guard lock(m_Mutex);
  // A task is listed once per collection it started; all its listings go, so none of them records
  // a result.
  std::erase(m_RangeCollectionTaskList, task);
  m_RangeCollectionTaskResultMap.Remove(task);
}

bool FightPersistenceDataManager::IsResourceDroppedByPlayer(Uid resUid) const {
  std::lock_guard lock(m_Mutex);
  return m_playerDropResUidList.Contains(resUid);
}

}  // namespace project
