// View culling. The bulk check runs on the worker over value copies taken on the main thread, one check in flight:
// the snapshot is non-empty exactly while a check is out, which is the hand-off between the threads.
#include "engine/frame/frame.h"
#include "engine/render/components/camera.h"
#include "orvanta/thread/thread_manager.h"
#include "project/fight/fight_updater.h"
#include "project/fight/sprite/sprite_base.h"
#include "project/fight/sprite/sprite_registry.h"
#include "project/fight/sprite/sprite_scene.h"
#include "project/fight/sprite/sprite_sort.h"

namespace project {

/// The view: centre, half width, half height, in scene coordinates.
struct SpriteViewPort {
  Vec2 center;
  Vec2 half;
};

/// What the worker may read of one sprite: copies, so that it touches no sprite.
struct SpriteBase::ViewEntry {
  Weak<SpriteBase> sprite;
  bool inView = false;
  bool renderState = true;
  bool hasBounds = false;
  Vec2 range{1, 1};
  std::vector<base::Bounds> bounds;
};

struct SpriteBase::ViewChange {
  size_t entry = 0;
  bool inView = false;
};

namespace {

constexpr float kZeroViewSize = 9.99999944e-11f;

std::mutex s_ViewMutex;
/// The view that the pending snapshot is checked against; written with the snapshot.
SpriteViewPort s_SnapshotViewPort;
/// Main thread.
SpriteViewPort s_ViewPort;
int64_t s_ViewPortFrameCount = -1;
int32_t s_ViewScene = 0;
/// The worker that has the check in flight. A worker shut down with it drops the completion, and the snapshot with it.
Weak<ThreadManager> s_ViewWorker;

std::vector<SpriteBase::ViewEntry>& Snapshot() {
  static std::vector<SpriteBase::ViewEntry> snapshot;
  return snapshot;
}

bool RectTest(const std::vector<Bounds>* list, Vec2 range, const SpriteViewPort& view) {
  if (!list) return true;
  const float halfWidth = view.half.x * range.x;
  const float halfHeight = view.half.y * range.y;
  for (size_t index = list->size(); index-- > 0;) {
    const Bounds& each = (*list)[index];
    if (each.size.LengthSquared() < kZeroViewSize) return true;
    const Vec3 min = each.Min();
    const Vec3 max = each.Max();
    if (view.center.x + halfWidth < min.x || view.center.x - halfWidth > max.x || view.center.y + halfHeight < min.y ||
        view.center.y - halfHeight > max.y)
      continue;
    return true;
  }
  return false;
}

bool UsableCamera(const Ptr<Camera>& camera) { return camera && camera->IsRunning(); }

SpriteViewPort ViewAround(const Camera& camera, Vec2 center) {
  const float halfHeight = camera.orthographicSize;
  return {center, {halfHeight * camera.Aspect(), halfHeight}};
}

}  // namespace

bool SpriteBase::RefreshViewPort() {
  const Ptr<Camera> camera = Camera::Main();
  if (!UsableCamera(camera)) return false;
  if (s_ViewPortFrameCount == Frame::Count()) return true;
  s_ViewPort =
      ViewAround(*camera, camera->GetTransform()->Position().XY() - SpriteSceneOffset(CurrentSpriteScene()).XY());
  s_ViewPortFrameCount = Frame::Count();
  return true;
}

bool SpriteBase::CheckInView(const std::vector<base::Bounds>* bounds, Vec2 range) {
  return RectTest(bounds, range, s_ViewPort);
}

bool SpriteBase::CheckInView(const base::Bounds& bounds) {
  const std::vector<base::Bounds> one{bounds};
  return RectTest(&one, {1, 1}, s_ViewPort);
}

bool SpriteBase::CheckInView(Ptr<SpriteBase> sprite) {
  const Ptr<FightUpdater> driver = FightUpdater::Instance();
  if (!driver || !sprite) return false;
  const Ptr<Scene> scene = sprite->GetScene();
  if (!scene) return false;
  const Ptr<Scene> driverScene = driver->GetScene();
  // TODO(scene): the scene that holds the scene manager counts as well, once the manager is on main.
  if (scene->Handle() != CurrentSpriteScene() && !(driverScene && driverScene->Handle() == scene->Handle()))
    return false;
  if (!RefreshViewPort()) return false;
  return RectTest(sprite->m_HasBounds ? &sprite->m_Bounds : nullptr, sprite->m_Range, s_ViewPort);
}

void SpriteBase::DoCheckInView(Ptr<SpriteBase> sprite) {
  sprite->SetInView(CheckInView(sprite));
  if (sprite->InView()) {
    sprite->OnEnterView();
  } else {
    sprite->OnExitView();
  }
}

void SpriteBase::OnEnterView() {
  if (!IsDestroyed() && m_AllowCheckInView) SetVisible(true);
}

void SpriteBase::OnExitView() {
  if (!IsDestroyed() && m_AllowCheckInView) SetVisible(false);
}

void SpriteBase::SetAllowCheckInView(bool allow) {
  m_AllowCheckInView = allow;
  if (allow) {
    Register(this);
  } else {
    UnRegister(this);
  }
}

void SpriteBase::Register(Ptr<SpriteBase> sprite) {
  if (!sprite) return;
  const int32_t scene = sprite->m_SceneHandle;
  const auto* map = SpriteRegistry::s_SpriteMap.Find(scene);
  if (!sprite->m_Renderers.empty() && !(map && map->Contains(sprite))) {
    DoCheckInView(sprite);
    SpriteRegistry::s_SpriteMap[scene].Set(sprite, sprite->Position());
    return;
  }
  sprite->SetInView(true);
  sprite->OnEnterView();
}

void SpriteBase::UnRegister(Ptr<SpriteBase> sprite) {
  if (!sprite.Get()) return;
  const Weak<SpriteBase> key(sprite.Get());
  const int32_t scene = sprite->m_SceneHandle;
  OrderedMap<Weak<SpriteBase>, Vec3>* map = SpriteRegistry::s_SpriteMap.Find(scene);
  if (!map || !map->Contains(key)) return;
  if (sprite) DoCheckInView(sprite);
  map->Remove(key);
  if (map->Empty()) SpriteRegistry::s_SpriteMap.Remove(scene);
  if (auto* pairs = SpriteSorting::s_CustomPairs.Find(scene)) {
    pairs->Remove(key);
    if (pairs->Empty()) SpriteSorting::s_CustomPairs.Remove(scene);
  }
}

void SpriteBase::EnterView(Ptr<SpriteBase> sprite) {
  if (!sprite || sprite->InView()) return;
  sprite->SetInView(true);
  sprite->OnEnterView();
}

void SpriteBase::AllExitView(int32_t sceneHandle) {
  const auto* map = SpriteRegistry::s_SpriteMap.Find(sceneHandle);
  if (!map) return;
  for (const Weak<SpriteBase>& key : map->Keys()) {
    const Ptr<SpriteBase> sprite = key.Get();
    if (!sprite || !sprite->InView()) continue;
    try {
      sprite->SetInView(false);
      sprite->OnExitView();
    } catch (const std::exception& error) {
      Log::Exception(error);
    }
  }
}

Rect SpriteBase::ViewPort() { return {s_ViewPort.center.x, s_ViewPort.center.y, s_ViewPort.half.x, s_ViewPort.half.y}; }

bool SpriteBase::ViewCheckPending() {
  std::lock_guard lock(s_ViewMutex);
  return !Snapshot().empty();
}

std::vector<SpriteBase::ViewEntry> SpriteBase::TakeSnapshot(int32_t sceneHandle) {
  std::vector<ViewEntry> entries;
  if (const auto* map = SpriteRegistry::s_SpriteMap.Find(sceneHandle)) {
    entries.reserve(map->Size());
    for (const auto& [key, position] : *map) {
      const Ptr<SpriteBase> sprite = key.Get();
      if (!sprite) continue;
      entries.push_back(
          {key, sprite->m_InView, sprite->m_RenderState, sprite->m_HasBounds, sprite->m_Range, sprite->m_Bounds});
    }
  }
  // TODO(scene): with ShowShipSprite set, add the entries of the ship player's scene once the manager names it.
  return entries;
}

std::vector<SpriteBase::ViewChange> SpriteBase::CheckSnapshot() {
  std::vector<ViewChange> changes;
  SpriteViewPort view;
  size_t count = 0;
  {
    std::lock_guard lock(s_ViewMutex);
    count = Snapshot().size();
    view = s_SnapshotViewPort;
  }
  for (size_t index = count; index-- > 0;) {
    bool inView = false;
    bool changed = false;
    {
      // One entry a lock: the main thread only clears the snapshot once the result is applied.
      std::lock_guard lock(s_ViewMutex);
      const std::vector<ViewEntry>& snapshot = Snapshot();
      if (index >= snapshot.size()) continue;
      const ViewEntry& entry = snapshot[index];
      if (!entry.renderState) continue;
      inView = RectTest(entry.hasBounds ? &entry.bounds : nullptr, entry.range, view);
      changed = inView != entry.inView;
    }
    if (changed) changes.push_back({index, inView});
  }
  return changes;
}

void SpriteBase::ApplyViewChanges(const std::vector<ViewChange>& changes, const std::vector<ViewEntry>& taken) {
  for (size_t index = changes.size(); index-- > 0;) {
    const ViewChange& change = changes[index];
    if (change.entry >= taken.size()) continue;
    const Ptr<SpriteBase> sprite = taken[change.entry].sprite.Get();
    if (!sprite) continue;
    sprite->SetInView(change.inView);
    if (change.inView) {
      sprite->OnEnterView();
    } else {
      sprite->OnExitView();
    }
  }
}

void SpriteBase::RunViewCheck() {
  if (SpriteRegistry::s_SpriteMap.Empty()) return;
  if (!RefreshViewPort()) return;
  const Ptr<ThreadManager> worker = ThreadManager::Instance();
  if (ViewCheckPending()) {
    if (s_ViewWorker && Same(s_ViewWorker, worker)) return;
    std::lock_guard lock(s_ViewMutex);
    Snapshot().clear();
  }
  // Without a worker nothing would clear the snapshot, so none is taken.
  if (!worker) return;
  s_ViewWorker = worker;
  s_ViewScene = CurrentSpriteScene();
  std::vector<ViewEntry> entries = TakeSnapshot(s_ViewScene);
  if (entries.empty()) return;
  {
    std::lock_guard lock(s_ViewMutex);
    Snapshot() = std::move(entries);
    s_SnapshotViewPort = s_ViewPort;
  }
  const Ptr<FightUpdater> driver = FightUpdater::Instance();
  const Ptr<Scene> driverScene = driver ? driver->GetScene() : nullptr;
  worker->Do(
      nullptr, [] { return CheckSnapshot(); }, driverScene ? driverScene->Handle() : 0,
      [](std::vector<ViewChange> changes) {
        std::vector<ViewEntry> taken;
        {
          std::lock_guard lock(s_ViewMutex);
          taken.swap(Snapshot());
        }
        // A scene change while the check was out makes its result stale.
        if (CurrentSpriteScene() == s_ViewScene) ApplyViewChanges(changes, taken);
      },
      "SpriteBase.CheckInView");
}

void SpriteBase::ExecuteCheckInView(Vec3 position) {
  const Ptr<Camera> camera = Camera::Main();
  if (!UsableCamera(camera)) return;
  s_ViewPort = ViewAround(*camera, position.XY());
  s_ViewPortFrameCount = Frame::Count();
  // Checked here and now over copies of its own, so that a check in flight keeps its snapshot.
  const std::vector<ViewEntry> entries = TakeSnapshot(CurrentSpriteScene());
  std::vector<ViewChange> changes;
  for (size_t index = entries.size(); index-- > 0;) {
    const ViewEntry& entry = entries[index];
    if (!entry.renderState) continue;
    const bool inView = RectTest(entry.hasBounds ? &entry.bounds : nullptr, entry.range, s_ViewPort);
    if (inView != entry.inView) changes.push_back({index, inView});
  }
  ApplyViewChanges(changes, entries);
}

}  // namespace project
