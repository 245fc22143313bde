#include "project/isometric/build/build_area_config.h"
#include "project/common.h"

namespace project {
namespace {

using Config = BuildAreaLineConfigForIsometric;
using Segments = std::vector<std::pair<Vec2i, Vec2i>>;

constexpr Vec2 kScanCell{1, 0.5f};

/// A polygon given along the X scan line through (0, 0): `along` on the line, `across` in y away from it.
std::vector<Vec2> AlongTheLine(std::initializer_list<std::pair<float, float>> points) {
  std::vector<Vec2> polygon;
  for (const auto& [along, across] : points) polygon.push_back({along, 0.5f * along + across});
  return polygon;
}

std::vector<Vec2> Band(float from, float to) { return AlongTheLine({{from, -1}, {to, -1}, {to, 1}, {from, 1}}); }

/// A barrier that the line crosses at `from` and `to`. Its edges are slanted: a crossing with an upright or level edge
/// counts for no barrier.
std::vector<Vec2> Slant(float from, float to) {
  return AlongTheLine({{from - 0.2f, -0.5f}, {to - 0.2f, -0.5f}, {to + 0.2f, 0.5f}, {from + 0.2f, 0.5f}});
}

// Where a region's boundary crosses a scan line several times, and where barriers cut its stretch.
TEST(BuildAreaConfig, AScanLineKeepsEachStretchInsideItsRegionAndOutsideItsBarriers) {
  struct Case {
    const char* name;
    std::vector<Vec2> region;
    std::vector<std::vector<Vec2>> barriers;
    Segments segments;
  };
  // Open at the top, with its notch across the line from 1 to 3.
  const std::vector<Vec2> cup =
      AlongTheLine({{0, -1}, {4, -1}, {4, 1}, {3, 1}, {3, -0.5f}, {1, -0.5f}, {1, 1}, {0, 1}});
  const Case cases[] = {
      {"a cup crossed at both sides of its notch", cup, {}, {{{0, 0}, {1, 1}}, {{3, 3}, {4, 4}}}},
      {"a barrier that begins with the stretch", Band(-0.5f, 4), {Slant(-0.3f, 2)}, {{{2, 2}, {4, 4}}}},
      {"a barrier inside the stretch", Band(-0.5f, 4), {Slant(1, 2)}, {{{0, 0}, {1, 1}}, {{2, 2}, {4, 4}}}},
      // Its last edge, back to the first vertex, is one of the two that the line crosses.
      {"a triangle", AlongTheLine({{-0.5f, -1}, {4.5f, -1}, {-0.5f, 2}}), {}, {{{0, 0}, {2, 2}}}},
      {"a barrier beside the stretch", Band(-0.5f, 4), {Slant(5, 7)}, {{{0, 0}, {4, 4}}}},
      {"a barrier over the whole stretch", Band(-0.5f, 4), {Slant(-0.3f, 4.3f)}, {}},
      {"a barrier that ends with the stretch", Band(-0.5f, 4), {Slant(2, 4.3f)}, {{{0, 0}, {2, 2}}}},
  };
  for (const Case& each : cases) {
    Config::SegmentMap result;
    Config::CollectXLine(kScanCell, 0, 0, {each.region}, each.barriers, result);
    EXPECT_EQ(Segments(result.begin(), result.end()), each.segments) << each.name;
  }
}

}  // namespace
}  // namespace project
