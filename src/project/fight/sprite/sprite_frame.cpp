// The frame passes over the visible sprites, and the re-measure of their bounds.
#include "display/render/components/sprite_renderer.h"
#include "project/fight/sprite/sprite_base.h"
#include "project/fight/sprite/sprite_registry.h"
#include "project/fight/sprite/sprite_scene.h"

namespace project {

namespace {

bool IsZeroSize(const Bounds& bounds) { return bounds.size == Vec3{}; }

bool HasCurrentScene() { return CurrentSpriteScene() != 0; }

}  // namespace

// Grows from the first box rather than from a default one, which would pull the origin in: x
// ranges 2 to 3 and 5 to 6 merge to 2 to 6, not 0 to 6. An empty list gives default bounds.
base::Bounds SpriteBase::BoundsCombine(const std::vector<base::Bounds>& list) {
  if (list.empty()) return {};
  base::Bounds merged = list.front();
  for (size_t index = 1; index < list.size(); ++index) merged.Include(list[index]);
  return merged;
}

void SpriteBase::RunPass(void (ISpriteFrame::*pass)()) {
  if (LayerSortPause || !HasCurrentScene()) return;
  const std::vector<Ptr<SpriteBase>>* list = SpriteRegistry::s_SpritesVisibleMap.Find(CurrentSpriteScene());
  if (!list) return;
  // Sprites that hide themselves leave the list during the walk, so each index is checked against its length anew.
  const int32_t scene = CurrentSpriteScene();
  // Going backwards, a removal at or after the current index leaves the sprites still to come in
  // place.
  for (size_t index = list->size(); index-- > 0;) {
    // Looked up anew because a pass may change the map and leave the old pointer stale.
    list = SpriteRegistry::s_SpritesVisibleMap.Find(scene);
    if (!list) return;
    if (index >= list->size()) continue;
    const Ptr<SpriteBase> sprite = (*list)[index];
    if (auto* alive = dynamic_cast<ISpriteFrame*>(sprite.Get()); alive && sprite) (alive->*pass)();
  }
}

void SpriteBase::ExecuteUpdate() { RunPass(&ISpriteFrame::DoUpdate); }

void SpriteBase::ExecuteFixedUpdate() { RunPass(&ISpriteFrame::DoFixedUpdate); }

// Packs the boxes of the usable renderers to the front of m_Bounds, relative to the scene's
// offset, merges them, and then decides whether the sprite may leave the queue, where index is its
// place.
void SpriteBase::MeasureBounds(int32_t sceneHandle, size_t index) {
  std::vector<Weak<SpriteBase>>& queue = SpriteRegistry::s_CalcBoundsList;
  const bool hadBounds = m_HasBounds;
  const Vec3 offset = SpriteSceneOffset(sceneHandle);
  bool emptyRenderer = false;
  size_t skipped = 0;
  for (size_t each = 0; each < m_Renderers.size(); ++each) {
    const Ptr<Renderer> drawn = m_Renderers[each];
    if (!drawn) {
      ++skipped;
      continue;
    }
    if (const Ptr<SpriteRenderer> plain = As<SpriteRenderer>(drawn); plain && !plain->sprite) {
      ++skipped;
      emptyRenderer = true;
      continue;
    }
    base::Bounds measured = drawn->WorldBounds();
    measured.center = measured.center - offset;
    // Skipped renderers leave no gap: with a missing one between two good ones, the third goes to
    // slot 2 - 1 = 1.
    const size_t at = each - skipped;
    if (at < m_Bounds.size()) {
      m_Bounds[at] = measured;
    } else {
      m_Bounds.push_back(measured);
    }
    // The box is stored already, but counting it as skipped lets the next one overwrite it. A last
    // one is cut off by the resize below, as three renderers less one skipped leave two slots.
    if (IsZeroSize(measured)) {
      ++skipped;
      emptyRenderer = true;
    }
  }
  if (m_Renderers.size() - skipped < m_Bounds.size()) m_Bounds.resize(m_Renderers.size() - skipped);

  MarkViewDirty();
  // The view check below could change the queue, so the slot is compared again right before it is
  // removed.
  const auto stillAt = [&] { return index < queue.size() && queue[index].Get() == this; };
  const auto dequeue = [&] {
    if (stillAt()) SpriteRegistry::Dequeue(index);
  };
  if (!m_Bounds.empty()) {
    m_HasBounds = true;
    // Read before the merge overwrites m_MergedBounds; an animated sprite whose former bounds had
    // no size gets one more measuring.
    const bool waitingForAnimation = m_Animator && IsZeroSize(m_MergedBounds);
    m_MergedBounds = BoundsCombine(m_Bounds);
    if (!hadBounds) DoCheckInView(this);
    if (emptyRenderer || waitingForAnimation) return;
    const bool dynamic = dynamic_cast<ISpriteDynamic*>(this) != nullptr;
    const bool ship = IsShipSpriteScene(SceneHandle());
    const bool animatorSettled = !m_Animator || (m_Animator->Enabled() && m_Animator->IsRunning());
    // What stays queued is a visible sprite, dynamic or in a ship scene, whose animator is
    // disabled or not running.
    if ((!dynamic && !ship) || !m_Visible || animatorSettled) {
      if (!LayerSortDirtyState && !m_SortState && layerSort == SortType::Auto && (!dynamic || (ship && m_Visible)) &&
          SceneHandle() == CurrentSpriteScene())
        LayerSortDirtyState = true;
      dequeue();
    }
    return;
  }
  m_HasBounds = false;
  // A visible sprite without bounds stays queued and keeps its last merged bounds, to be measured
  // again in a later pass.
  if (stillAt() && !m_Visible) {
    m_MergedBounds = {};
    dequeue();
  }
}

void SpriteBase::WatchAnimator() {
  const Ptr<Animator> animator = m_Animator;
  if (!animator) return;
  // Other sprites are not followed once their merged bounds have a size.
  const bool watched =
      IsShipSpriteScene(SceneHandle()) || dynamic_cast<ISpriteDynamic*>(this) || IsZeroSize(m_MergedBounds);
  if (!watched || !animator->Enabled() || !animator->IsRunning()) return;
  const int32_t state = animator->CurrentState(0).nameHash;
  if (state == m_StateName) return;
  if (!m_StateDirty) {
    // The new animation has not been applied yet: measure after one more pass.
    m_StateDirty = true;
    return;
  }
  for (const Ptr<SpriteBase>& each : Owner()->FindAllInChildren<SpriteBase>()) each->CalcBounds();
  m_StateDirty = false;
  m_StateName = state;
}

void SpriteBase::ExecuteLateUpdate() {
  const bool ran = LatePass();
  // Culling goes on while the passes are paused: the camera may still move, and sprites that it comes to must show.
  RunViewCheck();
  if (ran) LayerSort();
}

bool SpriteBase::LatePass() {
  if (LayerSortPause) return false;
  const int32_t scene = CurrentSpriteScene();
  std::vector<Weak<SpriteBase>>& queue = SpriteRegistry::s_CalcBoundsList;
  for (size_t index = queue.size(); index-- > 0;) {
    if (index >= queue.size()) continue;
    const Ptr<SpriteBase> sprite = queue[index].Get();
    // Entries of sprites that are gone or belong to another scene are dropped even when there is
    // no current scene, since that check comes only after this loop.
    if (!sprite || !queue[index] || sprite->SceneHandle() != scene) {
      SpriteRegistry::Dequeue(index);
      continue;
    }
    sprite->MeasureBounds(scene, index);
  }
  if (!HasCurrentScene()) return false;

  const std::vector<Ptr<SpriteBase>>* list = SpriteRegistry::s_SpritesVisibleMap.Find(scene);
  for (size_t index = list ? list->size() : 0; index-- > 0;) {
    list = SpriteRegistry::s_SpritesVisibleMap.Find(scene);
    if (!list) break;
    if (index >= list->size()) continue;
    const Ptr<SpriteBase> sprite = (*list)[index];
    if (!sprite) continue;
    sprite->WatchAnimator();
    if (auto* alive = dynamic_cast<ISpriteFrame*>(sprite.Get())) alive->DoLateUpdate();
  }
  return true;
}

}  // namespace project
