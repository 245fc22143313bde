// The server's state of the scenes' sprites, cached per scene for the life of the process.
#pragma once

#include <limits>

#include "engine/scene/scene_object.h"
#include "orvanta/base/deferred_call.h"
#include "orvanta/base/singleton.h"
#include "orvanta/resource/resource.h"
#include "project/common.h"
#include "rules/fight/scene_positions.h"
#include "rules/protobuf/login_section.pb.h"
#include "rules/protobuf/net_scene.pb.h"

namespace project {

class AutomationTask;
class SceneTid;
class SpriteAlive;
class SpriteResource;

/// Fetches each scene's state once (a dungeon's at every entry), applies it when the scene is entered, reports the
/// player's interactions and placements, and keeps the durability of the tools.
///
/// Threads: the worker merges fetched states and runs the durability writes; everything else is the main thread's.
/// The caches are guarded by one lock, so any thread may ask.
class FightPersistenceDataManager : public SingletonOf<FightPersistenceDataManager> {
  REFLECTED(FightPersistenceDataManager);

 public:
  /// The ship scene is fetched before any other, and waited for this long before it is asked for again.
  static constexpr int64_t kResendMilliseconds = 5000;

  enum class RangeCollectResult : int32_t { Normal = 0, NoResource = 1, ContainerFulled = 2 };

  struct Vector3f {
    float x = 0, y = 0, z = 0;
    bool operator==(const Vector3f&) const = default;
  };

  struct SceneResourceInfo {
    /// Under which the server keeps it: the ship's for a ship drop shown elsewhere.
    int64_t SvrSceneId = 0;
    Ref<Resource> Resource;
    Vector3f Position;
    /// The drop object shown for it; none until it is shown, and again once its scene is gone.
    Weak<SceneObject> SpriteResourceSceneObject;
    /// For one that a push laid: the pushes counted by then. A state asked for before it was laid knows nothing of
    /// it, and leaves it lying.
    int64_t PushedAs = 0;
  };

  /// One scene's cached state.
  struct SceneInfo {
    OrderedMap<int64_t, Vector3f> SpritePositionMap;
    /// When each knocked-out sprite comes back.
    OrderedMap<int64_t, int64_t> SpriteActiveTimeMap;
    OrderedMap<int64_t, int64_t> SpriteInteractTimeMap;
    OrderedMap<Uid, SceneResourceInfo> SceneResourceMap;
    /// Drop objects whose resources a later fetch no longer had; hidden at the next replay.
    std::vector<Weak<SceneObject>> SpriteResourcesToDelete;
  };

  /// A position whose coordinates all round to this means none (see scene_positions.h).
  static constexpr double kNoPosition = rules::kNoPosition;

  // Scenes

  /// Polled by a scene's marker, once the ship's state is there, until it is true.
  bool FlushSceneInfo(int64_t sceneTid);
  /// Whether the state asked for that scene has come, before the marker's next poll has taken note of it.
  bool SceneInfoAnswered(int64_t sceneTid) const;
  /// Polled by each new marker until the ship scene's state has arrived. Asked again after kResendMilliseconds.
  bool PreLoadShipSceneInfo();
  /// Merges a fetched state into the cache.
  /// `pushesAsked`: the drops pushed when the state was asked for; those pushed since stay, whatever it lacks.
  void CacheSceneInfo(int64_t sceneId, const pb::net_scene_get_info_back& back,
                      int64_t pushesAsked = std::numeric_limits<int64_t>::max());
  bool IsCached(int64_t sceneTid) const;
  /// A copy of a scene's cache; none when it was never fetched.
  std::optional<SceneInfo> GetSceneInfo(int64_t sceneTid) const;
  void UpdateAllSceneSpritesFromCache(int64_t sceneId);
  void UpdateAllDropResourceFromCache(int64_t sceneId);

  void SetSpriteActive(int64_t sceneTid, int64_t spriteUid, int64_t birthTime);
  bool GetSpriteActive(int64_t sceneTid, int64_t spriteUid) const;
  /// Always to the island being played, once one has arrived.
  void SetSpritePosition(int64_t spriteUid, Vector3f position);
  std::optional<Vector3f> GetSpritePosition(int64_t sceneTid, int64_t spriteUid) const;
  /// The sprite of that uid in that scene has been used by the player.
  void InteractSprite(int64_t sceneTid, int64_t spriteUid, Vector3f position);
  /// The same for a sprite of a loaded scene: its scene's marker, its uid and its position. Throws when its scene has
  /// no marker.
  void InteractSprite(Ptr<SpriteAlive> sprite);
  bool IsSpriteInteractable(int64_t sceneTid, int64_t spriteUid) const;
  void SetSpriteInteractTimeCache(int64_t sceneTid, int64_t spriteUid, int64_t time);
  /// The isometric view's y counts twice in distances.
  static Vector3f ActualPosition(Vector3f position) { return {position.x, 2 * position.y, position.z}; }
  int64_t CurrentIslandSceneId() const;

  // Drops

  /// The player picks a drop up: `resCheckCallBack` hears whether it fits, `pickUpCallBack` runs once it is taken.
  void PickupResource(Ptr<SpriteResource> spriteResource, std::function<void(bool)> resCheckCallBack = {},
                      Action pickUpCallBack = {});
  void SetResourcePickup(int64_t sceneTid, Uid resourceUid);
  bool IsResourceDroppedByPlayer(Uid resUid) const;
  /// Collects every drop of the scene within `radius` of `centerPoint` (y counting twice) into the container, those of
  /// the listed resource tids or resource types only when a list is given. `caller`, the automation task waiting for
  /// it, finds the outcome with GetRangeCollectionResult; `pauseAutomationTask` holds the automation back meanwhile.
  void CollectResourcesRange(int64_t sceneId, Tid containerTid, Vector3f centerPoint, float radius,
                             std::optional<std::vector<Tid>> resTides, std::optional<std::vector<Tid>> resTypeTides,
                             const AutomationTask* caller, bool pauseAutomationTask);
  /// Normal when there is none.
  RangeCollectResult GetRangeCollectionResult(const AutomationTask* caller) const;
  /// A stopped task forgets its collection; one still running then finishes without recording. The automation
  /// subscribes it to its tasks' stop.
  void AutomationTaskManagerOnOnInsectTaskStop(const AutomationTask* task);
  /// True when a collection that holds the automation back starts, false when it ends (or fails); the automation
  /// pauses its scheduler meanwhile. On the thread of the collection.
  static inline Event<bool> OnAutomationPauseChanged;
  /// (scene id, the drops, entity uid, flow tid), after a drop push has been recorded.
  static inline Event<int64_t, std::vector<pb::scene_resource>, Uid, Tid> OnSceneResourceDrop;

  // Durability

  /// The login's section, on the worker.
  void Login(const pb::scene_login& scene);
  void SetResourceDurability(const std::map<Uid, int64_t>& durabilityMap, Action callback = {});
  void SetResourceDurability(Uid resourceUid, int64_t durability);
  /// Takes `durability` off the tool at once, until the server answers.
  void PreSubDurability(Uid resourceUid, int64_t durability);
  void CancelPreSubDurability(Uid resourceUid, int64_t durability);
  /// Uses of a resource in flight.
  void PreSub(Uid resourceUid);
  void CancelPreSub(Uid resourceUid);
  int64_t GetPreSub(Uid resourceUid) const;
  int64_t GetPreDurability(Uid resourceUid) const;
  /// (resource uid, count in flight); 0 when none is left.
  Event<Uid, int64_t> OnPreSubChange;
  static inline Event<Uid> OnDurabilityZero;

 protected:
  void Initialize() override;
  void Shutdown() override;

 private:
  /// The ship's tid while the player is ashore and the ship stands in for the island.
  int64_t Redirect(int64_t sceneTid) const;
  void OnSceneResourceDropPush(const pb::net_scene_resource_change& push);
  void OnSceneResourceRemovePush(const pb::net_scene_resource_remove& push);
  void OnResourceAdd(Tid containerTid, Ptr<Resource> resource);
  /// Queues a write of the tool's shown durability, `base(uid)` less what is pending when it runs.
  void QueueDurabilityWrite(Uid resourceUid, std::function<std::optional<int64_t>(Ptr<Resource>)> base);
  bool IsDungeonScene(int64_t sceneTid);
  /// A first fetch answers the scene's marker and makes it the island being played; a refresh only shows what
  /// changed, and only in a scene still loaded.
  enum class Fetch { First, Refresh };
  void SendSceneRequest(int64_t sceneTid, Fetch fetch);
  /// Where an answer is merged: on the worker, or on the main thread as the reply comes in (the ship's, which every
  /// marker waits for first).
  enum class Merging { OnWorker, AsItComes };
  /// Asks for a scene's state; merges the answer into the cache, then runs `then`. A refused request caches nothing
  /// and runs nothing: its caller asks again.
  void FetchSceneInfo(int64_t sceneTid, std::function<void()> then, ProfilerTag tag,
                      Merging merging = Merging::OnWorker);
  /// Shows a fetched scene's state and marks the scene answered, or not when it was left meanwhile; main thread.
  void AfterSceneFetched(int64_t sceneTid, Fetch fetch);
  /// Shows a scene's cached sprites and drops in its loaded scene.
  void ShowFromCache(int64_t sceneTid);
  /// After a login in place, fetches again each cached scene that is loaded, the ship first and the island being played
  /// last, and shows what the server changed meanwhile; main thread.
  void RefreshLoadedScenes();
  void OnSceneTidDestroyed(int64_t sceneTid);
  /// The presence pass of a scene's sprites; main thread.
  void ApplySpritePresence(int64_t sceneId);
  /// Shows the cached drops of a scene in its loaded scene; main thread.
  void DoCreateDrop(int64_t sceneId, Weak<SceneTid> marker, Ptr<Component> player);
  /// Hides every drop object of a resource shown in several scenes, and forgets them; true when it had some.
  bool HideLinkedDrops(Uid resourceUid);
  struct RangeCollection;
  void RunRangeCollection(const std::shared_ptr<RangeCollection>& collection);
  void RangeCollectionDone(const std::shared_ptr<RangeCollection>& collection, Uid uid);
  void FinishRangeCollection(const std::shared_ptr<RangeCollection>& collection, RangeCollectResult result);

  mutable std::mutex m_Mutex;
  OrderedMap<int64_t, SceneInfo> m_ScenesInfoMap;
  OrderedMap<int64_t, int64_t> m_SceneLoadingTimeMap;
  /// The drop objects of one resource shown in several scenes, with their scenes.
  OrderedMap<Uid, std::vector<std::pair<int64_t, Weak<SceneObject>>>> m_LinkedResourceDropObjectListMap;
  OrderedSet<Uid> m_playerDropResUidList;
  OrderedMap<Uid, int64_t> m_ScenesResourceDurabilityMap;
  OrderedMap<Uid, int64_t> m_ScenesResourcePreDurabilityMap;
  OrderedMap<Uid, int64_t> m_ScenesResourcePreSubMap;
  OrderedSet<int64_t> m_DungeonSceneSet;
  OrderedSet<Uid> m_ResourceDeleteSet;
  /// The drops pushed so far, the order in which they came against the states asked for.
  int64_t m_DropPushes = 0;
  /// The automation tasks waiting for a range collection, and the outcome of each finished one. Tasks are known by
  /// identity only.
  std::vector<const AutomationTask*> m_RangeCollectionTaskList;
  OrderedMap<const AutomationTask*, RangeCollectResult> m_RangeCollectionTaskResultMap;
  int64_t m_CurrentIslandSceneId = 0;
  bool m_ShipSceneInfoLoadDone = false;
  bool m_ShipSceneInfoPreLoadStarted = false;
  /// When the ship's state was last asked for.
  int64_t m_ShipRequestTime = 0;
  Callback<void(Tid, Ptr<Resource>)> m_ResourceAdded;
  Callback<void(int64_t)> m_SceneTidDestroyed;
};

}  // namespace project
