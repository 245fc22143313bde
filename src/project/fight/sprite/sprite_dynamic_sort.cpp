// Moving sprites are placed between full sorts: each moving Auto sprite in view gets orders just under the lowest
// sprite it stands behind, above every sprite it stands in front of. Main thread.
#include "project/fight/sprite/sprite_base.h"
#include "project/fight/sprite/sprite_registry.h"
#include "project/fight/sprite/sprite_scene.h"
#include "project/fight/sprite/sprite_sort.h"

namespace project {

namespace {

/// How far above its layer's start the window of a moving sprite closes: the top of the full sort's range plus one
/// step.
constexpr int32_t kWindow = 64000;

Rect s_LastViewPort;

bool IsMoving(const SpriteBase& sprite) { return dynamic_cast<const ISpriteDynamic*>(&sprite) != nullptr; }

bool IsSortable(const SpriteBase& sprite) {
  return !sprite.Renderers().empty() && sprite.layerSort == SpriteBase::SortType::Auto;
}

Ptr<Renderer> FirstRenderer(const SpriteBase& sprite) {
  for (const Ptr<Renderer> each : sprite.Renderers())
    if (each) return each;
  return nullptr;
}

Ptr<Renderer> LastRenderer(const SpriteBase& sprite) {
  Ptr<Renderer> last;
  for (const Ptr<Renderer> each : sprite.Renderers())
    if (each) last = each;
  return last;
}

/// The non-null renderers get consecutive orders from `start`.
void OrderFrom(const SpriteBase& sprite, int32_t start) {
  for (const Ptr<Renderer> each : sprite.Renderers())
    if (each) each->sortingOrder = start++;
}

int32_t Count(const SpriteBase& sprite) { return static_cast<int32_t>(sprite.Renderers().size()); }

}  // namespace

void SpriteBase::DynamicSort(bool force) {
  const int32_t scene = CurrentSpriteScene();
  // A copy, since what the sort sets may change the list; its storage is kept from frame to frame, so that a frame
  // of walking sprites allocates nothing for it.
  static std::vector<Weak<SpriteBase>> s_Visible;
  const std::vector<Ptr<SpriteBase>>& listed = SpriteRegistry::VisibleSprites(scene);
  s_Visible.assign(listed.begin(), listed.end());
  const std::vector<Weak<SpriteBase>>& visible = s_Visible;
  const Rect view = ViewPort();
  const bool viewMoved = !(view == s_LastViewPort);
  const bool changed = std::ranges::any_of(visible, [&](const Ptr<SpriteBase>& sprite) {
    if (!sprite || !IsMoving(*sprite) || !IsSortable(*sprite)) return false;
    return force || viewMoved || !sprite->m_SortState || sprite->Position() != sprite->m_SortingPosition;
  });
  if (!changed) {
    s_LastViewPort = view;
    return;
  }

  std::vector<Ptr<SpriteBase>> waiting;
  OrderedSet<const SpriteBase*> placed;
  // Each sprite gives way once a pass, so that two that each stand in front of the other cannot loop.
  OrderedSet<const SpriteBase*> requeued;
  for (const Ptr<SpriteBase> sprite : visible)
    if (sprite && IsMoving(*sprite) && IsSortable(*sprite)) waiting.push_back(sprite);

  while (!waiting.empty()) {
    const Ptr<SpriteBase> moving = waiting.back();
    if (!moving) {
      waiting.pop_back();
      continue;
    }
    // The window is the sprite's own layer's: from its start up to just over the top of the full sort's range.
    const int32_t start = moving->SortingOrderStart();
    int32_t maxBelow = start;
    int32_t minAbove = start + kWindow;
    Ptr<SpriteBase> below, above;
    const SortShape shape = moving->ShapeOf();
    for (size_t index = visible.size(); index-- > 0;) {
      const Ptr<SpriteBase>& other = visible[index];
      if (!other || !IsSortable(*other)) continue;
      const Ptr<Renderer> bottom = FirstRenderer(*other);
      const Ptr<Renderer> top = LastRenderer(*other);
      if (!bottom || !top) continue;
      if (top->sortingOrder <= maxBelow && bottom->sortingOrder >= minAbove) continue;
      const int32_t c = SortShape::CompareTransparencySort(shape, other->ShapeOf());
      if (c > 0 && top->sortingOrder > maxBelow) {
        maxBelow = top->sortingOrder;
        below = other;
      } else if (c < 0 && bottom->sortingOrder < minAbove) {
        minAbove = bottom->sortingOrder;
        above = other;
      }
    }
    moving->m_SortState = true;
    moving->m_SortingPosition = moving->FrozenSortingPosition();

    if (minAbove < maxBelow) {
      const bool belowMoving = below && IsMoving(*below);
      if (belowMoving) {
        OrderFrom(*below, minAbove - Count(*moving) - Count(*below));
        if (!placed.Contains(below.Get()) && requeued.Add(below.Get())) {
          // Place the one below first, then this one again.
          moving->m_SortState = false;
          below->m_SortState = false;
          std::erase_if(waiting, [&](const Ptr<SpriteBase>& each) { return Same(each, below); });
          waiting.push_back(below);
          continue;
        }
      }
      if (above && below && !IsMoving(*above)) {
        auto& pairs = SpriteSorting::s_CustomPairs[above->SceneHandle()];
        const Weak<SpriteBase> upper(above.Get());
        const Weak<SpriteBase>* existing = pairs.Find(upper);
        const Ptr<Renderer> belowFirst = FirstRenderer(*below);
        const Ptr<Renderer> existingFirst =
            existing && *existing && !(*existing)->Renderers().empty() ? (*existing)->Renderers().front() : nullptr;
        const bool keep = existingFirst && belowFirst && existingFirst->sortingOrder >= belowFirst->sortingOrder;
        SpriteSorting::s_CustomRequested = true;
        SpriteSorting::s_PairScene = above->SceneHandle();
        if (!keep) pairs.Set(upper, below);
      }
    }
    OrderFrom(*moving, minAbove - Count(*moving));
    placed.Add(moving.Get());
    std::erase_if(waiting, [&](const Ptr<SpriteBase>& each) { return Same(each, moving); });
  }
  s_LastViewPort = view;
}

}  // namespace project
