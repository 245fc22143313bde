/*
 * Takes closed float paths to Clipper's integers and back in order to unite, grow and orient them,
 * and cuts areas into convex pieces. The winding rule in MergeOutlines depends on which way the
 * paths run, which OrientedByNesting settles beforehand; the even-odd rule in Outlines does not.
 * ConvexPieces works on the floats directly and relies on outlines that do not cross, such as
 * those Outlines returns. Nothing is kept between calls.
 */
#include "display/physics/polygons.h"

#include "display/physics/clipper_paths.h"

namespace display {
namespace {

/// Clipper counts in integers; this many go to a world unit.
constexpr double kClipperScale = 1e6;
/// Keeps every coordinate inside Clipper's range.
constexpr float kClipperLimit = 1e9f;

// There are only subject paths, so the first fill rule decides the result; Execute takes a second
// one for the clip paths.
ClipperLib::Paths ClipperUnion(const Contours& paths, ClipperLib::PolyFillType fill) {
  ClipperLib::Clipper clipper;
  clipper.AddPaths(ToClipperPaths(paths, kClipperScale), ClipperLib::ptSubject, true);
  ClipperLib::Paths result;
  clipper.Execute(ClipperLib::ctUnion, result, fill, fill);
  return result;
}

/// An edge of an outline that is not level.
struct SlopedEdge {
  Vec2 low;
  Vec2 high;

  // Divides by the edge's height, so `low` and `high` must differ in y. SlopedEdges sees to that.
  Vec2 AtHeight(float y) const { return {Extrapolate(low.x, high.x, (y - low.y) / (high.y - low.y)), y}; }
};

std::vector<SlopedEdge> SlopedEdges(const Contours& outlines) {
  std::vector<SlopedEdge> edges;
  for (const Contour& path : outlines) {
    for (size_t i = 0; i < path.size(); ++i) {
      const Vec2 a = path[i];
      const Vec2 b = path[(i + 1) % path.size()];
      // Level edges are dropped: they lie on a stop of the sweep and never form the side of a
      // piece.
      if (a.y != b.y) edges.push_back(a.y < b.y ? SlopedEdge{a, b} : SlopedEdge{b, a});
    }
  }
  // Ordered by lower end, so that ConvexPieces can take the edges in with one pass of `nextEdge`.
  std::ranges::stable_sort(edges, {}, [](const SlopedEdge& edge) { return edge.low.y; });
  return edges;
}

std::vector<float> CornerHeights(const Contours& outlines) {
  std::vector<float> heights;
  for (const Contour& path : outlines) {
    for (Vec2 point : path) heights.push_back(point.y);
  }
  std::ranges::sort(heights);
  // Equal heights would make a strip without height between two stops.
  heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
  return heights;
}

}  // namespace

ClipperLib::Path ToClipperPath(const Contour& contour, double scale) {
  const auto scaled = [scale](float value) {
    // Clamped before scaling: 1.5 becomes 1500000 at a scale of 1e6, and the limit becomes 1e15,
    // which still fits 64 bits.
    return RoundToInt64(Clamp(value, -kClipperLimit, kClipperLimit) * scale);
  };
  ClipperLib::Path path;
  for (Vec2 point : contour) path.emplace_back(scaled(point.x), scaled(point.y));
  return path;
}

ClipperLib::Paths ToClipperPaths(const Contours& contours, double scale) {
  ClipperLib::Paths paths;
  for (const Contour& contour : contours) paths.push_back(ToClipperPath(contour, scale));
  return paths;
}

Contours FromClipperPaths(const ClipperLib::Paths& paths, double scale) {
  Contours contours;
  for (const ClipperLib::Path& path : paths) {
    // Fewer than three points bound no area.
    if (path.size() < 3) continue;
    Contour& contour = contours.emplace_back();
    for (const ClipperLib::IntPoint& point : path) {
      contour.push_back({static_cast<float>(point.X / scale), static_cast<float>(point.Y / scale)});
    }
  }
  return contours;
}

float SignedArea(const Contour& path) {
  float doubled = 0;
  // A fan of triangles from the first point. The unit square gives 1 + 1, halved to 1; fewer than
  // three points give 0.
  for (size_t i = 2; i < path.size(); ++i) doubled += Cross(path[i - 1] - path[0], path[i] - path[0]);
  return doubled / 2;
}

bool IsConvex(const Contour& path) {
  const float area = SignedArea(path);
  for (size_t i = 0; i < path.size(); ++i) {
    const Vec2 corner = path[(i + 1) % path.size()];
    // Multiplying by the area makes the test work for either direction. Corners on a straight line
    // give 0 and pass, and so does a path whose area is 0.
    if (Cross(corner - path[i], path[(i + 2) % path.size()] - corner) * area < 0) return false;
  }
  return true;
}

// A map that mirrors also turns the direction of the paths round.
Contours Mapped(Contours paths, const Affine& map) {
  for (Contour& path : paths) {
    for (Vec2& point : path) point = map.Point(point);
  }
  return paths;
}

Contours OrientedByNesting(Contours paths) {
  // Largest first, so that whatever encloses a path stands before it.
  std::ranges::stable_sort(paths, std::greater(), [](const Contour& path) { return std::abs(SignedArea(path)); });
  const ClipperLib::Paths given = ToClipperPaths(paths, kClipperScale);
  std::vector<bool> isHole(paths.size());
  for (size_t inner = 0; inner < paths.size(); ++inner) {
    const bool counterClockwise = ClipperLib::Orientation(given[inner]);
    // Goes back from the nearest in size, so the first path found around this one is the smallest
    // that encloses it.
    for (size_t outer = inner; outer-- > 0;) {
      // Points on the outline give -1, not 0, and count as inside.
      const auto isInside = [&](const auto& point) { return ClipperLib::PointInPolygon(point, given[outer]) != 0; };
      if (!std::ranges::all_of(given[inner], isInside)) continue;
      // A clockwise square in a counter-clockwise one is a hole. A counter-clockwise one inside
      // that hole finds `isHole[outer]` set and bounds an area again.
      isHole[inner] = !isHole[outer] && ClipperLib::Orientation(given[outer]) != counterClockwise;
      break;
    }
    // Leaves areas counter-clockwise and holes clockwise, whichever way they were given.
    if (counterClockwise == isHole[inner]) std::ranges::reverse(paths[inner]);
  }
  return paths;
}

Contours Outlines(const Contours& paths) {
  return FromClipperPaths(ClipperUnion(paths, ClipperLib::pftEvenOdd), kClipperScale);
}

Contours MergeOutlines(const Contours& outlines, float offset, float vertexDistance) {
  // Non-zero filling keeps overlapping areas solid, while a hole that runs the other way cancels
  // its surroundings.
  ClipperLib::Paths merged = ClipperUnion(outlines, ClipperLib::pftNonZero);
  if (offset > 0) {
    ClipperLib::ClipperOffset grower;
    grower.AddPaths(merged, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    grower.Execute(merged, std::min(offset, kClipperLimit) * kClipperScale);
  }
  // Growing leaves steps of its own size where neighbours met along a straight edge.
  ClipperLib::CleanPolygons(merged, 2 * (offset * kClipperScale + 1));

  Contours result;
  for (const Contour& outline : FromClipperPaths(merged, kClipperScale)) {
    // An outline that shrinks below three points comes back empty and is left out.
    if (Contour path = WithoutClosePoints(outline, vertexDistance); !path.empty()) result.push_back(std::move(path));
  }
  return result;
}

Contour WithoutClosePoints(const Contour& path, float distance) {
  Contour kept;
  for (Vec2 point : path) {
    // Measured from the last point kept, not the last one seen: with a distance of 1, points at 0,
    // 0.6 and 1.2 on a line leave 0 and 1.2.
    if (kept.empty() || Distance(kept.back(), point) > distance) kept.push_back(point);
  }
  while (kept.size() > 1 && Distance(kept.back(), kept.front()) <= distance) kept.pop_back();
  return kept.size() >= 3 ? kept : Contour();
}

// A line sweeps upwards, stopping at every corner. Between two stops the edges that it crosses pair up as left and
// right sides, and a piece grows for as long as the same two edges stay a pair.
Contours ConvexPieces(const Contours& outlines) {
  using Sides = std::pair<const SlopedEdge*, const SlopedEdge*>;
  // `crossed` and the map keys point into this vector, so it must not change during the sweep.
  const std::vector<SlopedEdge> edges = SlopedEdges(outlines);
  const std::vector<float> heights = CornerHeights(outlines);

  Contours pieces;
  std::map<Sides, size_t> growing;
  std::vector<const SlopedEdge*> crossed;
  auto nextEdge = edges.begin();
  for (size_t stop = 1; stop < heights.size(); ++stop) {
    const float bottom = heights[stop - 1];
    const float top = heights[stop];
    // Stops are exact copies of the corner heights, so an edge that remains after this spans the
    // whole strip from `bottom` to `top`.
    std::erase_if(crossed, [&](const SlopedEdge* edge) { return edge->high.y <= bottom; });
    for (; nextEdge != edges.end() && nextEdge->low.y <= bottom; ++nextEdge) crossed.push_back(&*nextEdge);
    // Orders by x halfway up the strip. Two edges may share a corner at the bottom or the top,
    // where their x alone would not tell left from right.
    std::ranges::stable_sort(crossed, {},
                             [&](const SlopedEdge* edge) { return edge->AtHeight(bottom).x + edge->AtHeight(top).x; });

    std::map<Sides, size_t> grown;
    for (size_t i = 1; i < crossed.size(); i += 2) {
      const auto [left, right] = Sides{crossed[i - 1], crossed[i]};
      // A pair that was already there in the strip below keeps its piece, and only the top corners
      // move up. A new pair starts a piece at `bottom`.
      const auto [piece, isNew] = growing.try_emplace({left, right}, pieces.size());
      if (isNew) pieces.push_back({left->AtHeight(bottom), right->AtHeight(bottom), {}, {}});
      pieces[piece->second][2] = right->AtHeight(top);
      pieces[piece->second][3] = left->AtHeight(top);
      grown.insert(*piece);
    }
    // Pairs not met in this strip drop out, so their pieces are finished.
    growing = std::move(grown);
  }

  // A triangle has two equal corners here: (0,0), (4,0), (2,2), (2,2) becomes three points.
  for (Contour& piece : pieces) piece = WithoutClosePoints(piece, kDirectionlessLength);
  // Written as a negation so that an area that is not a number goes too, along with emptied
  // pieces.
  std::erase_if(pieces, [](const Contour& piece) { return !(SignedArea(piece) > 0); });
  return pieces;
}

}  // namespace display
