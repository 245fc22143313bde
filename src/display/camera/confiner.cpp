#include "display/camera/confiner.h"

#include <numeric>

#include "display/physics/clipper_paths.h"
#include "display/physics/collider.h"

namespace display {
namespace {

/// Clipper counts in integers; this many go to a world unit.
constexpr double kConfineScale = 1e4;
/// A grid has at most this many cells along an axis.
constexpr int kMaxCells = 1024;
/// A cell is about as wide as this many edges are long, and the grid has at most this many cells for each edge.
constexpr double kCellEdges = 3;
constexpr double kCellsPerEdge = 16;
/// Edges in a leaf of the tree that finds the nearest one.
constexpr uint32_t kLeafEdges = 8;
constexpr float kGridOverhang = 0.318f;
/// Of the view's larger half size: how much detail of the shape may be left out.
constexpr float kDetailShare = 1e-3f;

Vec2 NearestOnSegment(Vec2 point, Vec2 a, Vec2 b) {
  const Vec2 along = b - a;
  const float length = along.LengthSquared();
  return length > 0 ? a + along * Clamp01(Dot(point - a, along) / length) : a;
}

/// The convex hull of a few points, counter-clockwise.
ClipperLib::Path Hull(std::array<ClipperLib::IntPoint, 8> points) {
  std::ranges::sort(points, [](const auto& a, const auto& b) { return a.X != b.X ? a.X < b.X : a.Y < b.Y; });
  const auto turn = [](const ClipperLib::IntPoint& o, const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b) {
    return static_cast<double>(a.X - o.X) * static_cast<double>(b.Y - o.Y) -
           static_cast<double>(a.Y - o.Y) * static_cast<double>(b.X - o.X);
  };
  ClipperLib::Path hull;
  for (int pass = 0; pass < 2; ++pass) {
    const size_t start = hull.size();
    for (size_t k = 0; k < points.size(); ++k) {
      const ClipperLib::IntPoint& point = points[pass == 0 ? k : points.size() - 1 - k];
      while (hull.size() >= start + 2 && turn(hull[hull.size() - 2], hull.back(), point) <= 0) hull.pop_back();
      hull.push_back(point);
    }
    hull.pop_back();
  }
  return hull;
}

/// Without the points that bend the closed path by no more than `tolerance`.
Contour Simplified(const Contour& path, float tolerance) {
  const size_t count = path.size();
  if (count < 8 || !(tolerance > 0)) return path;
  const auto at = [&](size_t index) { return path[index % count]; };
  size_t far = 0;
  for (size_t i = 1; i < count; ++i) {
    if ((path[i] - path[0]).LengthSquared() > (path[far] - path[0]).LengthSquared()) far = i;
  }
  if (far == 0) return path;
  std::vector<bool> kept(count, false);
  kept[0] = kept[far] = true;
  // Each span keeps its point farthest from its chord while that lies beyond the tolerance. Index `count` is point 0.
  std::vector<std::pair<size_t, size_t>> spans{{0, far}, {far, count}};
  while (!spans.empty()) {
    const auto [first, last] = spans.back();
    spans.pop_back();
    float worst = tolerance * tolerance;
    size_t worstIndex = first;
    for (size_t i = first + 1; i < last; ++i) {
      const float distance = (NearestOnSegment(at(i), at(first), at(last)) - at(i)).LengthSquared();
      if (distance > worst) {
        worst = distance;
        worstIndex = i;
      }
    }
    if (worstIndex == first) continue;
    kept[worstIndex] = true;
    spans.push_back({first, worstIndex});
    spans.push_back({worstIndex, last});
  }
  Contour simplified;
  for (size_t i = 0; i < count; ++i) {
    if (kept[i]) simplified.push_back(path[i]);
  }
  return simplified.size() >= 3 ? simplified : path;
}

/// Where the centre of a view of `half` size may go: the area without the band that the view sweeps along its edges.
/// Detail finer than a thousandth of the view is left out; where any is, the view is grown by as much, so that it
/// stays inside all the same.
Contours Eroded(const Contours& area, Vec2 half) {
  const float tolerance = kDetailShare * std::max(half.x, half.y);
  Contours outlines;
  bool simplified = false;
  for (const Contour& contour : area) {
    outlines.push_back(Simplified(contour, tolerance));
    simplified = simplified || outlines.back().size() != contour.size();
  }
  if (simplified && half.x > 0) half.x += tolerance;
  if (simplified && half.y > 0) half.y += tolerance;
  const ClipperLib::cInt hx = RoundToInt64(half.x * kConfineScale), hy = RoundToInt64(half.y * kConfineScale);
  ClipperLib::Clipper clipper;
  ClipperLib::Paths band;
  for (const Contour& contour : outlines) {
    const ClipperLib::Path path = ToClipperPath(contour, kConfineScale);
    clipper.AddPath(path, ClipperLib::ptSubject, true);
    for (size_t i = 0; i < path.size(); ++i) {
      const ClipperLib::IntPoint a = path[i], b = path[(i + 1) % path.size()];
      band.push_back(Hull({{{a.X - hx, a.Y - hy},
                            {a.X + hx, a.Y - hy},
                            {a.X + hx, a.Y + hy},
                            {a.X - hx, a.Y + hy},
                            {b.X - hx, b.Y - hy},
                            {b.X + hx, b.Y - hy},
                            {b.X + hx, b.Y + hy},
                            {b.X - hx, b.Y + hy}}}));
    }
  }
  clipper.AddPaths(band, ClipperLib::ptClip, true);
  ClipperLib::Paths result;
  clipper.Execute(ClipperLib::ctDifference, result, ClipperLib::pftEvenOdd, ClipperLib::pftNonZero);
  return FromClipperPaths(result, kConfineScale);
}

/// An area inside an odd number of outlines, with a grid of its edges, so that a look-up costs about the same however
/// many points it has.
class GriddedArea {
 public:
  explicit GriddedArea(const Contours& outlines) {
    for (const Contour& contour : outlines) {
      for (size_t i = 0; i < contour.size(); ++i) m_Edges.push_back({contour[i], contour[(i + 1) % contour.size()]});
    }
    if (m_Edges.empty()) return;
    Vec2 min = m_Edges[0].a, max = min;
    for (const Edge& edge : m_Edges) {
      min = {std::min(min.x, edge.a.x), std::min(min.y, edge.a.y)};
      max = {std::max(max.x, edge.a.x), std::max(max.y, edge.a.y)};
    }
    m_Bounds = Rect::FromMinMax(min, max);
    // Cells about as wide as a few edges are long, within a budget of cells for each edge.
    double length = 0;
    for (const Edge& edge : m_Edges) length += (edge.b - edge.a).Length();
    const double reach = std::max<double>(std::max(m_Bounds.width, m_Bounds.height), 1e-3);
    const double byLength = reach / std::max(kCellEdges * length / m_Edges.size(), 1e-6);
    const double byBudget = std::sqrt(kCellsPerEdge * static_cast<double>(m_Edges.size()));
    const int side = static_cast<int>(Clamp(std::min(byLength, byBudget), 1.0, static_cast<double>(kMaxCells)));
    m_Cells = {side, side};
    // The grid overhangs the area by an odd share of a cell, so that its lines seldom meet a corner of the outline.
    const Vec2 size{std::max(m_Bounds.width, 1e-3f), std::max(m_Bounds.height, 1e-3f)};
    const Vec2 margin = size * (kGridOverhang / side);
    m_Origin = m_Bounds.Min() - margin;
    m_CellSize = (size + margin * 2) / static_cast<float>(side);

    // Each edge is listed in every cell that its box touches, and in the rows that it spans.
    std::vector<std::vector<uint32_t>> cells(static_cast<size_t>(side) * side), rows(side);
    for (uint32_t index = 0; index < m_Edges.size(); ++index) {
      const Edge& edge = m_Edges[index];
      const Vec2i low = CellOf({std::min(edge.a.x, edge.b.x), std::min(edge.a.y, edge.b.y)});
      const Vec2i high = CellOf({std::max(edge.a.x, edge.b.x), std::max(edge.a.y, edge.b.y)});
      for (int y = low.y; y <= high.y; ++y) {
        for (int x = low.x; x <= high.x; ++x) cells[static_cast<size_t>(y) * side + x].push_back(index);
      }
      // A row's list only serves to find the crossings of its lower line: one row more either way spares rounding.
      for (int y = std::max(low.y - 1, 0); y <= std::min(high.y + 1, side - 1); ++y) rows[y].push_back(index);
    }
    Flatten(cells, m_CellStarts, m_CellEdges);
    m_Order.resize(m_Edges.size());
    std::iota(m_Order.begin(), m_Order.end(), 0u);
    BuildTree(0, static_cast<uint32_t>(m_Edges.size()));

    // Whether each cell's lower left corner is inside, from where the edges cross the row's lower line.
    m_CornerInside.resize(cells.size());
    std::vector<float> crossings;
    for (int y = 0; y < side; ++y) {
      const float lineY = m_Origin.y + y * m_CellSize.y;
      crossings.clear();
      for (const uint32_t index : rows[y]) {
        if (const std::optional<float> x = CrossingX(m_Edges[index], lineY)) crossings.push_back(*x);
      }
      std::ranges::sort(crossings);
      size_t left = 0;
      for (int x = 0; x < side; ++x) {
        const float cornerX = m_Origin.x + x * m_CellSize.x;
        while (left < crossings.size() && crossings[left] <= cornerX) ++left;
        m_CornerInside[static_cast<size_t>(y) * side + x] = (crossings.size() - left) % 2 == 1;
      }
    }
  }

  bool IsEmpty() const { return m_Edges.empty(); }

  Vec2 Nearest(Vec2 point) const { return Contains(point) ? point : NearestOnOutline(point); }

 private:
  struct Edge {
    Vec2 a, b;
  };
  /// A leaf holds `count` edges of the order from `first`; an inner node has two children, `first` and `second`.
  struct TreeNode {
    Vec2 low, high;
    uint32_t first = 0, second = 0, count = 0;
  };

  /// The square of the distance from the point to the node's box.
  static float Gap(const TreeNode& node, Vec2 point) {
    const Vec2 gap{std::max({node.low.x - point.x, 0.f, point.x - node.high.x}),
                   std::max({node.low.y - point.y, 0.f, point.y - node.high.y})};
    return gap.LengthSquared();
  }

  static void Flatten(const std::vector<std::vector<uint32_t>>& lists, std::vector<uint32_t>& starts,
                      std::vector<uint32_t>& items) {
    for (const std::vector<uint32_t>& list : lists) {
      starts.push_back(static_cast<uint32_t>(items.size()));
      items.insert(items.end(), list.begin(), list.end());
    }
    starts.push_back(static_cast<uint32_t>(items.size()));
  }

  Vec2i CellOf(Vec2 point) const {
    const Vec2 cell{(point.x - m_Origin.x) / m_CellSize.x, (point.y - m_Origin.y) / m_CellSize.y};
    return {Clamp(static_cast<int>(std::floor(cell.x)), 0, m_Cells.x - 1),
            Clamp(static_cast<int>(std::floor(cell.y)), 0, m_Cells.y - 1)};
  }

  std::span<const uint32_t> Listed(const std::vector<uint32_t>& starts, const std::vector<uint32_t>& items,
                                   size_t slot) const {
    return std::span(items).subspan(starts[slot], starts[slot + 1] - starts[slot]);
  }

  /// Where the edge crosses the level line, counting an end on the line as above it.
  static std::optional<float> CrossingX(const Edge& edge, float y) {
    if ((edge.a.y <= y) == (edge.b.y <= y)) return std::nullopt;
    return edge.a.x + (y - edge.a.y) / (edge.b.y - edge.a.y) * (edge.b.x - edge.a.x);
  }
  static std::optional<float> CrossingY(const Edge& edge, float x) {
    if ((edge.a.x <= x) == (edge.b.x <= x)) return std::nullopt;
    return edge.a.y + (x - edge.a.x) / (edge.b.x - edge.a.x) * (edge.b.y - edge.a.y);
  }

  /// From the cell's corner, up its left side and across to the point: each edge crossed on the way turns inside out.
  /// Both legs run just above and right of their lines, as the corner's own answer does: a tread level with the
  /// point is crossed on the way up, one level with the corner is not.
  bool Contains(Vec2 point) const {
    if (point.x < m_Bounds.x || point.x > m_Bounds.Max().x || point.y < m_Bounds.y || point.y > m_Bounds.Max().y)
      return false;
    const Vec2i cell = CellOf(point);
    const size_t slot = static_cast<size_t>(cell.y) * m_Cells.x + cell.x;
    const Vec2 corner = m_Origin + Vec2{cell.x * m_CellSize.x, cell.y * m_CellSize.y};
    bool inside = m_CornerInside[slot];
    for (const uint32_t index : Listed(m_CellStarts, m_CellEdges, slot)) {
      const Edge& edge = m_Edges[index];
      if (const std::optional<float> y = CrossingY(edge, corner.x); y && *y > corner.y && *y <= point.y)
        inside = !inside;
      if (const std::optional<float> x = CrossingX(edge, point.y); x && *x > corner.x && *x <= point.x)
        inside = !inside;
    }
    return inside;
  }

  /// Halves the edges along the longer side of their box, down to a few.
  uint32_t BuildTree(uint32_t begin, uint32_t end) {
    const uint32_t index = static_cast<uint32_t>(m_Tree.size());
    m_Tree.emplace_back();
    Vec2 low{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()}, high = -low;
    for (uint32_t i = begin; i < end; ++i) {
      const Edge& edge = m_Edges[m_Order[i]];
      low = {std::min({low.x, edge.a.x, edge.b.x}), std::min({low.y, edge.a.y, edge.b.y})};
      high = {std::max({high.x, edge.a.x, edge.b.x}), std::max({high.y, edge.a.y, edge.b.y})};
    }
    m_Tree[index].low = low;
    m_Tree[index].high = high;
    if (end - begin <= kLeafEdges) {
      m_Tree[index].first = begin;
      m_Tree[index].count = end - begin;
      return index;
    }
    const bool alongX = high.x - low.x >= high.y - low.y;
    const uint32_t middle = begin + (end - begin) / 2;
    std::nth_element(m_Order.begin() + begin, m_Order.begin() + middle, m_Order.begin() + end,
                     [&](uint32_t a, uint32_t b) {
                       const Vec2 ca = m_Edges[a].a + m_Edges[a].b, cb = m_Edges[b].a + m_Edges[b].b;
                       return alongX ? ca.x < cb.x : ca.y < cb.y;
                     });
    const uint32_t left = BuildTree(begin, middle);
    const uint32_t right = BuildTree(middle, end);
    m_Tree[index].first = left;
    m_Tree[index].second = right;
    return index;
  }

  /// Branch and bound over the tree: the nearer half first, and no box farther than the best found.
  /// The edge found last time starts the bound, since the view moves little between frames.
  Vec2 NearestOnOutline(Vec2 point) const {
    const Edge& last = m_Edges[m_Order[m_LastFound]];
    Vec2 best = NearestOnSegment(point, last.a, last.b);
    float bestDistance = (best - point).LengthSquared();
    // Each entry keeps the gap to its box, worked out as it was pushed.
    std::array<std::pair<uint32_t, float>, 64> stack;
    size_t depth = 0;
    stack[depth++] = {0, Gap(m_Tree[0], point)};
    while (depth > 0) {
      const auto [index, gap] = stack[--depth];
      if (gap >= bestDistance) continue;
      const TreeNode& node = m_Tree[index];
      if (node.count > 0) {
        for (uint32_t i = node.first; i < node.first + node.count; ++i) {
          const Edge& edge = m_Edges[m_Order[i]];
          const Vec2 candidate = NearestOnSegment(point, edge.a, edge.b);
          const float distance = (candidate - point).LengthSquared();
          if (distance < bestDistance) {
            bestDistance = distance;
            best = candidate;
            m_LastFound = i;
          }
        }
        continue;
      }
      const float firstGap = Gap(m_Tree[node.first], point), secondGap = Gap(m_Tree[node.second], point);
      if (firstGap <= secondGap) {
        stack[depth++] = {node.second, secondGap};
        stack[depth++] = {node.first, firstGap};
      } else {
        stack[depth++] = {node.first, firstGap};
        stack[depth++] = {node.second, secondGap};
      }
    }
    return best;
  }

  std::vector<Edge> m_Edges;
  Rect m_Bounds;
  Vec2 m_Origin;
  Vec2i m_Cells;
  Vec2 m_CellSize;
  std::vector<uint32_t> m_CellStarts, m_CellEdges;
  std::vector<bool> m_CornerInside;
  std::vector<uint32_t> m_Order;
  std::vector<TreeNode> m_Tree;
  mutable uint32_t m_LastFound = 0;
};

}  // namespace

class Confiner2D::Area {
 public:
  explicit Area(const Collider& shape) {
    const ColliderShape read = shape.ShapeIn(shape.GetTransform()->LocalToWorld());
    m_Outlines = read.area;
    m_Outlines.insert(m_Outlines.end(), read.walls.begin(), read.walls.end());
    for (const Contour& contour : m_Outlines) {
      for (Vec2 point : contour) {
        m_Min = {std::min(m_Min.x, point.x), std::min(m_Min.y, point.y)};
        m_Max = {std::max(m_Max.x, point.x), std::max(m_Max.y, point.y)};
      }
    }
  }

  Vec2 Confine(Vec2 point, Vec2 half) {
    if (m_Outlines.empty()) return point;
    const Vec2 size = m_Max - m_Min;
    const bool fitsX = 2 * half.x < size.x, fitsY = 2 * half.y < size.y;
    if (!m_Centres || half != m_Half) {
      m_Half = half;
      m_Centres.emplace(fitsX || fitsY ? Eroded(m_Outlines, {fitsX ? half.x : 0, fitsY ? half.y : 0}) : Contours{});
    }
    const Vec2 middle = (m_Min + m_Max) / 2;
    if (!fitsX) point.x = middle.x;
    if (!fitsY) point.y = middle.y;
    if (m_Centres->IsEmpty()) return middle;
    return m_Centres->Nearest(point);
  }

 private:
  Contours m_Outlines;
  Vec2 m_Min{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
  Vec2 m_Max{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
  Vec2 m_Half;
  std::optional<GriddedArea> m_Centres;
};

DESCRIBE(Confiner2D, "Engine").Field(FIELD(boundingShape));

Confiner2D::Confiner2D() = default;
Confiner2D::~Confiner2D() = default;

void Confiner2D::InvalidateCache() { m_Area.reset(); }

Vec3 Confiner2D::Confine(Vec3 position, Vec2 halfView) {
  const Ptr<Collider> shape = boundingShape;
  if (!shape) return position;
  if (!m_Area || !m_ReadShape.Is(shape.Get())) {
    m_Area = std::make_unique<Area>(*shape);
    m_ReadShape = shape;
  }
  const Vec2 confined = m_Area->Confine(position.XY(), halfView);
  return {confined.x, confined.y, position.z};
}

}  // namespace display
