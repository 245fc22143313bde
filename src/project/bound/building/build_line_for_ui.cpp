/*
 * Fills a collider's outline with a slanted cell grid, rebuilt each time the component is enabled.
 * `BuildLine` clears or creates two line children, takes the outline relative to the object, and
 * works out which grid lines can reach it. Each grid line is described as a `Family` and passed to
 * `Draw`, which cuts it at the outline, snaps the ends and stores the pieces. The pieces are then
 * sorted and strung into one line per direction. `m_Polygons` must be filled before `Draw` runs,
 * as it is read from there.
 */
#include "display/physics/colliders.h"
#include "engine/scene/scene_object.h"
#include "project/ui/widgets/lines.h"
#include "project/utility/line_utility.h"
#include "project/utility/polygon_utility.h"

namespace project {

/// Draws an isometric cell grid inside the outline of the polygon collider on its object: rising X lines and falling
/// Y lines, each cut to the outline with its ends pulled in to the nearest grid corner.
class BuildLineForIsometricForUI : public Component {
  REFLECTED(BuildLineForIsometricForUI);

  /// Width and height of a cell, in local units.
  Vec2 cellSize;
  Rgba lineColor = Rgba::White();
  uint32_t lineWidth = 2;
  Ref<Material> material;

  /// By start point; one piece each.
  using Pieces = OrderedMap<Vec2, Vec2>;
  static constexpr float kTolerance = 0.001f;

  void OnEnabled() override { BuildLine(); }

  void BuildLine() {
    // Both lines are fetched before the checks below because fetching also clears them: without a
    // collider or a usable cell size, the old grid disappears and does not linger.
    const Ptr<Line> xLine = AddLine("X_Line");
    const Ptr<Line> yLine = AddLine("Y_Line");
    const Ptr<PolygonCollider> collider = Owner()->FindComponent<PolygonCollider>();
    if (!collider) return;
    m_Polygons = PolygonUtility::BuildPolygon(collider, -GetTransform()->Position());
    Vec2 rangeX, rangeY;
    for (const Contour& polygon : m_Polygons) {
      const Vec2 x = PolygonUtility::GetRangeX(polygon), y = PolygonUtility::GetRangeY(polygon);
      rangeX = {std::min(rangeX.x, x.x), std::max(rangeX.y, x.y)};
      rangeY = {std::min(rangeY.x, y.x), std::max(rangeY.y, y.y)};
    }
    const float sx = cellSize.x, sy = cellSize.y;
    // Both sizes are divisors below, so zero or less ends here with empty lines.
    if (sx <= 0 || sy <= 0) return;
    Pieces xPieces, yPieces;
    // An X line is y = x / 2 + 2 * sy * j, so j is lowest at the bottom right of the range and
    // highest at the top left. For x 0 to 4, y 0 to 3 and sy 0.5, j runs from -2 to 3. Rounding
    // outwards may add lines that miss the outline, and those yield no pieces.
    const auto xFirst = static_cast<int32_t>(std::floor((rangeY.x - rangeX.y / 2) / sy / 2));
    const auto xLast = static_cast<int32_t>(std::ceil((rangeY.y - rangeX.x / 2) / sy / 2));
    for (int32_t j = xFirst; j <= xLast; ++j) DrawXLine(j, xPieces);
    // A Y line is x + 2y = 2 * sx * i, so here the extremes are the bottom left and the top right.
    // With the same ranges and sx 1, i runs from 0 to 5.
    const auto yFirst = static_cast<int32_t>(std::floor((2 * rangeY.x + rangeX.x) / sx / 2));
    const auto yLast = static_cast<int32_t>(std::ceil((2 * rangeY.y + rangeX.y) / sx / 2));
    for (int32_t i = yFirst; i <= yLast; ++i) DrawYLine(i, yPieces);

    // Alternates the drawing direction so that one piece ends on the side where the next begins.
    // It is not reset between the two lines.
    bool startFirst = false;
    for (const auto& [line, pieces] : {std::pair{xLine, &xPieces}, std::pair{yLine, &yPieces}}) {
      for (const auto& [start, end] : Sorted(*pieces)) {
        if (startFirst) {
          line->AddPoint({start, end});
        } else {
          line->AddPoint({end, start});
        }
        startFirst = !startFirst;
      }
    }
  }

  Ptr<Line> AddLine(const std::string& name) {
    Ptr<SceneObject> child = Owner()->FindChild(name);
    if (!child) {
      child = SceneObject::Create(name, Owner());
      child->SetLayer(Owner()->Layer());
      child->SetSiblingIndex(0);
      child->GetTransform()->SetLocalPosition({});
    }
    // A line that is already there is only emptied and keeps its own look; width, colour and
    // material are applied just to one created here.
    if (const Ptr<Line> line = child->FindComponent<Line>()) {
      line->ClearPoint();
      return line;
    }
    return child->AddComponent<Line>([&](Line& line) {
      line.SetLineWidth(lineWidth);
      line.SetColor(lineColor);
      if (material) line.SetMaterial(material);
    });
  }

  /// Keys within the tolerance count as equal, so the order is not a strict weak one: an insertion that compares only
  /// neighbours needs no transitivity.
  static std::vector<std::pair<Vec2, Vec2>> Sorted(const Pieces& pieces) {
    const auto before = [](const std::pair<Vec2, Vec2>& a, const std::pair<Vec2, Vec2>& b) {
      const float startA = a.first.x - a.first.y, startB = b.first.x - b.first.y;
      if (std::abs(startA - startB) > kTolerance) return startA < startB;
      const float endA = a.second.x - a.second.y, endB = b.second.x - b.second.y;
      if (std::abs(endA - endB) > kTolerance) return endA < endB;
      // Ties are not swapped, so such pieces keep the order they had in the map.
      return false;
    };
    std::vector<std::pair<Vec2, Vec2>> sorted(pieces.begin(), pieces.end());
    for (size_t i = 1; i < sorted.size(); ++i) {
      for (size_t k = i; k > 0 && before(sorted[k], sorted[k - 1]); --k) std::swap(sorted[k], sorted[k - 1]);
    }
    return sorted;
  }

  /// What tells the two families apart.
  struct Family {
    /// The line's two points, for the crossings.
    Vec2 a, b;
    // Whether an outline edge runs along the grid line, as from (0, 0) to (2, 1) for an X line.
    // Such an edge has no single crossing and is skipped; its neighbours supply the ends.
    bool (*parallel)(Vec2 from, Vec2 to);
    /// The coordinate that the crossings are sorted and snapped by.
    int axis;
    // `slack` forgives a crossing that lies a hair past a corner. It is halved for Y lines, which
    // are measured in y, where a step along the line is half as long as in x.
    float cell, slack;
    // Puts a snapped coordinate back on the grid line.
    Vec2 (*point)(float along, float offset);
    float offset;
  };

  void DrawXLine(int32_t j, Pieces& pieces) {
    const float base = 2 * cellSize.y * static_cast<float>(j);
    Draw({.a = {0, base},
          .b = {1, base + 0.5f},
          .parallel = [](Vec2 a, Vec2 b) { return std::abs(0.5f * (a.x - b.x) + (b.y - a.y)) < kTolerance; },
          .axis = 0,
          .cell = cellSize.x,
          .slack = 0.001f,
          .point = [](float x, float offset) { return Vec2{x, offset + x / 2}; },
          .offset = base},
         pieces);
  }

  // For i = 2 and a cell width of 1 the base is 2 and the line passes through (4, 0) and (2, 1);
  // `point` at y = 1 gives (2, 1) again.
  void DrawYLine(int32_t i, Pieces& pieces) {
    const float base = cellSize.x * static_cast<float>(i);
    Draw({.a = {2 * base, 0},
          .b = {2 * base - 2, 1},
          .parallel = [](Vec2 a, Vec2 b) { return std::abs((a.x - b.x) - 2 * (b.y - a.y)) < kTolerance; },
          .axis = 1,
          .cell = cellSize.y,
          .slack = 0.0005f,
          .point = [](float y, float offset) { return Vec2{2 * (offset - y), y}; },
          .offset = base},
         pieces);
  }

  void Draw(const Family& family, Pieces& pieces) const {
    const auto along = [&](Vec2 point) { return family.axis == 0 ? point.x : point.y; };
    std::vector<std::pair<Vec2, Vec2>> kept;
    for (const Contour& polygon : m_Polygons) {
      std::vector<Vec2> crossings;
      for (size_t k = 0; k < polygon.size(); ++k) {
        const Vec2 from = polygon[k], to = polygon[(k + 1) % polygon.size()];
        if (family.parallel(from, to)) continue;
        if (const auto cross = LineUtility::LineSegmentCrossPoint(family.a, family.b, from, to, kTolerance)) {
          crossings.push_back(*cross);
        }
      }
      if (crossings.size() < 2) continue;
      // After sorting, neighbouring crossings bound one stretch of the grid line, which the
      // pairing below relies on.
      std::ranges::stable_sort(crossings, {}, along);
      const auto onOutline = [&](Vec2 point) { return PolygonUtility::IsInSide(polygon, point, kTolerance); };
      if (onOutline(crossings.back())) {
        for (size_t g = crossings.size() - 1; g > 1;) {
          if (!onOutline(crossings[g - 1]) || !onOutline((crossings[g - 1] + crossings[g]) / 2)) break;
          crossings.erase(crossings.begin() + static_cast<std::ptrdiff_t>(g - 1));
          g = g >= 2 ? g - 2 : 0;
        }
      }
      if (onOutline(crossings.front())) {
        // Drops crossings that merely continue a run along the outline, keeping at least two. With
        // crossings at 0, 1 and 4 and the outline running from 0 to 1, the 1 goes and a single
        // stretch from 0 to 4 remains.
        while (crossings.size() > 2 && onOutline(crossings[1]) && onOutline((crossings[1] + crossings[0]) / 2)) {
          crossings.erase(crossings.begin() + 1);
        }
      }
      for (size_t k = 0; k + 1 < crossings.size();) {
        // The start is rounded up and the end down, so a piece never reaches past its crossings by
        // more than the slack. With a cell of 1, a start at 2.0005 still snaps to 2, not 3.
        const float first = family.cell * std::ceil((along(crossings[k]) - family.slack) / family.cell);
        const float second = family.cell * std::floor((along(crossings[k + 1]) + family.slack) / family.cell);
        // No whole cell fits between the two, as from 2.2 to 2.9, which snaps to 3 and 2. Two
        // equal crossings at a shared vertex also end here.
        if (first >= second) {
          ++k;
          continue;
        }
        const Vec2 start = family.point(first, family.offset), end = family.point(second, family.offset);
        // The midpoint tells a stretch inside the outline from a gap between two arms of a concave
        // one. A kept piece uses up both crossings, so 0, 2, 5, 7 can give 0 to 2 and 5 to 7; a
        // rejected one gives up only the first.
        if (PolygonUtility::IsInInner(polygon, (start + end) / 2, kTolerance)) {
          kept.emplace_back(start, end);
          k += 2;
        } else {
          ++k;
        }
      }
    }
    for (const auto& [start, end] : kept) pieces.Set(start, end);
  }

  Contours m_Polygons;
};

DESCRIBE(BuildLineForIsometricForUI, "Project.Runtime.UI")
    .Field(FIELD(cellSize))
    .Field(FIELD(lineColor))
    .Field(FIELD(lineWidth))
    .Field(FIELD(material));

}  // namespace project
