// How far a sprite is from this object, and from the shore of its ground.
#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/system/fresh_start.h"
#include "base/system/this_thread.h"
#include "binding/base/data_provider_of.h"
#include "engine/frame/frame.h"
#include "engine/scene/transform.h"
#include "orvanta/utility/routine_utility.h"
#include "project/bound/sprites/sea_distance.h"
#include "project/bound/sprites/sprite_by_uid_providers.h"
#include "project/tilemap/tilemap_collider_combine.h"
#include "project/utility/line_utility.h"

namespace project {

namespace {

/// Positions closer than about 1e-5 count as the same.
bool Unchanged(Vec3 a, Vec3 b) { return a == b; }

bool SameOutlines(const std::vector<std::vector<Vec2>>& a, const std::vector<std::vector<Vec2>>& b) {
  // Exact: the vectors' own comparison has a tolerance.
  return std::ranges::equal(a, b, [](const std::vector<Vec2>& p, const std::vector<Vec2>& q) {
    return std::ranges::equal(p, q, [](Vec2 u, Vec2 v) { return u.x == v.x && u.y == v.y; });
  });
}

/// The last copy made of each ground's outer outlines. A copy is checked against its ground at most once a frame, so
/// that many sprites on one ground share it.
struct OutlineCopy {
  std::vector<std::vector<Vec2>> source;
  std::shared_ptr<const SeaOutlines> outer;
  int64_t checkedInFrame = -1;
};
OrderedMap<Weak<TilemapColliderCombineForPolygonCollider2D>, OutlineCopy> s_OutlineCopies;

}  // namespace

ON_FRESH_START(SeaOutlineCopies) { s_OutlineCopies.Clear(); }

std::shared_ptr<const SeaOutlines> SeaOutlines::Of(Ptr<TilemapColliderCombine2D> combine) {
  const Ptr<TilemapColliderCombineForPolygonCollider2D> ground =
      As<TilemapColliderCombineForPolygonCollider2D>(combine);
  if (!ground || !ground->TriggerPolygons()) return nullptr;
  OutlineCopy* copy = s_OutlineCopies.Find(ground);
  if (!copy) {
    for (const auto& key : s_OutlineCopies.Keys())
      if (!key) s_OutlineCopies.Remove(key);
    copy = &s_OutlineCopies[ground];
  }
  if (copy->checkedInFrame == Frame::Count()) return copy->outer;
  copy->checkedInFrame = Frame::Count();
  const std::vector<std::vector<Vec2>>& polygons = *ground->TriggerPolygons();
  if (copy->outer && SameOutlines(copy->source, polygons)) return copy->outer;
  auto outer = std::make_shared<SeaOutlines>();
  const std::vector<int32_t>& inner = ground->InnerPolygonIndexes();
  for (int32_t i = static_cast<int32_t>(polygons.size()) - 1; i >= 0; --i) {
    if (polygons[i].empty() || std::ranges::binary_search(inner, i)) continue;
    outer->polygons.push_back(polygons[i]);
  }
  copy->source = polygons;
  copy->outer = std::move(outer);
  return copy->outer;
}

double SeaOutlines::NearestDistance(Vec2 position) const {
  double nearest = std::numeric_limits<double>::max();
  for (const std::vector<Vec2>& polygon : polygons) {
    for (size_t j = 0; j < polygon.size(); ++j) {
      const Vec2 point = LineUtility::NearestPoint(position, polygon[j], polygon[(j + 1) % polygon.size()]);
      const double distance = (point - position).Length();
      if (distance <= nearest) nearest = distance;
    }
  }
  return nearest;
}

/// Runs the shore scans one after another, off the main thread. The thread ends when it runs out of work, and is
/// joined before the next starts and when the process ends.
class SeaScanThread {
 public:
  static SeaScanThread& Instance() {
    [[clang::no_destroy]] static SeaScanThread* thread = new SeaScanThread;
    return *thread;
  }
  ~SeaScanThread() { Join(); }

  void Post(std::function<void()> scan) {
    std::unique_lock lock(m_Mutex);
    m_Scans.push_back(std::move(scan));
    if (m_Running) return;
    lock.unlock();
    Join();
    lock.lock();
    m_Running = true;
    m_Thread = std::thread([this] { Loop(); });
  }
  /// Waits for the queued scans and the thread's end.
  void Join() {
    if (m_Thread.joinable()) m_Thread.join();
  }

 private:
  void Loop() {
    ThisThread::Name("SpriteBase");
    // The lowest priority: a scan may take frames, the frames may not wait for it.
    ThisThread::Lowest();
    for (;;) {
      std::function<void()> scan;
      {
        std::lock_guard lock(m_Mutex);
        if (m_Scans.empty()) {
          m_Running = false;
          return;
        }
        scan = std::move(m_Scans.front());
        m_Scans.pop_front();
      }
      scan();
    }
  }

  std::mutex m_Mutex;
  std::deque<std::function<void()>> m_Scans;
  bool m_Running = false;
  std::thread m_Thread;
};

void PostSeaScan(std::function<void()> scan) { SeaScanThread::Instance().Post(std::move(scan)); }

void JoinSeaScans() { SeaScanThread::Instance().Join(); }

[[maybe_unused]] static const int s_JoinSeaScansAtExit = std::atexit(JoinSeaScans);

/// The distance in x and y from this object to a sprite's position and an offset, in single precision. It follows
/// the sprite once that has left where it stood at initialisation. None without a sprite.
class DPSpriteDistance : public DataProviderOf<Double> {
  REFLECTED(DPSpriteDistance);

  Input<Int64> spriteDataProvider;
  Vec3 offset;

  Weak<SpriteBase> m_Sprite;
  Vec3 m_SpritePosition;

  Ref<Object> Initialize() override {
    const Ptr<SpriteAlive> sprite = FindSpriteByUid(*this, *spriteDataProvider);
    m_Sprite = sprite;
    m_SpritePosition = sprite ? sprite->Position() : Vec3{};
    return sprite ? Double::New(Distance(*sprite)) : nullptr;
  }
  void OnUpdate() override {
    const Ptr<SpriteBase> sprite = m_Sprite;
    if (!sprite || !CurrentValue() || Unchanged(sprite->Position(), m_SpritePosition)) return;
    Publish(Distance(*sprite));
  }
  float Distance(const SpriteBase& sprite) const {
    const Vec3 at = sprite.Position() + offset;
    const Vec3 own = GetTransform()->Position();
    return Vec2{at.x - own.x, at.y - own.y}.Length();
  }
};
DESCRIBE(DPSpriteDistance, kProviderSpace)
    .Menu(" 数据提供器/精灵-距离")
    .Relied(FIELD(spriteDataProvider), "精灵唯一编号数据提供器")
    .Field(FIELD(offset), "位置偏移");

/// The distance from a sprite to the nearest edge of the outer outlines of its ground, measured on a thread of its
/// own each time the sprite has moved; the largest double until a shore is found.
class DPSpriteDistanceToSea : public DataProviderOf<Double> {
  REFLECTED(DPSpriteDistanceToSea);

  /// One scan's hand-off: the main thread reads the distance only after it has seen `done`.
  struct Scan {
    std::atomic<bool> done = false;
    double nearDistance = std::numeric_limits<double>::max();
  };
  static constexpr Vec3 kNowhere{-3.4028235e38f, -3.4028235e38f, 0};

  Input<Int64> spriteDataProvider;

  Weak<SpriteAlive> m_Sprite;
  Vec3 m_LastPosition = kNowhere;
  RoutineHandle m_Routine;

  // The sprite is found once: later changes of the uid's value go unheard.
  Ref<Object> Initialize() override {
    if (!m_Routine.IsRunning()) m_Routine = RoutineUtility::StartRoutine(this, DoUpdate(this));
    m_Sprite = FindSpriteByUid(*this, *spriteDataProvider);
    return Double::New(std::numeric_limits<double>::max());
  }
  void OnValueChange() override {
    m_Sprite = FindSpriteByUid(*this, *spriteDataProvider);
    m_LastPosition = kNowhere;
    Publish(std::numeric_limits<double>::max());
  }
  void Dispose() override {
    m_Routine.Stop();
    m_Sprite = nullptr;
    m_LastPosition = kNowhere;
  }

  /// The scan, on the scan thread: it reads only its copy of the outlines.
  static void AsyncTask(Scan& scan, const std::shared_ptr<const SeaOutlines>& outlines, Vec2 position) {
    try {
      if (outlines) scan.nearDistance = outlines->NearestDistance(position);
    } catch (const std::exception& error) {
      Log::Exception(error);
    }
    scan.done.store(true, std::memory_order_release);
  }

  // The routine ends with the component.
  static Routine DoUpdate(DPSpriteDistanceToSea* self) {
    for (;;) {
      co_await Wait::Until("DPSpriteDistanceToSea.DoUpdate", [self] {
        const Ptr<SpriteAlive> sprite = self->m_Sprite;
        return sprite && !Unchanged(sprite->Position(), self->m_LastPosition);
      });
      const Ptr<SpriteAlive> sprite = self->m_Sprite;
      const Vec3 position = sprite->Position();
      // The scan reads only this copy, which the main thread never changes.
      std::shared_ptr<const SeaOutlines> outlines = SeaOutlines::Of(sprite->Combine2D());
      const auto scan = std::make_shared<Scan>();
      PostSeaScan([scan, outlines = std::move(outlines), at = Vec2{position.x, position.y}] {
        AsyncTask(*scan, outlines, at);
      });
      while (!scan->done.load(std::memory_order_acquire)) co_await Wait::EndOfFrame();
      if (self->CurrentValue()) self->Publish(scan->nearDistance);
      self->m_LastPosition = position;
    }
  }
};
DESCRIBE(DPSpriteDistanceToSea, kProviderSpace)
    .Menu(" 数据提供器/精灵-距离海边距离")
    .Relied(FIELD(spriteDataProvider), "精灵唯一编号数据提供器");

}  // namespace project
