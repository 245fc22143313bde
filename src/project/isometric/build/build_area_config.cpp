/*
 * Works out which lattice cells a configuration's collider polygons make buildable.
 * CollectPolygons reads the region and barrier polygons from the scene; CalcBuildLine uses them
 * up, cuts two families of slanting scan lines with them and stores the stretches that lie inside
 * as lattice segments; CollectCell splits these into links and keeps each cell whose four edges
 * are there. Results are handed over as immutable Lines snapshots behind m_Mutex, so the worker
 * can compute while the main thread reads. s_Instances lists the configurations that an area
 * considers for its build.
 */
#include "project/isometric/build/build_area_config.h"

#include "base/container/flat_table.h"
#include "display/physics/colliders.h"
#include "engine/scene/scene_object.h"
#include "project/fight/sprite/interaction_tag.h"
#include "project/isometric/build/build_area.h"
#include "project/isometric/build/lattice.h"
#include "project/scene/scene_manager.h"
#include "project/utility/line_utility.h"
#include "project/utility/polygon_utility.h"

namespace project {
namespace {

using Config = BuildAreaLineConfigForIsometric;
using Polygons = Config::Polygons;

constexpr float kEdge = 0.005f;
constexpr float kSnap = 0.0025f;

/// One family of scan lines: a point of line `index` at parameter `t` (x for X lines, y for Y lines).
struct ScanLines {
  bool x;
  Vec2 cs;
  float Step() const { return x ? cs.x : cs.y; }
  Vec2 At(int32_t index, float t) const {
    if (x) return {t, 2 * static_cast<float>(index) * cs.y + 0.5f * t};
    return {2 * (cs.x * static_cast<float>(index) - t), t};
  }
  float Parameter(Vec2 point) const { return x ? point.x : point.y; }
  // Measures how far the edge from a to b strays from the line's slope. For X lines, an edge from
  // (0, 0) to (2, 1) gives |-1 + 1| = 0 and is parallel.
  bool NearlyParallel(Vec2 a, Vec2 b) const {
    return x ? std::abs(0.5f * (a.x - b.x) + (b.y - a.y)) < kEdge : std::abs((a.x - b.x) - 2 * (b.y - a.y)) < kEdge;
  }
};

// Returns parameters along the line in rising order, so that neighbours can be paired as the ends
// of a stretch.
std::vector<float> Crossings(const ScanLines& lines, int32_t index, std::span<const Vec2> polygon, float deviation,
                             bool skipParallel) {
  std::vector<float> crossings;
  const Vec2 lineA = lines.At(index, 0), lineB = lines.At(index, 1);
  for (size_t k = 0; k < polygon.size(); ++k) {
    const Vec2 a = polygon[k], b = polygon[(k + 1) % polygon.size()];
    if (skipParallel && lines.NearlyParallel(a, b)) continue;
    if (const auto point = LineUtility::LineSegmentCrossPoint(lineA, lineB, a, b, deviation)) {
      crossings.push_back(lines.Parameter(*point));
    }
  }
  std::ranges::stable_sort(crossings);
  return crossings;
}

// Judges a stretch by its midpoint, which is enough as long as the boundary is not crossed between
// a and b.
bool Inside(std::span<const Vec2> polygon, Vec2 a, Vec2 b) {
  return PolygonUtility::IsInInner(polygon, (a + b) * 0.5f, kEdge);
}

Vec2i LatticeOf(Vec2 cs, Vec2 point) { return IsometricLattice::RoundPoint(cs, point); }

// Handles each scan line on its own: first the stretches that barriers block, then those inside
// the region, shortened or split by the blocked ones.
void Collect(const ScanLines& lines, int32_t from, int32_t to, const Polygons& polygons, const Polygons& barriers,
             Config::SegmentMap& result) {
  const float step = lines.Step();
  for (int32_t index = from; index <= to; ++index) {
    std::vector<std::pair<float, float>> blocked;
    for (const auto& barrier : barriers) {
      const std::vector<float> crossings = Crossings(lines, index, barrier, -kEdge, false);
      if (crossings.size() < 2) continue;
      for (size_t k = 0; k + 1 < crossings.size();) {
        // Barrier ends go to the nearest lattice point, while region ends below go inwards, give
        // or take kSnap.
        const float t = step * static_cast<float>(IsometricLattice::Round(crossings[k] / step));
        const float u = step * static_cast<float>(IsometricLattice::Round(crossings[k + 1] / step));
        if (t < u && Inside(barrier, lines.At(index, t), lines.At(index, u))) {
          blocked.emplace_back(t, u);
          k += 2;
        } else {
          k += 1;
        }
      }
    }
    for (const auto& polygon : polygons) {
      std::vector<float> crossings = Crossings(lines, index, polygon, kEdge, true);
      if (crossings.size() < 2) continue;
      // A crossing between two stretches on the same side of the boundary bounds nothing.
      for (size_t k = crossings.size() - 2; k >= 1; --k) {
        // Going backwards, an erase moves only crossings that were already judged; the first and
        // the last are never erased.
        const bool after = Inside(polygon, lines.At(index, crossings[k]), lines.At(index, crossings[k + 1]));
        const bool before = Inside(polygon, lines.At(index, crossings[k - 1]), lines.At(index, crossings[k]));
        if (after == before) crossings.erase(crossings.begin() + static_cast<ptrdiff_t>(k));
        if (k == 1) break;
      }
      for (size_t k = 0; k + 1 < crossings.size();) {
        // Shrinks the stretch to lattice points. With a step of 0.5, crossings at 0.501 and 1.74
        // give 0.5 and 1.5: the first is within kSnap of its point, the second falls back to the
        // last one before it.
        float r = step * std::ceil((crossings[k] - kSnap) / step);
        float t = step * std::floor((crossings[k + 1] + kSnap) / step);
        if (!(r < t && Inside(polygon, lines.At(index, r), lines.At(index, t)))) {
          k += 1;
          continue;
        }
        bool alive = true;
        for (const auto& [w, e] : blocked) {
          if (t <= w || r >= e) continue;
          if (r >= w && t <= e) {
            alive = false;
            break;
          }
          // The barrier lies in the middle: this round keeps the part before it, and the inserted
          // crossings make the part after it the next pair. With a stretch of 0 to 4 and a barrier
          // of 1 to 2, the list becomes 0, 1, 2, 4; this round stores 0 to 1 and the next one
          // takes 2 to 4.
          if (r < w && t > e) {
            const auto after = crossings.begin() + static_cast<ptrdiff_t>(k + 1);
            crossings.insert(after, {w, e});
            t = w;
          } else if (r >= w) {
            r = e;
          } else {
            t = w;
          }
        }
        if (alive) {
          const Vec2i start = LatticeOf(lines.cs, lines.At(index, r)), end = LatticeOf(lines.cs, lines.At(index, t));
          // Overlapping regions of one configuration may start two stretches at one point: the first one stays.
          result.TryAdd(start, end);
        }
        // Also when the stretch was blocked, so that a rest inserted above still gets its turn.
        k += 2;
      }
    }
  }
}

/// Drops each polygon that lies wholly inside another one of the list.
void RemoveNested(Polygons& polygons) {
  // Of two polygons that contain each other one stays, because the erased one is no longer there
  // to compare with.
  for (size_t i = polygons.size(); i-- > 0;) {
    for (size_t j = 0; j < polygons.size(); ++j) {
      if (j == i) continue;
      const auto& outer = polygons[j];
      if (std::ranges::all_of(polygons[i], [&](Vec2 p) { return PolygonUtility::IsInInner(outer, p, 0); })) {
        polygons.erase(polygons.begin() + static_cast<ptrdiff_t>(i));
        break;
      }
    }
  }
}

// Orders the segments by scan line: x - y is constant along an X line, x + y along a Y line. An X
// segment from (1, 3) to (4, 6) has -2 at both ends. The fixed order lets Equal compare position
// by position.
std::vector<std::pair<Vec2i, Vec2i>> Sorted(const Config::SegmentMap& map, bool x) {
  std::vector<std::pair<Vec2i, Vec2i>> segments(map.begin(), map.end());
  const auto line = [x](Vec2i point) { return x ? point.x - point.y : point.x + point.y; };
  std::ranges::stable_sort(segments, [&](const auto& a, const auto& b) {
    if (line(a.first) != line(b.first)) return line(a.first) < line(b.first);
    return line(a.second) < line(b.second);
  });
  return segments;
}

bool Equal(const std::vector<std::pair<Vec2i, Vec2i>>& sorted, const std::vector<Vec2i>& starts,
           const std::vector<Vec2i>& ends) {
  if (starts.size() != sorted.size() || ends.size() != sorted.size()) return false;
  for (size_t k = 0; k < sorted.size(); ++k) {
    if (starts[k] != sorted[k].first || ends[k] != sorted[k].second) return false;
  }
  return true;
}

Vec2i Shift(Vec2 cs, Vec3 offset) {
  return {IsometricLattice::Round(offset.x / cs.x), IsometricLattice::Round(offset.y / cs.y)};
}

/// The steps of a segment from `from` to `to` along one coordinate; none when it runs backwards.
size_t Steps(int32_t from, int32_t to) { return to > from ? static_cast<size_t>(int64_t{to} - from) : 0; }

/// What is known of one lattice point: whether a link touches it, and which of the two links up from it that bound a
/// cell it has.
enum PointFlag : uint8_t { kSeen = 1, kUpRight = 2, kUpLeft = 4 };

/// The flags of the points, in a grid over their bounds where the points fill a fair share of it, else in a table of
/// points probed in turn. Neither costs an allocation for each point, and the grid keeps the points of a line close
/// together, so that a large area costs each of its cells about what a small one does.
class PointFlags {
  /// A point of the table; free while its flags are none.
  struct Slot {
    Vec2i point;
    uint8_t flags = 0;
    bool Free() const { return flags == 0; }
  };
  static auto Holding(Vec2i point) {
    return [point](const Slot& slot) { return slot.point == point; };
  }

 public:
  // Picks the grid if the bounds hold at most 8 * points + 64 places. With 4 points that is 96:
  // bounds 10 wide may be 9 high for a grid, while a width of 101 takes the table. Dividing
  // instead of multiplying keeps the test from overflowing.
  PointFlags(Vec2i low, Vec2i high, size_t points) : m_Low(low) {
    const int64_t width = int64_t{high.x} - low.x + 1, height = int64_t{high.y} - low.y + 1;
    const int64_t most = 8 * static_cast<int64_t>(points) + 64;
    if (width <= most && height <= most / width) {
      m_Width = width;
      m_Grid.resize(static_cast<size_t>(width * height));
      return;
    }
    m_Slots = FlatTable<Slot>(points);
  }

  uint8_t Get(Vec2i point) const {
    if (m_Width == 0) return m_Slots.Find(std::hash<Vec2i>()(point), Holding(point)).flags;
    const int64_t x = int64_t{point.x} - m_Low.x, y = int64_t{point.y} - m_Low.y;
    if (x < 0 || x >= m_Width || y < 0 || static_cast<size_t>(y * m_Width + x) >= m_Grid.size()) return 0;
    return m_Grid[static_cast<size_t>(y * m_Width + x)];
  }
  /// Only for a point within the bounds.
  uint8_t& At(Vec2i point) {
    if (m_Width > 0) {
      return m_Grid[static_cast<size_t>((int64_t{point.y} - m_Low.y) * m_Width + (int64_t{point.x} - m_Low.x))];
    }
    // A slot stays free until a flag is set, so the caller must set one before the next look-up,
    // as CellsOf does with kSeen.
    Slot& slot = m_Slots.Find(std::hash<Vec2i>()(point), Holding(point));
    slot.point = point;
    return slot.flags;
  }

 private:
  Vec2i m_Low;
  /// Of the grid; none for the table.
  int64_t m_Width = 0;
  std::vector<uint8_t> m_Grid;
  FlatTable<Slot> m_Slots;
};

/// The cells whose four edges the links hold, in the order in which the links first reach their bottom vertices.
std::vector<Vec2i> CellsOf(std::span<const std::pair<Vec2i, Vec2i>> links) {
  if (links.empty()) return {};
  Vec2i low = links[0].first, high = low;
  for (const auto& [from, to] : links) {
    low = {std::min({low.x, from.x, to.x}), std::min({low.y, from.y, to.y})};
    high = {std::max({high.x, from.x, to.x}), std::max({high.y, from.y, to.y})};
  }
  PointFlags flags(low, high, 2 * links.size());
  std::vector<Vec2i> points;
  points.reserve(links.size());
  const auto see = [&](Vec2i point) {
    uint8_t& flag = flags.At(point);
    if (!(flag & kSeen)) points.push_back(point);
    flag |= kSeen;
  };
  for (const auto& [from, to] : links) {
    see(from);
    see(to);
    // A link that does not go one step sideways and one up sets no flag beyond kSeen and so bounds
    // no cell.
    if (to == Vec2i{from.x + 1, from.y + 1}) flags.At(from) |= kUpRight;
    if (to == Vec2i{from.x - 1, from.y + 1}) flags.At(from) |= kUpLeft;
  }
  std::vector<Vec2i> cells;
  // A cell is named by its middle. The links (0, 0) to (1, 1), (0, 0) to (-1, 1), (1, 1) to (0, 2)
  // and (-1, 1) to (0, 2) close the cell (0, 1), found from its bottom vertex (0, 0).
  for (const Vec2i f : points) {
    // The cell above f: its edges run from f up to either side, and from there up to its top.
    if ((flags.Get(f) & (kUpRight | kUpLeft)) == (kUpRight | kUpLeft) && (flags.Get({f.x - 1, f.y + 1}) & kUpRight) &&
        (flags.Get({f.x + 1, f.y + 1}) & kUpLeft)) {
      cells.push_back({f.x, f.y + 1});
    }
  }
  return cells;
}

}  // namespace

void Config::OnCreated() {
  {
    const std::lock_guard lock(m_Mutex);
    if (!m_Lines) {
      m_Lines =
          std::make_shared<const Lines>(Lines{xStartPositions, xEndPositions, yStartPositions, yEndPositions, cells});
    }
  }
  s_Instances.emplace_back(this);
}

void Config::OnDestroyed() {
  std::erase_if(s_Instances, [this](const auto& each) { return !each || each.Is(this); });
}

// Callers may go on using the snapshot without the lock, since a later SetLines puts a new one in
// its place and leaves this one alone.
std::shared_ptr<const Config::Lines> Config::GetLines() const {
  const std::lock_guard lock(m_Mutex);
  if (m_Lines) return m_Lines;
  return std::make_shared<const Lines>(Lines{xStartPositions, xEndPositions, yStartPositions, yEndPositions, cells});
}

void Config::SetLines(Lines lines) {
  auto made = std::make_shared<const Lines>(std::move(lines));
  const std::lock_guard lock(m_Mutex);
  m_Lines = std::move(made);
}

bool Config::HasPolygons() const {
  const std::lock_guard lock(m_Mutex);
  return m_Polygons.has_value() && m_BarrierPolygons.has_value();
}

int64_t Config::FirstTagId() const {
  const Ptr<InteractionTag> tag = Owner()->FindComponent<InteractionTag>();
  return tag ? tag->Tag() : 0;
}

bool Config::HasTag(int64_t tagId) const {
  return std::ranges::any_of(Owner()->FindComponents<InteractionTag>(),
                             [&](const Ptr<InteractionTag>& tag) { return tag->Tag() == tagId; });
}

// The configuration must be in the list before the build starts, since BuildLine reads it from
// there. A second registration changes nothing.
void Config::Register(Ptr<Config> config) {
  if (!config) return;
  if (std::ranges::any_of(s_Instances, [&](const auto& each) { return Same(each, config); })) return;
  s_Instances.emplace_back(config);
  if (const Ptr<BuildAreaLineForIsometric> area = BuildAreaLineForIsometric::GetBuildAreaLine(config->FirstTagId())) {
    area->BuildLine();
  }
}

void Config::UnRegister(Ptr<Config> config) {
  if (!config) return;
  std::erase_if(s_Instances, [&](const auto& each) { return !each || Same(each, config); });
  if (const Ptr<BuildAreaLineForIsometric> area = BuildAreaLineForIsometric::GetBuildAreaLine(config->FirstTagId())) {
    area->BuildLine();
  }
}

// Returns true only when it gathered polygons now. Once they are there it returns false, until
// CalcBuildLine takes them away and the next build gathers afresh.
bool Config::CollectPolygons() {
  {
    const std::lock_guard lock(m_Mutex);
    if (m_BarrierPolygons || m_Polygons) return false;
  }
  Vec3 offset;
  if (const Ptr<SceneManager> manager = SceneManager::Instance()) {
    if (const Ptr<Scene> scene = GetScene()) offset = manager->GetOffset(scene->Handle());
  }
  Polygons region, barriers;
  // The region comes from the owner's own collider; colliders below it are barriers, and only
  // those with a tag component that matches the owner's first tag.
  if (const Ptr<PolygonCollider> collider = Owner()->FindComponent<PolygonCollider>()) {
    for (auto& path : PolygonUtility::BuildPolygon(collider, -offset)) region.push_back(std::move(path));
  }
  const int64_t tagId = FirstTagId();
  for (const Ptr<SceneObject>& child : Owner()->Children()) {
    for (const Ptr<PolygonCollider>& collider : child->FindAllInChildren<PolygonCollider>()) {
      const auto tags = collider->Owner()->FindComponents<InteractionTag>();
      if (!std::ranges::any_of(tags, [&](const Ptr<InteractionTag>& tag) { return tag->Tag() == tagId; })) continue;
      for (auto& path : PolygonUtility::BuildPolygon(collider, -offset)) barriers.push_back(std::move(path));
    }
  }
  const std::lock_guard lock(m_Mutex);
  m_Polygons = std::move(region);
  m_BarrierPolygons = std::move(barriers);
  return true;
}

void Config::CollectXLine(Vec2 cs, int32_t from, int32_t to, const Polygons& polygons, const Polygons& barriers,
                          SegmentMap& result) {
  Collect({true, cs}, from, to, polygons, barriers, result);
}

void Config::CollectYLine(Vec2 cs, int32_t from, int32_t to, const Polygons& polygons, const Polygons& barriers,
                          SegmentMap& result) {
  Collect({false, cs}, from, to, polygons, barriers, result);
}

// Returns true only when new lines were stored. False covers missing polygons, a bad cell size, a
// polygon out of range and unchanged lines. With force it gathers the polygons from the scene
// itself; the worker passes false and takes what BuildLine left.
bool Config::CalcBuildLine(bool force) {
  if (force && !HasPolygons()) CollectPolygons();
  Polygons polygons, barriers;
  Vec3 offset;
  {
    const std::lock_guard lock(m_Mutex);
    if (!m_Polygons || !m_BarrierPolygons) return false;
    // Taken out, so that each set is used once and the computing below needs no lock.
    polygons = std::move(*m_Polygons);
    barriers = std::move(*m_BarrierPolygons);
    m_Polygons.reset();
    m_BarrierPolygons.reset();
    offset = m_Offset;
  }
  const Vec2 cs = cellSize;
  if (!(cs.x > 0 && cs.y > 0 && std::isfinite(cs.x) && std::isfinite(cs.y))) {
    Log::Error("The building area's cells have no valid size: {0}", ToString());
    return false;
  }
  float minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (const auto& polygon : polygons) {
    if (polygon.empty()) continue;
    const Vec2 rangeX = PolygonUtility::GetRangeX(polygon), rangeY = PolygonUtility::GetRangeY(polygon);
    minX = std::min(minX, rangeX.x), maxX = std::max(maxX, rangeX.y);
    minY = std::min(minY, rangeY.x), maxY = std::max(maxY, rangeY.y);
  }
  const auto finitePoint = [](Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); };
  const auto finitePolygons = [&](const Polygons& list) {
    return std::ranges::all_of(list, [&](const auto& polygon) { return std::ranges::all_of(polygon, finitePoint); });
  };
  const bool finite = finitePolygons(polygons) && finitePolygons(barriers);
  // A polygon far out of any scene would ask for billions of scan lines.
  constexpr float kFarthest = 1e6f;
  if (!finite || std::max({-minX, maxX, -minY, maxY}) / std::min(cs.x, cs.y) > kFarthest) {
    Log::Error("The building area's polygon is out of range: {0}", ToString());
    return false;
  }
  RemoveNested(polygons);
  RemoveNested(barriers);

  SegmentMap xMap, yMap;
  // Inverts At: a point lies on X line (y - x / 2) / (2 * cs.y), which is smallest at the bottom
  // right corner of the bounds. With x from 0 to 4, y from 0 to 2 and cs.y = 0.5, lines -2 to 2
  // are scanned.
  const auto yMin = static_cast<int32_t>(std::floor((minY - 0.5f * maxX) / cs.y * 0.5f));
  const auto yMax = static_cast<int32_t>(std::ceil((maxY - 0.5f * minX) / cs.y * 0.5f));
  CollectXLine(cs, yMin, yMax, polygons, barriers, xMap);
  // For Y lines the number is (x + 2 * y) / (2 * cs.x), smallest at the bottom left.
  const auto xMin = static_cast<int32_t>(std::floor((2 * minY + minX) / cs.x * 0.5f));
  const auto xMax = static_cast<int32_t>(std::ceil((2 * maxY + maxX) / cs.x * 0.5f));
  CollectYLine(cs, xMin, xMax, polygons, barriers, yMap);
  const auto xSorted = Sorted(xMap, true), ySorted = Sorted(yMap, false);

  const std::shared_ptr<const Lines> old = GetLines();
  if (Equal(xSorted, old->xStartPositions, old->xEndPositions) &&
      Equal(ySorted, old->yStartPositions, old->yEndPositions)) {
    return false;
  }
  // The old cells stay in the snapshot until CollectCell replaces them. It reads the lines through
  // GetLines and so must run after SetLines.
  Lines lines{.cells = old->cells};
  const Vec2i shift = Shift(cs, offset);
  for (const auto& [start, end] : xSorted) {
    lines.xStartPositions.push_back(start + shift);
    lines.xEndPositions.push_back(end + shift);
  }
  for (const auto& [start, end] : ySorted) {
    lines.yStartPositions.push_back(start + shift);
    lines.yEndPositions.push_back(end + shift);
  }
  SetLines(std::move(lines));
  CollectCell();
  return true;
}

void Config::CollectCell() {
  const std::shared_ptr<const Lines> lines = GetLines();
  const Vec2 cs = cellSize;
  const size_t xCount = std::min(lines->xStartPositions.size(), lines->xEndPositions.size());
  const size_t yCount = std::min(lines->yStartPositions.size(), lines->yEndPositions.size());
  size_t linkCount = 0;
  for (size_t k = 0; k < xCount; ++k) linkCount += Steps(lines->xStartPositions[k].x, lines->xEndPositions[k].x);
  for (size_t k = 0; k < yCount; ++k) linkCount += Steps(lines->yStartPositions[k].y, lines->yEndPositions[k].y);
  std::vector<std::pair<Vec2i, Vec2i>> links;
  links.reserve(linkCount);
  for (size_t k = 0; k < xCount; ++k) {
    const Vec2i s = lines->xStartPositions[k], e = lines->xEndPositions[k];
    // d is the height at which the segment's line crosses x = 0, and row gives the lattice y at
    // column j. With cells of 1 by 0.5 and a start of (1, 3), d = 1 and row(2) = 4, so the first
    // link is (1, 3) to (2, 4).
    const float d = cs.y * static_cast<float>(s.y) - 0.5f * cs.x * static_cast<float>(s.x);
    const auto row = [&](int32_t j) {
      return IsometricLattice::Round((d + 0.5f * cs.x * static_cast<float>(j)) / cs.y);
    };
    for (int32_t j = s.x; j < e.x; ++j) links.emplace_back(Vec2i{j, row(j)}, Vec2i{j + 1, row(j + 1)});
  }
  for (size_t k = 0; k < yCount; ++k) {
    const Vec2i s = lines->yStartPositions[k], e = lines->yEndPositions[k];
    // The same for falling lines: from (3, 1), d = 2 and column(2) = 2, so the first link is (3,
    // 1) to (2, 2).
    const float d = cs.y * static_cast<float>(s.y) + 0.5f * cs.x * static_cast<float>(s.x);
    const auto column = [&](int32_t j) {
      return IsometricLattice::Round((d - cs.y * static_cast<float>(j)) * 2 / cs.x);
    };
    for (int32_t j = s.y; j < e.y; ++j) links.emplace_back(Vec2i{column(j), j}, Vec2i{column(j + 1), j + 1});
  }
  Lines next = *lines;
  next.cells = CellsOf(links);
  SetLines(std::move(next));
}

void Config::SetOffset(Vec3 offset) {
  // The move is rounded to whole lattice steps: with cells of 1 by 0.5, an offset of (4.1, 1.1)
  // becomes (4, 2).
  const Vec2i shift = Shift(cellSize, offset);
  Lines next = *GetLines();
  for (auto* array : {&next.xStartPositions, &next.xEndPositions, &next.yStartPositions, &next.yEndPositions}) {
    for (Vec2i& point : *array) point += shift;
  }
  const std::lock_guard lock(m_Mutex);
  m_Offset = offset;
  m_Lines = std::make_shared<const Lines>(std::move(next));
}

DESCRIBE(BuildAreaLineConfigForIsometric, "Project.Scene")
    .Field(FIELD(isStatic), "静态")
    .Field(FIELD(cellSize), "格子尺寸")
    .Field(FIELD(xStartPositions))
    .Field(FIELD(xEndPositions))
    .Field(FIELD(yStartPositions))
    .Field(FIELD(yEndPositions))
    .Field(FIELD(cells));

}  // namespace project
