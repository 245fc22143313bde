#include "engine/scene/scene_object.h"
#include "project/common.h"
#include "project/isometric/build/build_area_config.h"
#include "support/orvanta/runtime_fixture.h"

namespace project {
namespace {

using Config = BuildAreaLineConfigForIsometric;
using testing::UnorderedElementsAreArray;

class BuildAreaCells : public RuntimeTest {
 protected:
  void SetUp() override { Start(); }
};

/// The segments of a diamond of two cells along each diagonal with its bottom vertex at `at`; without its last Y
/// segment, the two cells along its upper right edge lose an edge each.
void AddDiamond(Config::Lines& lines, Vec2i at, bool whole) {
  for (const auto& [start, end] : {std::pair<Vec2i, Vec2i>{{-2, 2}, {0, 4}}, {{-1, 1}, {1, 3}}, {{0, 0}, {2, 2}}}) {
    lines.xStartPositions.push_back(start + at);
    lines.xEndPositions.push_back(end + at);
  }
  for (const auto& [start, end] : {std::pair<Vec2i, Vec2i>{{0, 0}, {-2, 2}}, {{1, 1}, {-1, 3}}, {{2, 2}, {0, 4}}}) {
    if (!whole && start == Vec2i{2, 2}) continue;
    lines.yStartPositions.push_back(start + at);
    lines.yEndPositions.push_back(end + at);
  }
}

std::vector<Vec2i> CellsOf(Vec2i at, bool whole) {
  std::vector<Vec2i> cells{{0, 1}, {-1, 2}};
  if (whole) cells.insert(cells.end(), {{1, 2}, {0, 3}});
  for (Vec2i& cell : cells) cell += at;
  return cells;
}

TEST_F(BuildAreaCells, ACellNeedsAllFourEdgesWhetherTheLinesLieCloseOrFarApart) {
  const Ptr<Config> config =
      SceneObject::Create("Config")->AddComponent<Config>([](Config& made) { made.cellSize = {1, 0.5f}; });
  struct Case {
    std::vector<std::pair<Vec2i, bool>> diamonds;
  };
  const std::vector<Case> cases{
      {{{{0, 0}, true}}},
      {{{{0, 0}, false}}},
      {{{{0, 0}, true}, {{4, 0}, false}}},                                     // side by side, sharing a vertex
      {{{{0, 0}, true}, {{1000, 1000}, false}, {{-300'000, 500'000}, true}}},  // most of the bounds hold no point
  };
  for (const Case& each : cases) {
    Config::Lines lines;
    std::vector<Vec2i> expected;
    for (const auto& [at, whole] : each.diamonds) {
      AddDiamond(lines, at, whole);
      const std::vector<Vec2i> cells = CellsOf(at, whole);
      expected.insert(expected.end(), cells.begin(), cells.end());
    }
    config->SetLines(std::move(lines));
    config->CollectCell();
    EXPECT_THAT(config->GetLines()->cells, UnorderedElementsAreArray(expected)) << each.diamonds.size();
  }
}

}  // namespace
}  // namespace project
