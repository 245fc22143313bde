// Drawing order: fixed orders by sort type, footprints, the painter's comparison, and the full sort of the Auto
// sprites on the sort thread. The thread sorts value copies taken on the main thread and hands back orders by index;
// it never touches a sprite or a renderer.
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <thread>

#include "base/math/numbers.h"
#include "display/physics/colliders.h"
#include "display/render/components/sprite_renderer.h"
#include "project/fight/sprite/sprite_base.h"
#include "project/fight/sprite/sprite_registry.h"
#include "project/fight/sprite/sprite_scene.h"
#include "project/fight/sprite/sprite_sort.h"
#include "project/tilemap/tilemap_collider_combine.h"
#include "project/utility/line_utility.h"
#include "toolkit/form/scene_loading_for_circular_form.h"

namespace project {

namespace {

// Stands in for a combine's start. With the 63990 that the Auto orders add, the topmost order
// comes to -32768 + 63990 = 31222, the same number SortAll begins with when no sprite has a
// combine.
constexpr int32_t kDefaultOrderStart = -32768;
// The gap between neighbouring Auto renderers. Orders +1 to +9 stay free for the split by texture
// in ApplySortedOrders.
constexpr int32_t kOrderStep = 10;
// Auto orders count down from start + 63990, so steps beyond this limit fall below start + 90,
// next to the Lowest orders, which end just under start + 100.
constexpr int32_t kOrderLimit = 63900;
constexpr float kHuge = 3.4028235e38f;

// -1, 0 or 1. A NaN on either side gives 0, as neither test holds.
int32_t Compare(float a, float b) { return a < b ? -1 : (a > b ? 1 : 0); }

bool Within(float value, float low, float high) { return value >= low && value <= high; }

/// Runs the sort tasks one after another. It waits on its queue, and is joined when the process ends.
class SortThread {
 public:
  ~SortThread() {
    {
      // The flag changes under the lock, or the thread could test it, miss the notify and then
      // sleep for good, and the join would hang. The task being run is finished first; those still
      // queued are dropped.
      std::lock_guard lock(m_Mutex);
      m_Stop = true;
    }
    m_Wake.notify_all();
    if (m_Thread.joinable()) m_Thread.join();
  }

  void Post(std::function<void()> task) {
    {
      std::lock_guard lock(m_Mutex);
      m_Tasks.push_back(std::move(task));
      // The thread starts with the first task. Starting it under the lock keeps two posts from
      // both finding it not joinable; the new thread just waits for the lock in its loop.
      if (!m_Thread.joinable()) m_Thread = std::thread([this] { AsyncLoop(); });
    }
    m_Wake.notify_one();
  }

 private:
  void AsyncLoop() {
    pthread_setname_np(pthread_self(), "SpriteBase");
    // The lowest priority: the sort may take frames, the frames may not wait for it.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock lock(m_Mutex);
        m_Wake.wait(lock, [this] { return m_Stop || !m_Tasks.empty(); });
        // Stop is looked at before the queue, so the exit doesn't wait for tasks that have not
        // begun.
        if (m_Stop) return;
        task = std::move(m_Tasks.front());
        m_Tasks.pop_front();
      }
      // Runs without the lock, so that Post on the main thread never waits for a sort. An
      // exception leaving the task would end the process, which is why Queue catches inside it.
      task();
    }
  }

  // Guards the queue and the stop flag, and the start of the thread in Post.
  std::mutex m_Mutex;
  std::condition_variable m_Wake;
  std::deque<std::function<void()>> m_Tasks;
  bool m_Stop = false;
  std::thread m_Thread;
};

// Built at the first sort, after the static members its tasks write to, and so joined at exit
// before those are destroyed.
SortThread& TheSortThread() {
  static SortThread thread;
  return thread;
}

}  // namespace

// Shapes and comparisons

SpriteBase::SortShape SpriteBase::ShapeOf() const {
  // Reads m_SortingPosition, not the live transform, so the caller has to refresh that first. With
  // a sorting position of (10, 5), a left end of (-1, 0.5) and a right end of (2, 0), the line
  // runs from (9, 5.5) to (12, 5) and minY is 5. Without a footprint the line is level, along the
  // bottom of the merged bounds.
  SortShape shape;
  shape.merged = m_MergedBounds;
  shape.hasFootprint = !(m_SizeRect == Rect{});
  if (shape.hasFootprint) {
    const Vec2 at = m_SortingPosition.XY();
    shape.left = at + m_SizeLeft;
    shape.right = at + m_SizeRight;
    shape.minY = m_SortingPosition.y + std::min(m_SizeLeft.y, m_SizeRight.y);
  } else {
    const Vec3 min = m_MergedBounds.Min();
    const Vec3 max = m_MergedBounds.Max();
    shape.left = {min.x, min.y};
    shape.right = {max.x, min.y};
    shape.minY = min.y;
  }
  return shape;
}

// Compares x and y and ignores z. The tests are strict: bounds from 0 to 2 and from 2 to 4 touch
// but do not overlap.
bool SortShape::Overlapping(const SortShape& a, const SortShape& b) {
  const Vec3 aMin = a.merged.Min(), aMax = a.merged.Max(), bMin = b.merged.Min(), bMax = b.merged.Max();
  return aMin.x < bMax.x && bMin.x < aMax.x && aMin.y < bMax.y && bMin.y < aMax.y;
}

// True when an end of a's line lies strictly inside b's span in x, so the arguments are not
// interchangeable: 4 to 6 against 0 to 10 is true, 0 to 10 against 4 to 6 is false.
bool SortShape::OverlappingSize(const SortShape& a, const SortShape& b) {
  const float low = b.left.x, high = b.right.x;
  return (a.left.x > low && a.left.x < high) || (a.right.x > low && a.right.x < high);
}

// Positive means that a stands in front and is drawn over b, negative that it lies behind, and 0
// that the order does not matter, as for sprites whose bounds do not overlap. Lower on the screen
// is in front. SortAll relies on this sign when it moves a above b.
int32_t SortShape::CompareTransparencySort(const SortShape& a, const SortShape& b) {
  if (!Overlapping(a, b)) return 0;
  const Vec2 la = a.left, ra = a.right, lb = b.left, rb = b.right;
  // Side by side, the two ends that face each other decide. If a begins at (5, 1) and b ends at
  // (4, 3), the result is Compare(3, 1) = 1 and a is in front.
  if (la.x >= rb.x) return Compare(rb.y, la.y);
  if (ra.x <= lb.x) return Compare(lb.y, ra.y);
  const float aLow = std::min(la.y, ra.y), aHigh = std::max(la.y, ra.y);
  const float bLow = std::min(lb.y, rb.y), bHigh = std::max(lb.y, rb.y);
  // One line lies wholly at or above the other, so the heights decide and no crossing has to be
  // computed.
  if (aLow >= bHigh || aHigh <= bLow) return Compare(bLow, aLow);
  // The height of the line at the probe's x, found with a vertical through the probe. On a line
  // from (0, 0) to (4, 2) a probe at x = 2 gives 1. Without a crossing the height of the line's
  // left end is used.
  const auto lineY = [](Vec2 from, Vec2 to, Vec2 probe) {
    const std::optional<Vec2> cross = LineUtility::LineCrossPoint(from, to, probe, probe - Vec2{0, 1});
    return cross ? cross->y : from.y;
  };
  // Chooses the line to measure on, so that the probe, an end of the other line, lies within its
  // span. If this is false, a does not enclose b, and since the spans overlap, an end of a must
  // lie within b. For a from (0, 4) to (10, 0) and b from (4, 1) to (6, 3), the probe is (4, 1)
  // and a's height there is 2.4; Compare(1, 2.4) is -1, so a is drawn under b.
  const bool onA =
      (la.y > lb.y && (Within(lb.x, la.x, ra.x) || Within(rb.x, la.x, ra.x))) || (la.x < lb.x && ra.x > rb.x);
  if (onA) {
    const Vec2 probe = Within(lb.x, la.x, ra.x) ? lb : rb;
    return Compare(probe.y, lineY(la, ra, probe));
  }
  const Vec2 probe = Within(la.x, lb.x, rb.x) ? la : ra;
  return Compare(lineY(lb, rb, probe), probe.y);
}

float SpriteBase::GetMinY(const SpriteBase& sprite) { return sprite.ShapeOf().minY; }

int32_t SpriteBase::CompareTransparencySort(const SpriteBase& a, const SpriteBase& b) {
  return SortShape::CompareTransparencySort(a.ShapeOf(), b.ShapeOf());
}

bool SpriteBase::Overlapping(const SpriteBase& a, const SpriteBase& b) {
  return SortShape::Overlapping(a.ShapeOf(), b.ShapeOf());
}

bool SpriteBase::OverlappingSize(const SpriteBase& a, const SpriteBase& b) {
  return SortShape::OverlappingSize(a.ShapeOf(), b.ShapeOf());
}

// Fixed orders and footprints

int32_t SpriteBase::SortingOrderStart() const {
  const Ptr<TilemapColliderCombine2D> combine = Combine2D();
  return combine ? combine->SortingOrderStart() : kDefaultOrderStart;
}

// A polygon combine is replaced by what its GetRealCombine gives, so layer and order start come
// from there, while m_Combine2D keeps what was set.
Ptr<TilemapColliderCombine2D> SpriteBase::Combine2D() const {
  const Ptr<TilemapColliderCombine2D> combine = m_Combine2D;
  if (const Ptr<TilemapColliderCombineForPolygonCollider2D> polygon =
          As<TilemapColliderCombineForPolygonCollider2D>(combine))
    return polygon->GetRealCombine();
  return combine;
}

// The layer and the order start both come from the combine, so the renderers have to be given
// their orders again.
void SpriteBase::SetCombine2D(Ptr<TilemapColliderCombine2D> combine) {
  m_Combine2D = combine;
  InitializeSortingLayer();
}

// Takes the first combine listed for the sprite's own scene. If there is none yet, a callback left
// with the scene sets it later. Without force, a combine already held is kept.
void SpriteBase::ResetCombine(bool force) {
  if (m_Combine2D && !force) return;
  const Ptr<Scene> scene = GetScene();
  for (const Weak<TilemapColliderCombine2D>& each : TilemapColliderCombine2D::InstanceList()) {
    if (each && Same(each->GetScene(), scene)) return SetCombine2D(each);
  }
  if (scene)
    TilemapColliderCombine2D::AddInitializeCallback(
        scene, Callback<void(Ptr<TilemapColliderCombine2D>)>(
                   this, [this](Ptr<TilemapColliderCombine2D> combine) { SetCombine2D(combine); }));
}

// Gives the renderers the orders that follow from the sort type alone. For Auto these are
// provisional, until a full sort has been applied; the other types keep them.
void SpriteBase::InitializeSortingLayer() {
  if (layerSort == SortType::None || m_Renderers.empty()) return;
  if (const Ptr<TilemapColliderCombine2D> combine = Combine2D())
    for (const Ptr<Renderer> each : m_Renderers)
      if (each) each->sortingLayer = combine->sortingLayer;
  const int32_t start = SortingOrderStart();
  const auto count = static_cast<int32_t>(m_Renderers.size());
  const int32_t top = m_TopSpriteCount;
  // Takes its place from the bottom sprite's last renderer that is not null, so that sprite must
  // have its own orders first. Without a bottom sprite, or with no renderer on it, nothing is
  // changed and OnLayerSort is not called.
  if (layerSort == SortType::OnTop) {
    const Ptr<SpriteBase> bottom = bottomSprite;
    if (!bottom) return;
    Ptr<Renderer> last;
    for (const Ptr<Renderer> each : bottom->m_Renderers)
      if (each) last = each;
    if (!last) return;
    // Above an Auto sprite the steps are of 10, which is the room SortAll reserves by
    // topSpriteCount: over an order of 1000 two renderers get 1010 and 1020.
    const int32_t step = bottom->layerSort == SortType::Auto ? kOrderStep : 1;
    for (int32_t index = 0; index < count; ++index) {
      if (!m_Renderers[index]) continue;
      m_Renderers[index]->sortingLayer = last->sortingLayer;
      m_Renderers[index]->sortingOrder = last->sortingOrder + step * (index + 1);
    }
    return OnLayerSort();
  }
  for (int32_t index = 0; index < count; ++index) {
    const Ptr<Renderer>& each = m_Renderers[index];
    if (!each) continue;
    switch (layerSort) {
      case SortType::Auto:
        // Later renderers lie higher, and the sprites on top keep their steps above them. With
        // three renderers, one top sprite and the default start, the orders are 31192, 31202 and
        // 31212.
        each->sortingOrder = start + 63990 - kOrderStep * (count - 1 - index + top);
        break;
      case SortType::Lowest:
        // These two types go in steps of 1. With two renderers, no top sprites and no
        // sortingOffset, Lowest gives start + 98 and start + 99, Highest start + 63998 and start +
        // 63999.
        each->sortingOrder = start + sortingOffset + index - count - top + 100;
        break;
      case SortType::Highest:
        each->sortingOrder = start + sortingOffset + index - count - top + 64000;
        break;
      default:
        // None and OnTop have returned above, so a value that gets here is not one of the sort
        // types.
        throw Error(Format("There is no sprite sort type {0}", static_cast<int32_t>(layerSort)));
    }
  }
  OnLayerSort();
}

// Computes the footprint relative to the collider's transform; ShapeOf adds the sorting position.
// Without a collider the former footprint stays.
void SpriteBase::ResetSize() {
  const Ptr<Collider> size = m_Size;
  if (!size) return;
  const Vec3 scale = size->GetTransform()->Scale();
  const Vec2 offset = size->Offset();
  const float fx = scale.x > 0 ? 1.f : -1.f;
  const float fy = scale.y > 0 ? 1.f : -1.f;
  const auto map = [&](Vec2 point) {
    // The offset is mirrored together with the point but not scaled: at a scale of -2, an offset
    // of 1 and a point at 3 give -(1 + 6) = -7.
    return Vec2{fx * (offset.x + std::abs(scale.x) * point.x), fy * (offset.y + std::abs(scale.y) * point.y)};
  };
  if (const Ptr<PolygonCollider> polygon = As<PolygonCollider>(size)) {
    Vec2 left{kHuge, kHuge}, right{-kHuge, -kHuge};
    Vec2 low{kHuge, kHuge}, high{-kHuge, -kHuge};
    bool any = false;
    for (const Contour& path : polygon->GetPaths()) {
      for (const Vec2 raw : path) {
        const Vec2 point = map(raw);
        any = true;
        // Among points of about equal x the left end takes the lowest and the right end the
        // highest. A square from (0, 0) to (2, 2) therefore gets the diagonal between those
        // corners as its ground line.
        if (point.x < left.x || (Approximately(point.x, left.x) && point.y < left.y)) left = point;
        if (point.x > right.x || (Approximately(point.x, right.x) && point.y > right.y)) right = point;
        low = {std::min(low.x, point.x), std::min(low.y, point.y)};
        high = {std::max(high.x, point.x), std::max(high.y, point.y)};
      }
    }
    // Without points these still hold the huge start values; the empty rect below keeps ShapeOf
    // from using them.
    m_SizeLeft = left;
    m_SizeRight = right;
    // A polygon without points keeps an empty footprint, which counts as none.
    m_SizeRect = any ? Rect::FromMinMax(low, high) : Rect{};
  } else if (const Ptr<BoxCollider> box = As<BoxCollider>(size)) {
    const float hx = std::abs(scale.x) * box->Size().x / 2;
    const float hy = std::abs(scale.y) * box->Size().y / 2;
    const float x1 = fx * (offset.x - hx), x2 = fx * (offset.x + hx);
    const float y1 = fy * (offset.y - hy), y2 = fy * (offset.y + hy);
    // Mirroring swaps the ends, so they are put in order again: an offset of 1 and a half width of
    // 2, mirrored, give 1 and -3, hence a span from -3 to 1.
    const Vec2 min{std::min(x1, x2), std::min(y1, y2)}, max{std::max(x1, x2), std::max(y1, y2)};
    m_SizeRect = Rect::FromMinMax(min, max);
    m_SizeLeft = {min.x, min.y};
    m_SizeRight = {max.x, min.y};
  } else if (const Ptr<CircleCollider> circle = As<CircleCollider>(size)) {
    const float r = circle->Radius();
    m_SizeRect = {offset.x - r, offset.y - r, 2 * r, 2 * r};
    // The ground line of a circle runs through its centre, not along its bottom as for a box.
    m_SizeLeft = {offset.x - r, offset.y};
    m_SizeRight = {offset.x + r, offset.y};
  }
}

// With a footprint the collider's transform counts, less the scene's offset. LayerSort stores the
// result in m_SortingPosition before it copies the shapes.
Vec3 SpriteBase::FrozenSortingPosition() const {
  const Ptr<Collider> size = m_Size;
  if (size && !(m_SizeRect == Rect{})) return size->GetTransform()->Position() - SpriteSceneOffset(SceneHandle());
  return Position();
}

// The full sort, on values

void SpriteSorting::SortAll(SortJob& job, bool byHeight) {
  std::vector<size_t>& order = job.order;
  if (byHeight) {
    // Highest footprint first; stable, so that equal heights keep the list's order from one sort to the next.
    std::ranges::stable_sort(order,
                             [&](size_t a, size_t b) { return job.items[a].shape.minY > job.items[b].shape.minY; });
  }
  // Takes one entry out and puts it in at another position, shifting those between by one: in A B
  // C D, moving 0 to 2 gives B C A D.
  const auto move = [&](size_t from, size_t to) {
    const size_t item = order[from];
    if (from < to) {
      std::copy(order.begin() + static_cast<std::ptrdiff_t>(from) + 1,
                order.begin() + static_cast<std::ptrdiff_t>(to) + 1, order.begin() + static_cast<std::ptrdiff_t>(from));
    } else {
      std::copy_backward(order.begin() + static_cast<std::ptrdiff_t>(to),
                         order.begin() + static_cast<std::ptrdiff_t>(from),
                         order.begin() + static_cast<std::ptrdiff_t>(from) + 1);
    }
    order[to] = item;
  };
  // Searches from the top. Meeting the upper sprite first means that the pair already holds;
  // otherwise the upper one moves into the lower one's place, which pushes the lower one down: U X
  // L becomes X L U.
  for (const auto& [upper, lower] : job.pairs) {
    std::optional<size_t> lowerAt;
    for (size_t index = order.size(); index-- > 0;) {
      if (!lowerAt) {
        if (order[index] == upper) break;
        if (order[index] == lower) lowerAt = index;
      } else if (order[index] == upper) {
        move(index, *lowerAt);
        break;
      }
    }
  }
  const size_t size = order.size();
  size_t moves = 0;
  // Signed, because with no item or a single one this starts below zero and the loop must not run.
  // For each position the search goes down from the top, so the sprite lands directly above the
  // highest one it has to cover.
  for (int64_t i = static_cast<int64_t>(size) - 2; i >= 0;) {
    int64_t next = i - 1;
    for (int64_t k = static_cast<int64_t>(size) - 1; k > i; --k) {
      const SortShape& a = job.items[order[static_cast<size_t>(i)]].shape;
      const SortShape& b = job.items[order[static_cast<size_t>(k)]].shape;
      if (!SortShape::OverlappingSize(a, b) || SortShape::CompareTransparencySort(a, b) <= 0) continue;
      move(static_cast<size_t>(i), static_cast<size_t>(k));
      ++moves;
      // In a ship scene the walk goes back up to look again at sprites the move has shifted: after
      // a move from 1 to 4 it resumes at 2 instead of 0. The cap on moves guarantees an end when
      // sprites cover each other in a circle.
      if (job.shipScene && moves <= size) next = k - 2;
      break;
    }
    i = next;
  }

  int32_t top = 31222;
  // The lowest sprite with a combine sets the start for the whole sort, so that all orders count
  // down from the same number.
  for (const size_t item : order) {
    if (job.items[item].hasCombine) {
      top = job.items[item].orderStart + 63990;
      break;
    }
  }
  // From the top down, the last renderer of a sprite is the highest, and one step stays free below
  // each sprite that drew anything. From 31222, two renderers get 31222 and 31212. If the next
  // sprite has one top sprite, a further step is reserved and its renderer gets 31182, leaving
  // 31192 for the one on top.
  int32_t offset = 0;
  for (size_t position = order.size(); position-- > 0;) {
    const SortItem& item = job.items[order[position]];
    int32_t step = offset;
    for (size_t renderer = item.present.size(); renderer-- > 0;) {
      if (!item.present[renderer]) continue;
      job.orders.push_back({order[position], renderer, top - step});
      step += kOrderStep;
    }
    offset = step > offset ? step + kOrderStep : step;
    if (position > 0) offset += kOrderStep * job.items[order[position - 1]].topSpriteCount;
  }
  // This only reports; the orders are handed out all the same. The offset includes the free and
  // reserved steps.
  if (byHeight && offset > kOrderLimit)
    Log::Error("相互重叠的精灵{0}拥有的总渲染器数量{1}超过限制{2}！", order.size(), offset / kOrderStep, 6390);
}

SortItem SpriteSorting::ItemOf(const SpriteBase& sprite) {
  SortItem item;
  item.shape = sprite.ShapeOf();
  item.topSpriteCount = sprite.m_TopSpriteCount;
  item.orderStart = sprite.SortingOrderStart();
  item.hasCombine = static_cast<bool>(sprite.Combine2D());
  item.present.reserve(sprite.m_Renderers.size());
  // Nulls keep their place, so that the renderer index in a SortOrder fits m_Renderers.
  for (const Ptr<Renderer> each : sprite.m_Renderers) item.present.push_back(static_cast<bool>(each));
  return item;
}

std::shared_ptr<SortJob> SpriteSorting::JobOf(const std::vector<Weak<SpriteBase>>& sprites, int32_t pairScene,
                                              bool ship) {
  auto job = std::make_shared<SortJob>();
  job->shipScene = ship;
  job->order.resize(sprites.size());
  for (size_t index = 0; index < sprites.size(); ++index) job->order[index] = index;
  OrderedMap<const SpriteBase*, size_t> indexes;
  for (const Weak<SpriteBase>& each : sprites) {
    const Ptr<SpriteBase> sprite = each.Get();
    indexes.Set(sprite.Get(), job->items.size());
    // A destroyed sprite still gets an empty item, since item indexes must match positions in the
    // sprite list when the orders come back.
    job->items.push_back(sprite ? ItemOf(*sprite) : SortItem{});
  }
  if (const auto* pairs = s_CustomPairs.Find(pairScene)) {
    for (const auto& [upper, lower] : *pairs) {
      const size_t* upperAt = indexes.Find(upper.Get());
      const size_t* lowerAt = indexes.Find(lower.Get());
      // Both sprites must be alive and in this sort. Destroyed ones share the null key in the
      // index map, so finding an index is not enough.
      if (upperAt && lowerAt && upper && lower) job->pairs.emplace_back(*upperAt, *lowerAt);
    }
  }
  return job;
}

void SpriteSorting::Queue(std::shared_ptr<SortJob> job, std::vector<Weak<SpriteBase>> sprites, bool byHeight) {
  (byHeight ? s_FullSprites : s_CustomSprites) = std::move(sprites);
  std::atomic<bool>& busy = byHeight ? s_FullBusy : s_CustomBusy;
  // Set before the task is posted, so that LayerSort cannot send a second sort out and replace the
  // sprite list this one needs.
  busy.store(true);
  TheSortThread().Post([job = std::move(job), byHeight, &busy] {
    try {
      byHeight ? AsyncLayerSort(*job) : AsyncLayerCustomSort(*job);
      // The re-sort starts from the order the full sort has just left in the job.
      if (job->thenCustom) {
        // Its orders are the ones that stand, for the same renderers.
        job->orders.clear();
        AsyncLayerCustomSort(*job);
      }
      std::lock_guard lock(s_Mutex);
      (byHeight ? s_FullDone : s_CustomDone) = job;
    } catch (const std::exception& error) {
      Log::Exception(error);
    }
    // Cleared after the job is published, so whoever sees the sort idle also finds its result.
    // Being outside the try, it also runs after a failure, and the cycle goes on without a result.
    busy.store(false);
  });
}

bool SpriteBase::LayerSortBusy() { return SpriteSorting::s_FullBusy.load() || SpriteSorting::s_CustomBusy.load(); }

// The cycle on the main thread, once a frame

void SpriteBase::LayerSort() {
  if (LayerSortPause || SceneLoadingForCircularForm::IsAssetLoading || SpriteRegistry::s_SpritesMap.Empty()) return;
  // While a sort is out the cycle waits, moving sprites included; the one that applies orders ends there.
  if (LayerSortBusy() || ApplySortedOrders()) return;
  const int32_t scene = CurrentSpriteScene();
  const bool ship = IsShipSpriteScene(scene);
  // A failure here is logged and does not keep the full sort below from being sent out.
  const auto dynamicSort = [](bool force) {
    try {
      DynamicSort(force);
    } catch (const std::exception& error) {
      Log::Exception(error);
    }
  };
  if (!ship) dynamicSort(false);

  std::shared_ptr<SortJob> full;
  std::vector<Weak<SpriteBase>> collected;
  if (LayerSortDirtyState) {
    const std::vector<Ptr<SpriteBase>>& candidates =
        ship ? SpriteRegistry::VisibleSprites(scene) : SpriteRegistry::Sprites(scene);
    // Walked from the end, so of two sprites at equal height the later one in the list starts out
    // lower in the drawing order.
    for (size_t index = candidates.size(); index-- > 0;) {
      const Ptr<SpriteBase>& sprite = candidates[index];
      // Dynamic sprites join the full sort in the ship scene, where this function does not call
      // DynamicSort.
      if (!sprite || (!ship && dynamic_cast<ISpriteDynamic*>(sprite.Get()))) continue;
      if (sprite->m_Renderers.empty() || sprite->layerSort != SortType::Auto || !sprite->m_HasBounds || !sprite->Root())
        continue;
      collected.emplace_back(sprite);
    }
    // Cleared once the sprites are collected, so that a change made while the sort is out asks for
    // another one.
    LayerSortDirtyState = false;
    // Must come before JobOf, which copies the shapes from these positions.
    for (const Weak<SpriteBase>& each : collected) each->m_SortingPosition = each->FrozenSortingPosition();
    if (!collected.empty()) full = SpriteSorting::JobOf(collected, SpriteSorting::s_PairScene, ship);
  }
  if (SpriteSorting::s_CustomRequested) {
    SpriteSorting::s_CustomRequested = false;
    // A re-sort wanted together with a full sort rides along in the same job. Alone, it takes up
    // the last applied order; if nothing has been sorted yet, the request lapses.
    if (full) {
      full->thenCustom = true;
    } else if (!SpriteSorting::s_Sorted.empty()) {
      SpriteSorting::Queue(SpriteSorting::JobOf(SpriteSorting::s_Sorted, SpriteSorting::s_PairScene, ship),
                           SpriteSorting::s_Sorted, false);
      return;
    }
  }
  if (full) return SpriteSorting::Queue(std::move(full), std::move(collected), true);
  // A cycle that sends nothing out ends here, and so does the scene whose pairs it would have applied.
  SpriteSorting::s_PairScene = 0;
}

bool SpriteBase::ApplySortedOrders() {
  std::shared_ptr<SortJob> full, custom;
  {
    std::lock_guard lock(SpriteSorting::s_Mutex);
    // Taken out under the lock, so each result is applied once and the long work below runs
    // without holding up the thread.
    full = std::exchange(SpriteSorting::s_FullDone, nullptr);
    custom = std::exchange(SpriteSorting::s_CustomDone, nullptr);
  }
  if (!full && !custom) return false;
  SpriteSorting::s_PairScene = 0;
  const bool ship = IsShipSpriteScene(CurrentSpriteScene());
  // The full result goes first, so that where both are there the custom one has the last word.
  for (const std::shared_ptr<SortJob>& job : {full, custom}) {
    if (!job) continue;
    const std::vector<Weak<SpriteBase>> sprites =
        std::exchange(job == full ? SpriteSorting::s_FullSprites : SpriteSorting::s_CustomSprites, {});
    // Items are matched to sprites by index, so lists of different length cannot be applied.
    if (job->items.size() != sprites.size()) continue;
    // Becomes the starting order of the next re-sort.
    SpriteSorting::s_Sorted.clear();
    for (const size_t item : job->order) SpriteSorting::s_Sorted.push_back(sprites[item]);
    struct Placed {
      Ptr<Renderer> renderer;
      int32_t order;
    };
    std::vector<Placed> placed;
    for (const SortOrder& each : job->orders) {
      const Ptr<SpriteBase> sprite = sprites[each.item].Get();
      // While the sort was out, the sprite may have been destroyed or may have lost renderers.
      if (!sprite || each.renderer >= sprite->m_Renderers.size()) continue;
      const Ptr<Renderer>& drawn = sprite->m_Renderers[each.renderer];
      if (drawn) placed.push_back({drawn, each.order});
      sprite->m_SortState = true;
    }
    if (!ship) {
      // Renderers of one order that draw from different textures get orders of their own, so that each texture is
      // drawn in one go.
      OrderedMap<int32_t, OrderedMap<const Texture*, std::vector<size_t>>> groups;
      for (size_t index = 0; index < placed.size(); ++index) {
        const Ptr<SpriteRenderer> plain = As<SpriteRenderer>(placed[index].renderer);
        if (!plain || !plain->sprite || !plain->sprite->GetTexture()) continue;
        groups[placed[index].order][plain->sprite->GetTexture().Get()].push_back(index);
      }
      for (auto& [order, textures] : groups) {
        if (textures.Size() < 2) continue;
        int32_t k = 0;
        for (auto& [texture, members] : textures) {
          // Three textures at order 500 get 500, 501 and 502. From the tenth on they share +9, as
          // +10 is the next step's order.
          for (const size_t index : members) placed[index].order = order + std::min(k, 9);
          ++k;
        }
      }
    }
    for (const Placed& each : placed)
      if (each.renderer) each.renderer->sortingOrder = each.order;
    // Bottom to top, as the sort left them, whatever order they were collected in.
    for (const size_t item : job->order)
      if (const Ptr<SpriteBase> sprite = sprites[item].Get()) sprite->OnLayerSort();
  }
  if (!ship) {
    try {
      // Forced, because the orders around the dynamic sprites have just changed; LayerSort ends
      // its cycle after this and does not make its own call.
      DynamicSort(true);
    } catch (const std::exception& error) {
      Log::Exception(error);
    }
  }
  return true;
}

}  // namespace project
