/*
 * Checks how a weighted rule tile picks a sprite for each cell: the mix follows the weights, a
 * cell's pick does not change with the shared random sequence, and too few weights fall back to
 * the first sprite. The fixture builds a tile whose sprites are named by their index, paints it
 * over a square of cells and reads the names back, so that picks compare as text. The cell hash is
 * tested alone, against fixed numbers.
 */
#include "project/tilemap/orvanta_custom_rule_tile.h"
#include "project/common.h"

#include "base/system/random.h"
#include "display/tilemap/grid.h"
#include "display/tilemap/tilemap.h"
#include "support/display/drawing_test.h"
#include "support/engine/engine_test.h"

namespace project {
namespace {

using display::GridLayout;
using display::RuleOutput;
using display::Tilemap;

Ref<Sprite> NamedSprite(std::string name) {
  Ref<Sprite> sprite = display::SolidSprite(Rgba32::White(), 2, 2);
  sprite->SetName(std::move(name));
  return sprite;
}

class OrvantaCustomRuleTileTest : public EngineTest {
 protected:
  // The rule gets three sprites whatever the number of weights, so that a caller can make the two
  // counts differ on purpose. The name "2" marks the sprite that weights[2] governs.
  Ref<OrvantaCustomRuleTile> WeightedTile(std::vector<int32_t> weights) {
    Ref<OrvantaCustomRuleTile> tile = Make<OrvantaCustomRuleTile>();
    tile->weightForIndex = std::move(weights);
    tile->defaultSprite = NamedSprite("default");
    tile->tilingRules.push_back({.output = RuleOutput::Random,
                                 .spriteSets = {{.sprites = {NamedSprite("0"), NamedSprite("1"), NamedSprite("2")}}}});
    return tile;
  }
  static Ptr<Tilemap> Painted(const Ref<OrvantaCustomRuleTile>& tile, int size) {
    const Ptr<display::Grid> grid = SceneObject::Create("Grid")->AddComponent<display::Grid>();
    grid->cellLayout = GridLayout::Isometric;
    const Ptr<Tilemap> tilemap = SceneObject::Create("Ground", grid->Owner())->AddComponent<Tilemap>();
    // Half-open around the origin: size 40 covers -20 to 19 on each axis, or 1600 cells, and size
    // 2 covers -1 and 0, or four.
    for (int32_t x = -size / 2; x < size / 2; ++x) {
      for (int32_t y = -size / 2; y < size / 2; ++y) tilemap->SetTile({x, y, 0}, tile);
    }
    return tilemap;
  }
  static std::string SpriteName(const Tilemap& tilemap, Vec3i cell) {
    const Ptr<Sprite> sprite = tilemap.GetSprite(cell);
    return sprite ? sprite->Name() : "-";
  }
};

TEST_F(OrvantaCustomRuleTileTest, WeightsDecideTheMixAndACellKeepsItsPickWhateverElseIsDrawn) {
  const Ptr<Tilemap> tilemap = Painted(WeightedTile({1, 0, 3}), 40);
  std::map<std::string, int> counts;
  std::map<std::string, std::string> picks;
  Random::Shared().Seed(5);
  // The first value after seed 5, from a separate generator; the shared one matches it only if
  // nothing has drawn from it in between.
  const uint64_t expected = Random(5).Bits();
  for (const Vec3i cell : tilemap->Cells()) {
    const std::string name = SpriteName(*tilemap, cell);
    ++counts[name];
    picks[cell.ToString()] = name;
  }
  EXPECT_EQ(Random::Shared().Bits(), expected) << "the picks leave the shared sequence alone";
  EXPECT_FALSE(counts.contains("1"));
  // The weights add up to 4, so sprite 2 should take 3/4 of the cells, about 1200, give or take
  // 80.
  EXPECT_NEAR(counts["2"] / 1600.0, 0.75, 0.05);
  EXPECT_NEAR(counts["0"] / 1600.0, 0.25, 0.05);

  Random::Shared().Seed(12345);
  tilemap->RefreshAllTiles();
  for (const Vec3i cell : tilemap->Cells()) EXPECT_EQ(SpriteName(*tilemap, cell), picks[cell.ToString()]);
}

// Worked by hand in 32-bit arithmetic; the far corners check the wrap and the sign extension of x.
TEST(OrvantaCustomRuleTileSeed, HashesTheCellAsDesigned) {
  EXPECT_EQ(OrvantaCustomRuleTile::CellSeed(0, 0), 485501609u);
  EXPECT_EQ(OrvantaCustomRuleTile::CellSeed(-3, 5), 621793751u);
  EXPECT_EQ(OrvantaCustomRuleTile::CellSeed(70000, -2), 3164039841u);
  EXPECT_EQ(OrvantaCustomRuleTile::CellSeed(INT32_MIN, INT32_MAX), 1567454254u);
}

TEST_F(OrvantaCustomRuleTileTest, FewerWeightsThanSpritesShowTheFirstAndLogEachCell) {
  const Ref<OrvantaCustomRuleTile> tile = WeightedTile({1, 2});
  Random::Shared().Seed(7);
  const uint64_t expected = Random(7).Bits();
  const Ptr<Tilemap> tilemap = Painted(tile, 2);
  for (const Vec3i cell : tilemap->Cells()) EXPECT_EQ(SpriteName(*tilemap, cell), "0");
  EXPECT_EQ(Random::Shared().Bits(), expected) << "the error path restores the generator too";
  // Painting has logged errors as well; clearing them leaves just the one from the direct call
  // below.
  log.Clear();
  (void)tile->RandomIndexForWeight({0, 0, 0}, 3);
  EXPECT_THAT(log.Errors(), testing::ElementsAre(testing::HasSubstr("sprite数量大于已配置的权重数量")));
  log.Clear();
}

}  // namespace
}  // namespace project
