/*
 * Caches per scene when sprites appear, where they stand and when they can next be interacted
 * with, and applies or sends that state. The SceneInfo entries are read and changed under m_Mutex,
 * with copies taken out before sprites are touched or commands sent. Presence has two paths:
 * ApplySpritePresence sets what holds now, and timers from SetSpriteActive switch on sprites whose
 * birth is still ahead. Positions and interactions go to the server through Cmd, and the answer to
 * an interaction sets the next allowed time.
 */
#include "project/fight/persistence/fight_persistence_data_manager.h"

#include "orvanta/thread/thread_manager.h"
#include "orvanta/time/time.h"
#include "orvanta/timer/timer_manager.h"
#include "orvanta/utility/routine_utility.h"
#include "project/fight/persistence/fight_persistence_steps.h"
#include "project/fight/sprite/sprite_alive.h"
#include "rules/network/commands.h"

namespace project {
namespace {

constexpr char kPositionTag[] = "FightPersistenceDataManager.SetSpritePosition";
constexpr char kPresenceTag[] = "FightPersistenceDataManager.UpdateAllSceneSpritesFromCache";
/// A timer counts its delay in 32 bits, and its largest value means none.
constexpr int64_t kLongestDelay = 0xFFFF'FFFEll;

// Gives 0 when the scene has no loaded marker or the marker has no scene; callers take 0 as a
// reason to stop.
int32_t SceneHandleOf(int64_t sceneTid) {
  const Ptr<SceneTid> marker = LoadedMarker(sceneTid);
  const Ptr<Scene> scene = marker ? marker->GetScene() : nullptr;
  return scene ? scene->Handle() : 0;
}

}  // namespace

// Births are copied first because SetSpriteActive takes the lock again and writes to the same
// SpriteActiveTimeMap, which must not change while it is being iterated.
void FightPersistenceDataManager::UpdateAllSceneSpritesFromCache(int64_t sceneId) {
  std::vector<std::pair<int64_t, int64_t>> births;
  {
    std::lock_guard lock(m_Mutex);
    const SceneInfo* scene = m_ScenesInfoMap.Find(sceneId);
    if (!scene) return;
    for (const auto& [uid, birth] : scene->SpriteActiveTimeMap) births.emplace_back(uid, birth);
  }
  ThreadManager::Instance()->DoInMainThread(this, [this, sceneId] { ApplySpritePresence(sceneId); }, kPresenceTag);
  // Stores the same birth again; the point of the call is the timer it adds for births still
  // ahead.
  for (const auto& [uid, birth] : births) SetSpriteActive(sceneId, uid, birth);
}

// Reads the handle and births afresh, since the scene may have been unloaded or its births changed
// between queueing and running.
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
  // One value of now serves the whole pass. With now at 4000, a birth of 5000 hides the sprite and
  // one of 4000 shows it; a sprite not found in the scene is skipped.
  for (const auto& [uid, birth] : births) {
    if (const Ptr<SpriteAlive> sprite = SpriteAlive::GetSpriteByUid(handle, static_cast<int32_t>(uid)))
      sprite->SetActive(now >= birth);
  }
}

void FightPersistenceDataManager::SetSpriteActive(int64_t sceneTid, int64_t spriteUid, int64_t birthTime) {
  std::lock_guard lock(m_Mutex);
  // Redirected before use, so the cache entry and the timer's capture refer to the same scene.
  sceneTid = Redirect(sceneTid);
  SceneInfo* scene = m_ScenesInfoMap.Find(sceneTid);
  if (!scene) return;
  const int64_t delay = birthTime - Time::NowMillisecond();
  // The upper bound keeps the cast to uint32_t from cutting the delay; it is about 49.7 days in
  // milliseconds. A birth already reached or further off gets no timer but is still recorded
  // below.
  if (delay >= 1 && delay <= kLongestDelay) {
    TimerManager::Add(
        this, static_cast<uint32_t>(delay), 0, 1,
        [sceneTid, spriteUid](uint32_t) {
          // Looked up when the timer fires, not captured, because the scene may have been unloaded
          // or loaded again during the delay.
          const int32_t handle = SceneHandleOf(sceneTid);
          if (handle == 0) return;
          if (const Ptr<SpriteAlive> sprite = SpriteAlive::GetSpriteByUid(handle, static_cast<int32_t>(spriteUid)))
            sprite->SetActive(true);
        },
        kPresenceTag);
  }
  scene->SpriteActiveTimeMap.Set(spriteUid, birthTime);
}

// An unknown scene or a sprite with no recorded birth counts as active; otherwise the sprite is
// active from the birth millisecond on.
bool FightPersistenceDataManager::GetSpriteActive(int64_t sceneTid, int64_t spriteUid) const {
  std::lock_guard lock(m_Mutex);
  const SceneInfo* scene = m_ScenesInfoMap.Find(sceneTid);
  const int64_t* birth = scene ? scene->SpriteActiveTimeMap.Find(spriteUid) : nullptr;
  return !birth || Time::NowMillisecond() >= *birth;
}

// Works on the current island scene. While its id is 0 the call repeats itself one frame later
// with the same arguments, and nothing is cached or sent until an id is set.
void FightPersistenceDataManager::SetSpritePosition(int64_t spriteUid, Vector3f position) {
  int64_t island = 0;
  {
    std::lock_guard lock(m_Mutex);
    island = m_CurrentIslandSceneId;
    // An island with no cached info skips only the caching; the position is still sent.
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

// Empty in two cases: a scene that is not cached, which is logged as an error, and a sprite with
// no stored position, which is not.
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
  if (!marker) throw Error(Format("The scene of the sprite {0} has no scene id", sprite->Owner()->Path()));
  const Vec3 position = sprite->Position();
  InteractSprite(marker->sceneTid, sprite->uidInScene, {position.x, position.y, position.z});
}

// Does nothing while the sprite is not interactable. The next allowed time comes from the server's
// answer, so the cache changes only when that arrives.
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
  // Scenes in this set are tested by the id as given, before any redirect, and ignore the cached
  // times.
  if (m_DungeonSceneSet.Contains(sceneTid)) return true;
  const SceneInfo* scene = m_ScenesInfoMap.Find(Redirect(sceneTid));
  // Unlike GetSpriteActive, an unknown scene gives false here, while a known scene with no time
  // for the sprite gives true. A stored time of 9000 refuses at 8999 and allows at 9000.
  if (!scene) return false;
  const int64_t* time = scene->SpriteInteractTimeMap.Find(spriteUid);
  return !time || Time::NowMillisecond() >= *time;
}

// The time is dropped when the scene is no longer cached, as can happen before the answer arrives.
void FightPersistenceDataManager::SetSpriteInteractTimeCache(int64_t sceneTid, int64_t spriteUid, int64_t time) {
  std::lock_guard lock(m_Mutex);
  if (SceneInfo* scene = m_ScenesInfoMap.Find(Redirect(sceneTid))) scene->SpriteInteractTimeMap.Set(spriteUid, time);
}

}  // namespace project
