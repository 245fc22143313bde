/*
 * Rations the loads of scene objects. An enabled loader enters s_WaitLoadSet, where it stays until
 * its load is over, and s_LoadByInViewMap, where its position stays until its turn. A routine
 * shared by all loaders sends those positions to a worker to be ranked, and the nearest then get
 * OnEnterView. There a subclass calls BeginLoad, which takes the loader off the map and raises
 * s_LoadingCount, and later EndLoad, which lowers it again. DoCheckInView starts loaders without
 * regard to that count.
 */
#include "toolkit/asset/asset_load_by_in_view.h"

#include "display/render/components/camera.h"
#include "display/render/components/sprite_renderer.h"
#include "display/render/screen.h"
#include "forms/asset/sprite_loading.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/drawer/attributes.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/utility/routine_utility.h"
#include "toolkit/form/scene_loading_for_circular_form.h"

namespace toolkit {
namespace {

/// The indices of up to `count` of the positions, nearest first; of equals, the earlier first.
std::vector<size_t> NearestPositions(std::span<const Vec2> positions, Vec2 center, size_t count) {
  std::vector<std::pair<float, size_t>> ranked;
  // Equal distances are ordered by index: distances 5, 2, 5 with a count of 2 give {1, 0}. A NaN
  // would break the ordering that the sort relies on.
  for (size_t i = 0; i < positions.size(); ++i) ranked.emplace_back(FiniteOrZero(Distance(positions[i], center)), i);
  count = std::min(count, ranked.size());
  std::ranges::partial_sort(ranked, ranked.begin() + count);
  std::vector<size_t> nearest;
  for (size_t i = 0; i < count; ++i) nearest.push_back(ranked[i].second);
  return nearest;
}

}  // namespace

DESCRIBE(AssetLoadByInView, "Core.Asset")
    .Implements<IAssetLoading>()
    .Field(FIELD(loadOnLoadSceneCompleted))
    .Field(FIELD(bounds))
    .Field(FIELD(range));

void AssetLoadByInView::OnEnabled() {
  if (m_IsLoaded) return;
  // Must come before Register, which may run OnEnterView at once: with nothing to load, BeginLoad
  // takes the loader out of this set again, and a later Add would leave it there.
  s_WaitLoadSet.Add(this);
  Register(this);
}

void AssetLoadByInView::OnDisabled() {
  // A load under way goes on, and EndLoad takes the loader out of the set.
  if (m_IsLoaded) return;
  s_WaitLoadSet.Remove(this);
  UnRegister(this);
}

void AssetLoadByInView::Register(Ptr<AssetLoadByInView> loader) {
  // Does not enter the map, so it takes no turn and may go beyond kMaxLoadingCount.
  if (loader->loadOnLoadSceneCompleted) return loader->OnEnterView();
  s_LoadByInViewMap.TryAdd(loader, loader->GetTransform()->Position().XY());
  if (!s_Coroutine.IsRunning()) s_Coroutine = RoutineUtility::StartRoutine(nullptr, GiveTurns());
}

void AssetLoadByInView::UnRegister(Ptr<AssetLoadByInView> loader) {
  s_LoadByInViewMap.Remove(loader);
  if (s_LoadByInViewMap.Empty()) s_Coroutine.Stop();
}

void AssetLoadByInView::ResetPosition() {
  // Does nothing once the loader has left the map. A search under way has its own copy of the
  // positions, so the change counts from the next one.
  if (Vec2* position = s_LoadByInViewMap.Find(this)) *position = GetTransform()->Position().XY();
}

Routine AssetLoadByInView::GiveTurns() {
  for (;;) {
    // Also before the first search, so that all loaders of a new scene take part in it.
    co_await Wait::NextFrame();
    // A list that is not empty means a search is still out, so there is one at a time.
    if (s_LoadingCount >= kMaxLoadingCount || !s_CheckViewSpriteList.empty()) continue;
    if (SceneLoadingForCircularForm::IsAssetLoading || !Camera::Main()) continue;
    PostSearch(Camera::Main()->GetTransform()->Position().XY());
  }
}

void AssetLoadByInView::PostSearch(Vec2 center) {
  // Keys and positions are taken together, so an index from the search fits both. The worker gets
  // copies, as the map may change meanwhile.
  s_CheckViewSpriteList = s_LoadByInViewMap.Keys();
  const auto search = [positions = s_LoadByInViewMap.Values(), center] {
    return NearestPositions(positions, center, kMaxLoadingCount);
  };
  const auto start = [](std::vector<size_t> nearest) {
    // Emptying the list lets GiveTurns post the next search.
    const std::vector<Weak<AssetLoadByInView>> loaders = std::exchange(s_CheckViewSpriteList, {});
    // Counts afresh, as forced loads may have begun since the search was posted. With 7 loading
    // and 10 found, ranks 2, 1 and 0 start; with 12 loading the signed result is -2 and none do.
    for (int64_t rank = std::min<int64_t>(std::ssize(nearest), kMaxLoadingCount - s_LoadingCount); rank-- > 0;) {
      const Weak<AssetLoadByInView>& loader = loaders[nearest[rank]];
      if (!loader) continue;
      loader->m_InView = true;
      loader->OnEnterView();
    }
  };
  ThreadManager::Instance()->DoIdle(nullptr, search, start, "AssetLoadByInView.CheckInView");
}

bool AssetLoadByInView::CheckInView(Ptr<const AssetLoadByInView> loader, float viewPortScale) {
  const Ptr<Camera> camera = Camera::Main();
  if (!camera) return false;
  // At 1920x1080, a half height of 5 and a scale of 1, this is about (8.89, 5).
  const Vec2 halfView = Screen::Size() / Screen::Size().y * (camera->HalfHeight() * viewPortScale);
  // Two boxes overlap when their middles are no further apart than the sum of their half sizes.
  // With the range at 1, bounds of size 2 add 1 to each half of the view.
  const Vec2 reach = halfView * loader->range + loader->bounds.Size() / 2;
  const Vec2 middle = (loader->GetTransform()->Position() + loader->GetOffset()).XY() + loader->bounds.Min();
  const Vec2 apart = middle - camera->GetTransform()->Position().XY();
  return std::abs(apart.x) <= reach.x && std::abs(apart.y) <= reach.y;
}

void AssetLoadByInView::DoCheckInView(std::span<const Ptr<AssetLoadByInView>> loaders, float viewPortScale) {
  for (const Ptr<AssetLoadByInView> loader : loaders) {
    loader->m_InView = CheckInView(loader, viewPortScale);
    if (loader->m_InView) loader->OnEnterView();
  }
}

bool AssetLoadByInView::BeginLoad(bool hasSomethingToLoad) {
  UnRegister(this);
  // A repeated turn ends here.
  if (m_IsLoaded) return false;
  if (!hasSomethingToLoad) {
    // No EndLoad will follow, so the loader must leave the set here. m_IsLoaded stays false, and
    // enabling it again queues it anew.
    s_WaitLoadSet.Remove(this);
    return false;
  }
  // Set at the start, so a load that fails is not tried again.
  m_IsLoaded = m_IsLoading = true;
  ++s_LoadingCount;
  return true;
}

void AssetLoadByInView::EndLoad() {
  m_IsLoading = false;
  --s_LoadingCount;
  s_WaitLoadSet.Remove(this);
}

/// Gives a renderer its sprite.
class AssetLoadSpriteForSpriteRendererByInView : public AssetLoadByInView {
  REFLECTED(AssetLoadSpriteForSpriteRendererByInView);

  Weak<SpriteRenderer> spriteRenderer;
  std::string sprite;

  void OnEnterView() override {
    if (!BeginLoad(spriteRenderer && !sprite.empty())) return;
    LoadSpriteAsync(sprite, [self = Ref<Self>(this)](Ref<Sprite> loaded) {
      // Stands before the checks so that each way out reaches EndLoad, even when the loader is
      // destroyed. Listeners of LoadedEvent still see IsLoading as true.
      const ScopeExit end([&] { self->EndLoad(); });
      if (!self || !self->spriteRenderer) return;
      self->spriteRenderer->sprite = loaded;
      self->DoLoadedEvent();
    });
  }
};

DESCRIBE(AssetLoadSpriteForSpriteRendererByInView, "Core.Asset")
    .Field(FIELD(spriteRenderer))
    .Field(FIELD(sprite), AssetNameOf<Sprite>());

DESCRIBE(AssetLoadForbidByInView, "Core.Asset");

// Notes that authors leave on objects; nothing reads them at run time.

class AssetLoadOnLoadSceneCompletedByInView : public Component {
  REFLECTED(AssetLoadOnLoadSceneCompletedByInView);
};

DESCRIBE(AssetLoadOnLoadSceneCompletedByInView, "Core.Asset");

class AssetLoadOverrideByInView : public Component {
  REFLECTED(AssetLoadOverrideByInView);

  Weak<SceneObject> overrideObject;
};

DESCRIBE(AssetLoadOverrideByInView, "Core.Asset").Field(FIELD(overrideObject));

}  // namespace toolkit
