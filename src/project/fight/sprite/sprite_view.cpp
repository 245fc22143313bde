// View culling. The bulk check runs on the worker over a table of value copies that the main thread keeps up to date:
// only sprites that were measured, registered, shown or switched since the last check are copied again. One check is in
// flight at a time; while it is, the table is the worker's and the main thread only notes what went stale.
#include "display/render/components/camera.h"
#include "engine/frame/frame.h"
#include "engine/frame/waiting.h"
#include "orvanta/thread/thread_manager.h"
#include "project/fight/sprite/fight_updater.h"
#include "project/fight/sprite/sprite_base.h"
#include "project/fight/sprite/sprite_registry.h"
#include "project/fight/sprite/sprite_scene.h"
#include "project/fight/sprite/sprite_sort.h"
#include "project/scene/scene_manager.h"

namespace project {

/// The view: centre, half width, half height, in scene coordinates.
struct SpriteViewPort {
  Vec2 center;
  Vec2 half;
};

/// What the worker may read of one sprite: copies, so that it touches no sprite.
struct SpriteBase::ViewEntry {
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

/// The registered sprites of one scene, as the worker reads them.
struct ViewTable {
  /// Read by the worker while a check of this scene is in flight; written by the main thread only when none is.
  std::vector<SpriteBase::ViewEntry> entries;
  // Main thread only.
  std::vector<Weak<SpriteBase>> sprites;
  OrderedMap<Weak<SpriteBase>, size_t> slots;
};

// Main thread, but for what the comments say.
OrderedMap<int32_t, ViewTable> s_ViewTables;
/// Sprites whose copy is stale, with the scene whose table holds (or should hold) them, each once, in the order in
/// which they were first marked since the last check; marking one again gives it the latest scene. Its storage is
/// kept from check to check: sprites that walk mark themselves in every frame, and a frame allocates nothing for them.
struct DirtySprites {
  std::vector<std::pair<Weak<SpriteBase>, int32_t>> entries;
  /// Counts the checks, so that a sprite's slot from an earlier one is known to be stale without a reset.
  uint64_t round = 1;

  bool Empty() const { return entries.empty(); }
  void Clear() {
    entries.clear();
    ++round;
  }
};
DirtySprites s_ViewDirty;
/// The hand-off: the number of the check that is out, 0 while none is. The worker only reads the table and the view
/// then.
std::atomic<uint64_t> s_ViewInFlight = 0;
/// Checks started so far. Main thread.
uint64_t s_ViewChecks = 0;
SpriteViewPort s_CheckedViewPort;
SpriteViewPort s_ViewPort;
int64_t s_ViewPortFrameCount = -1;
int32_t s_ViewScene = 0;
/// The worker that has the check in flight. A worker shut down with it drops the completion, and the hand-off with it.
Weak<ThreadManager> s_ViewWorker;

bool RectTest(const std::vector<Bounds>* list, Vec2 range, const SpriteViewPort& view) {
  if (!list) return true;
  const float halfWidth = view.half.x * range.x;
  const float halfHeight = view.half.y * range.y;
  for (size_t index = list->size(); index-- > 0;) {
    const Bounds& each = (*list)[index];
    if (each.size == Vec3{}) return true;
    const Vec3 min = each.Min();
    const Vec3 max = each.Max();
    if (view.center.x + halfWidth < min.x || view.center.x - halfWidth > max.x || view.center.y + halfHeight < min.y ||
        view.center.y - halfHeight > max.y)
      continue;
    return true;
  }
  return false;
}

std::vector<SpriteBase::ViewChange> CheckEntries(const std::vector<SpriteBase::ViewEntry>& entries,
                                                 const SpriteViewPort& view) {
  std::vector<SpriteBase::ViewChange> changes;
  for (size_t index = entries.size(); index-- > 0;) {
    const SpriteBase::ViewEntry& entry = entries[index];
    if (!entry.renderState) continue;
    const bool inView = RectTest(entry.hasBounds ? &entry.bounds : nullptr, entry.range, view);
    if (inView != entry.inView) changes.push_back({index, inView});
  }
  return changes;
}

bool UsableCamera(const Ptr<Camera>& camera) { return camera && camera->IsRunning(); }

/// While another player's ship is shown, the scene of the ship player's sprites, which are culled too, each against
/// the view in its own place; 0 when that is `current` or there is none.
int32_t ShownShipScene(int32_t current) {
  const Ptr<SceneManager> manager = SpriteBase::ShowShipSprite ? SceneManager::Instance() : nullptr;
  const Ptr<Component> shipPlayer = manager ? manager->GetShipPlayer() : nullptr;
  const Ptr<Scene> scene = shipPlayer ? shipPlayer->GetScene() : nullptr;
  return scene && scene->Handle() != current ? scene->Handle() : 0;
}

/// The half width is the half height times the width, then divided by the height: taken the other way it rounds
/// otherwise, and the edge of the view moves by a float step.
SpriteViewPort ViewAround(const Camera& camera, Vec2 center) {
  const float halfHeight = camera.HalfHeight();
  const Vec2 pixels = camera.PixelSize();
  return {center, {halfHeight * pixels.x / pixels.y, halfHeight}};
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
  if (!driver || !SceneManager::Instance() || !sprite) return false;
  const Ptr<Scene> scene = sprite->GetScene();
  if (!scene) return false;
  const int32_t handle = scene->Handle();
  const bool driverScene = static_cast<bool>(driver->GetScene()) && driver->GetScene()->Handle() == handle;
  const bool managerScene = SceneManager::OwnScene() == handle;
  if (handle != CurrentSpriteScene() && !driverScene && !managerScene) return false;
  if (!RefreshViewPort()) return false;
  return RectTest(sprite->m_HasBounds ? &sprite->m_Bounds : nullptr, sprite->range, s_ViewPort);
}

void SpriteBase::DoCheckInView(Ptr<SpriteBase> sprite) {
  sprite->SetInView(CheckInView(sprite));
  sprite->MarkViewDirty();
  if (sprite->InView()) {
    sprite->OnEnterView();
  } else {
    sprite->OnExitView();
  }
}

void SpriteBase::OnEnterView() {
  if (!IsDestroyed() && allowCheckInView) SetVisible(true);
}

void SpriteBase::OnExitView() {
  if (!IsDestroyed() && allowCheckInView) SetVisible(false);
}

void SpriteBase::SetAllowCheckInView(bool allow) {
  allowCheckInView = allow;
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
    sprite->MarkViewDirty();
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
  sprite.Get()->MarkViewDirty(scene);  // it may be on its way out
  if (auto* pairs = SpriteSorting::s_CustomPairs.Find(scene)) {
    pairs->Remove(key);
    if (pairs->Empty()) SpriteSorting::s_CustomPairs.Remove(scene);
  }
}

void SpriteBase::EnterView(Ptr<SpriteBase> sprite) {
  if (!sprite || sprite->InView()) return;
  sprite->SetInView(true);
  sprite->MarkViewDirty();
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
      sprite->MarkViewDirty();
      sprite->OnExitView();
    } catch (const std::exception& error) {
      Log::Exception(error);
    }
  }
}

Rect SpriteBase::ViewPort() { return {s_ViewPort.center.x, s_ViewPort.center.y, s_ViewPort.half.x, s_ViewPort.half.y}; }

bool SpriteBase::ViewCheckPending() { return s_ViewInFlight.load() != 0; }

void SpriteBase::MarkViewDirty() {
  if (m_SceneHandle != 0) MarkViewDirty(m_SceneHandle);
}

void SpriteBase::MarkViewDirty(int32_t scene) {
  if (m_ViewDirtyRound == s_ViewDirty.round) {
    s_ViewDirty.entries[m_ViewDirtySlot].second = scene;
    return;
  }
  m_ViewDirtyRound = s_ViewDirty.round;
  m_ViewDirtySlot = s_ViewDirty.entries.size();
  s_ViewDirty.entries.emplace_back(this, scene);
}

SpriteBase::ViewEntry SpriteBase::ViewCopy() const { return {m_InView, m_RenderState, m_HasBounds, range, m_Bounds}; }

void SpriteBase::SyncViewTables() {
  for (const auto& [key, scene] : s_ViewDirty.entries) {
    const Ptr<SpriteBase> sprite = key.Get();
    const auto* registered = SpriteRegistry::s_SpriteMap.Find(scene);
    const bool listed = sprite && registered && registered->Contains(key);
    ViewTable* table = s_ViewTables.Find(scene);
    const size_t* slot = table ? table->slots.Find(key) : nullptr;
    if (listed) {
      if (!table) table = &s_ViewTables[scene];
      if (const size_t* at = table->slots.Find(key)) {
        table->entries[*at] = sprite->ViewCopy();
      } else {
        table->slots.Set(key, table->entries.size());
        table->entries.push_back(sprite->ViewCopy());
        table->sprites.push_back(key);
      }
      continue;
    }
    if (!slot) continue;
    // Swap the last entry into the freed slot.
    const size_t at = *slot;
    const size_t last = table->entries.size() - 1;
    if (at != last) {
      table->entries[at] = std::move(table->entries[last]);
      table->sprites[at] = table->sprites[last];
      table->slots.Set(table->sprites[at], at);
    }
    table->entries.pop_back();
    table->sprites.pop_back();
    table->slots.Remove(key);
    if (table->entries.empty()) s_ViewTables.Remove(scene);
  }
  s_ViewDirty.Clear();
}

void SpriteBase::ApplyViewChanges(const std::vector<ViewChange>& changes,
                                  const std::vector<Weak<SpriteBase>>& sprites) {
  for (size_t index = changes.size(); index-- > 0;) {
    const ViewChange& change = changes[index];
    if (change.entry >= sprites.size()) continue;
    const Ptr<SpriteBase> sprite = sprites[change.entry].Get();
    if (!sprite) continue;
    sprite->SetInView(change.inView);
    sprite->MarkViewDirty();
    if (change.inView) {
      sprite->OnEnterView();
    } else {
      sprite->OnExitView();
    }
  }
}

void SpriteBase::RunViewCheck() {
  if (SpriteRegistry::s_SpriteMap.Empty() && s_ViewDirty.Empty()) return;
  if (!RefreshViewPort()) return;
  const Ptr<ThreadManager> worker = ThreadManager::Instance();
  if (s_ViewInFlight.load() != 0) {
    if (s_ViewWorker && Same(s_ViewWorker, worker)) return;
    s_ViewInFlight.store(0);
  }
  SyncViewTables();
  // Without a worker nothing would end the hand-off, so no check starts; nor without the scenes' manager, whose scene
  // routes it.
  if (!worker || !SceneManager::Instance()) return;
  s_ViewScene = CurrentSpriteScene();
  const ViewTable* table = s_ViewTables.Find(s_ViewScene);
  const int32_t shipScene = ShownShipScene(s_ViewScene);
  const ViewTable* shipTable = shipScene != 0 ? s_ViewTables.Find(shipScene) : nullptr;
  if (shipTable && shipTable->entries.empty()) shipTable = nullptr;
  if ((!table || table->entries.empty()) && !shipTable) return;
  s_ViewWorker = worker;
  s_CheckedViewPort = s_ViewPort;
  const uint64_t check = ++s_ViewChecks;
  s_ViewInFlight.store(check);
  // Ends the hand-off once the completion has run, or has been dropped unrun, as it is when a handler of the worker's
  // event throws: left set, it would keep every later check from starting. Only this check's, since a dropped
  // completion may be freed, on the worker, once a later check is out.
  const auto ended = [check] {
    uint64_t out = check;
    s_ViewInFlight.compare_exchange_strong(out, 0);
  };
  auto handOff = std::make_shared<ScopeExit<decltype(ended)>>(ended);
  // Routed by the scene that holds the scene manager, which the worker serves first: a busy worker must not leave the
  // sprites of the scene on show waiting behind other work.
  const int32_t routing = SceneManager::OwnScene();
  const std::vector<ViewEntry>* entries = table ? &table->entries : nullptr;
  const std::vector<ViewEntry>* shipEntries = shipTable ? &shipTable->entries : nullptr;
  const Ptr<Camera> camera = Camera::Main();
  const SpriteViewPort shipView =
      shipTable ? ViewAround(*camera, camera->GetTransform()->Position().XY() - SpriteSceneOffset(shipScene).XY())
                : SpriteViewPort{};
  using Changes = std::pair<std::vector<ViewChange>, std::vector<ViewChange>>;
  worker->Do(
      nullptr,
      [entries, shipEntries, view = s_CheckedViewPort, shipView] {
        return Changes{entries ? CheckEntries(*entries, view) : std::vector<ViewChange>{},
                       shipEntries ? CheckEntries(*shipEntries, shipView) : std::vector<ViewChange>{}};
      },
      routing,
      [scene = s_ViewScene, shipScene, handOff = std::move(handOff)](Changes changes) mutable {
        handOff.reset();
        // A scene change while the check was out makes its result stale.
        if (CurrentSpriteScene() != scene) return;
        if (const ViewTable* checked = s_ViewTables.Find(scene)) ApplyViewChanges(changes.first, checked->sprites);
        if (const ViewTable* ship = shipScene != 0 ? s_ViewTables.Find(shipScene) : nullptr)
          ApplyViewChanges(changes.second, ship->sprites);
      },
      "SpriteBase.CheckInView");
}

// A check goes out again once the last one is back, every frame.
ON_LOAD(SpriteViewCheckRecurs) { Waiting::MarkRecurring("SpriteBase.CheckInView"); }

void SpriteBase::ExecuteCheckInView(Vec3 position) {
  const Ptr<Camera> camera = Camera::Main();
  if (!UsableCamera(camera)) return;
  s_ViewPort = ViewAround(*camera, position.XY());
  s_ViewPortFrameCount = Frame::Count();
  // Checked here and now over copies of its own, so that a check in flight keeps its table.
  const auto check = [](int32_t scene, const SpriteViewPort& view) {
    std::vector<ViewEntry> entries;
    std::vector<Weak<SpriteBase>> sprites;
    if (const auto* map = SpriteRegistry::s_SpriteMap.Find(scene)) {
      for (const auto& [key, position] : *map) {
        if (const Ptr<SpriteBase> sprite = key.Get()) {
          entries.push_back(sprite->ViewCopy());
          sprites.push_back(key);
        }
      }
    }
    ApplyViewChanges(CheckEntries(entries, view), sprites);
  };
  const int32_t current = CurrentSpriteScene();
  check(current, s_ViewPort);
  if (const int32_t shipScene = ShownShipScene(current)) {
    check(shipScene, ViewAround(*camera, position.XY() - SpriteSceneOffset(shipScene).XY()));
  }
}

}  // namespace project
