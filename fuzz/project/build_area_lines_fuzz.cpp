// The scan lines of a build area, over any region and barrier polygons: crossing, degenerate, nested or touching ones
// included. Each stretch must come out as a proper lattice segment along its diagonal.
#include "project/isometric/build/build_area_config.h"
#include "support/fuzz.h"

using namespace project;

FUZZ(std::string_view bytes) {
  using Config = BuildAreaLineConfigForIsometric;
  // Each polygon: a count byte, then that many points of two signed bytes, in quarters of a world unit.
  Config::Polygons polygons[2];
  size_t at = 0;
  for (int which = 0; at < bytes.size(); which = 1 - which) {
    const size_t count = static_cast<uint8_t>(bytes[at++]) % 12;
    auto& polygon = polygons[which].emplace_back();
    for (size_t k = 0; k < count && at + 1 < bytes.size(); ++k, at += 2) {
      polygon.push_back({static_cast<int8_t>(bytes[at]) / 4.0f, static_cast<int8_t>(bytes[at + 1]) / 4.0f});
    }
  }
  constexpr Vec2 kCellSize{1, 0.5f};
  Config::SegmentMap x, y;
  Config::CollectXLine(kCellSize, -80, 80, polygons[0], polygons[1], x);
  Config::CollectYLine(kCellSize, -80, 80, polygons[0], polygons[1], y);
  for (const auto& [start, end] : x) {
    if (end.x - start.x < 1 || end.y - start.y != end.x - start.x) std::abort();
  }
  for (const auto& [start, end] : y) {
    if (start.x - end.x < 1 || end.y - start.y != start.x - end.x) std::abort();
  }
}
