/*
 * Checks tilemaps from cell arithmetic up to drawn pixels. The cases build a grid with a tilemap
 * below it, in code or from a scene file, paint cells with plain or rule tiles, and read the
 * result back through the tilemap, its collider, its renderer or a navigation surface built from
 * it. Sprites carry names, so the name found at a cell tells which tile or rule supplied its data.
 * Order matters in places: the collider tests step physics before they query points, and the
 * object tests step frames before they expect a removed cell's object to be gone.
 */
#include "display/tilemap/tilemap.h"
#include "display/common.h"

#include <numeric>
#include <set>

#include "base/system/random.h"
#include "display/navigation/navigation_agent.h"
#include "display/navigation/navigation_surface.h"
#include "display/physics/composite_collider.h"
#include "display/physics/physics.h"
#include "display/render/components/camera.h"
#include "display/render/frame_renderer.h"
#include "display/tilemap/rule_tile.h"
#include "display/tilemap/tilemap_collider.h"
#include "display/tilemap/tilemap_renderer.h"
#include "engine/assets/scenes.h"
#include "engine/scene/instantiate.h"
#include "support/display/drawing_test.h"
#include "support/engine/temp_content.h"

namespace display {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Defaults to the Grid collider, so a tile with no sprite at all still fills its cell as a shape;
// the collider and composite tests rely on this for their ground.
Ref<Tile> PlainTile(Ref<Sprite> sprite = nullptr, TileColliderType collider = TileColliderType::Grid) {
  Ref<Tile> tile = Make<Tile>();
  tile->sprite = std::move(sprite);
  tile->colliderType = collider;
  return tile;
}

// The sprites are all white and 2 by 2, so the name is what tells them apart when a test looks at
// a cell.
Ref<Sprite> NamedSprite(std::string name) {
  Ref<Sprite> sprite = SolidSprite(Rgba32::White(), 2, 2);
  sprite->SetName(std::move(name));
  return sprite;
}

// Gives "-" when the cell has no sprite, which is so both for an empty cell and for one whose tile
// supplies none; a test that must tell those two apart has to ask HasTile or GetTileData instead.
std::string SpriteName(const Tilemap& tilemap, Vec3i cell) {
  const Ptr<Sprite> sprite = tilemap.GetSprite(cell);
  return sprite ? sprite->Name() : "-";
}

class TilemapTest : public EngineTest {
 protected:
  // The tilemap goes on a child of the grid's object because it takes its layout from the grid
  // above it; a tilemap without one throws when asked for a position. Layout and cell size are set
  // before the tilemap exists, so it starts with the right ones.
  static Ptr<Tilemap> AddTilemap(GridLayout layout = GridLayout::Rectangle, Vec3 cellSize = {1, 1, 0}) {
    const Ptr<Grid> grid = SceneObject::Create("Grid")->AddComponent<Grid>();
    grid->cellLayout = layout;
    grid->cellSize = cellSize;
    return SceneObject::Create("Map", grid->Owner())->AddComponent<Tilemap>();
  }
};

// A box holds the cell at its position and none at its end.
TEST(CellBoxes, HoldTheirFirstCellsAndNotTheirEnds) {
  // A position of (-1, 4, 0) and a size of (3, 3, 1) hold x from -1 to 1, y from 4 to 6 and z at 0
  // alone.
  const CellBox box{{-1, 4, 0}, {3, 3, 1}};
  // The two cells inside are the first and the last of the box. Each of those outside leaves it by
  // one step along a single axis, so a wrong comparison on one side of one axis fails a case of
  // its own.
  const std::pair<Vec3i, bool> cases[] = {{{-1, 4, 0}, true},  {{1, 6, 0}, true},   {{2, 4, 0}, false},
                                          {{-1, 7, 0}, false}, {{-1, 4, 1}, false}, {{-2, 4, 0}, false},
                                          {{-1, 3, 0}, false}, {{-1, 4, -1}, false}};
  for (const auto& [cell, inside] : cases) EXPECT_EQ(box.Contains(cell), inside) << testing::PrintToString(cell);
}

TEST_F(TilemapTest, CellsMapToTheGridAndBack) {
  struct Case {
    GridLayout layout;
    Vec3 cellSize;
    Vec3i cell;
    Vec3 origin;
  };
  // In the isometric layout a step in x goes half a cell right and half a cell up, and a step in y
  // half a cell left and half a cell up. Cell (-3, 5, 2) of size (2, 1, 1) thus lies at x = (-3 -
  // 5) * 1 = -8, y = (-3 + 5) * 0.5 = 1, with z = 2 * 1 = 2.
  for (const auto& [layout, cellSize, cell, origin] : {
           Case{GridLayout::Rectangle, {2, 1, 0}, {3, -2, 0}, {6, -2, 0}},
           Case{GridLayout::Isometric, {2, 1, 0}, {0, 0, 0}, {0, 0, 0}},
           Case{GridLayout::Isometric, {2, 1, 0}, {1, 0, 0}, {1, 0.5f, 0}},
           Case{GridLayout::Isometric, {2, 1, 0}, {0, 1, 0}, {-1, 0.5f, 0}},
           Case{GridLayout::Isometric, {2, 1, 1}, {-3, 5, 2}, {-8, 1, 2}},
       }) {
    const Ptr<Tilemap> tilemap = AddTilemap(layout, cellSize);
    // Moving the grid makes local and world positions differ, so a conversion that mixed the two
    // up would be off by 10 in x.
    tilemap->Owner()->Parent()->GetTransform()->SetPosition({10, 0, 0});
    EXPECT_EQ(tilemap->CellToLocal(cell), origin) << cell.ToString();
    EXPECT_EQ(tilemap->CellToWorld(cell), origin + Vec3(10, 0, 0)) << cell.ToString();
    // The way back starts from the cell's centre, since its origin is a corner shared with its
    // neighbours, where rounding could choose any of them.
    EXPECT_EQ(tilemap->WorldToCell(tilemap->GetCellCenterWorld(cell)), cell) << cell.ToString();
    // A hair inside the cell's lower or left edge still belongs to it.
    const Vec3 inside = tilemap->LayoutGrid().CellToLocal(cell, {0.01f, 0.01f, 0.5f});
    EXPECT_EQ(tilemap->LocalToCell(inside), cell);
  }
  // The position comes from the grid, so a tilemap with no grid above it has no answer to give and
  // throws.
  EXPECT_THROW(SceneObject::Create("Loose")->AddComponent<Tilemap>()->CellToLocal({}), Error);
}

// A file lists its rows from the top down, as they look on screen, and the origin names the cell
// at the left of the last row. Here "g g" is the row y = 4, "gwg" is y = 5 and "ww." is y = 6,
// each starting at x = -1.
TEST_F(TilemapTest, FilesPaintRowsOfKeysAndCopiesKeepThem) {
  TempContent content;
  content.Write("tiles/grass.asset", R"({"$type": "Tile", "colliderType": "Grid"})");
  content.Write("tiles/water.asset", R"({"$type": "Tile", "colliderType": "None"})");
  content.Write("island.scene", R"({"objects": {"Grid": {
    "components": {"Grid": {"cellLayout": "Isometric", "cellSize": [2, 1]}},
    "children": {"Ground": {"components": {"Tilemap": {
      "palette": [["g", "tiles/grass"], ["w", "tiles/water"]],
      "origin": [-1, 4],
      "rows": ["ww.", "gwg", "g g"]}}}}}}})");
  const Ptr<Tilemap> tilemap = Scenes::Load("island")->Roots().at(0)->Child(0)->FindComponent<Tilemap>();
  // Two cells in the top row, three in the middle and two in the bottom one; both the dot and the
  // space leave a cell empty.
  EXPECT_EQ(tilemap->TileCount(), 7);
  EXPECT_EQ(tilemap->GetTile({-1, 4, 0})->Name(), "grass");
  EXPECT_EQ(tilemap->GetTile({0, 5, 0})->Name(), "water");
  EXPECT_EQ(tilemap->GetTile({-1, 6, 0})->Name(), "water");
  EXPECT_FALSE(tilemap->HasTile({1, 6, 0}));
  EXPECT_FALSE(tilemap->HasTile({0, 4, 0}));
  // The empty cells at (1, 6) and (0, 4) don't shrink the bounds, because other cells still reach
  // each of the box's sides.
  EXPECT_EQ(tilemap->CellBounds(), (CellBox{{-1, 4, 0}, {3, 3, 1}}));
  EXPECT_EQ(tilemap->GetColliderType({1, 5, 0}), TileColliderType::Grid);

  // The copy is made from the tilemap in memory and not read from the file again, so its cells
  // have to be carried over by the copying itself.
  const Ptr<Tilemap> copy = Instantiate(tilemap->Owner())->FindComponent<Tilemap>();
  EXPECT_EQ(copy->TileCount(), 7);
  EXPECT_EQ(copy->GetTile({0, 5, 0})->Name(), "water");

  // A rule tile in a file: "Grid" at the cell below another of its kind, else "Sprite".
  content.Write("tiles/cliff.asset", R"({"$type": "IsometricRuleTile", "defaultColliderType": "Sprite",
    "tilingRules": [{"neighbors": ["Any", "This"], "matching": "Fixed", "output": "Single", "colliderType": "Grid"}]})");
  content.Write("rock.scene", R"({"objects": {"Grid": {"components": {"Grid": {}},
    "children": {"Rock": {"components": {"Tilemap": {"palette": [["c", "tiles/cliff"]], "rows": ["c", "c"]}}}}}}})");
  // With no origin given the last row is y = 0, so the two cliffs stand at (0, 0) and (0, 1). The
  // second entry of "neighbors" is the cell above, and the entries left out ask for nothing, so
  // the rule holds at (0, 0) only.
  const Ptr<Tilemap> cliff = Scenes::Load("rock")->Roots().at(0)->Child(0)->FindComponent<Tilemap>();
  EXPECT_EQ(cliff->GetColliderType({0, 0, 0}), TileColliderType::Grid);
  EXPECT_EQ(cliff->GetColliderType({0, 1, 0}), TileColliderType::Sprite);

  content.Write("bad.scene", R"({"objects": {"Grid": {"components": {"Grid": {}},
    "children": {"Ground": {"components": {"Tilemap": {"palette": [["g", "tiles/grass"]], "rows": ["gx"]}}}}}}})");
  const Ptr<Tilemap> bad = Scenes::Load("bad")->Roots().at(0)->Child(0)->FindComponent<Tilemap>();
  // A key that the palette lacks costs just its own cell: the "g" before it is still painted. The
  // error counts rows and places from 1, so the second character of "gx" is reported at 2.
  EXPECT_EQ(bad->TileCount(), 1);
  EXPECT_THAT(log.Errors(), ElementsAre(testing::HasSubstr("row 1 of the tilemap has the key \"x\" at 2")));
  log.Clear();
}

// Packing cells into blocks makes rounding toward zero a danger: -1 and 1 could then land in the
// same block, or one cell could answer for another. The test fills cells around such edges, checks
// the gaps between them, then empties the map to see that counts and bounds follow.
TEST_F(TilemapTest, CellsOnEitherSideOfZeroAndOfBlockEdgesStayApart) {
  // Cells are kept in blocks of neighbours; these lie on both sides of block edges, below zero too, at two heights.
  const std::vector<int32_t> coordinates{-33, -17, -16, -15, -1, 0, 1, 15, 16, 17, 31, 32};
  const Ptr<Tilemap> tilemap = AddTilemap();
  const Ref<Tile> low = PlainTile(NamedSprite("low")), high = PlainTile(NamedSprite("high"));
  // The height follows the parity of x + y, even at 0 and odd at 1. The test against zero also
  // holds below zero, where an odd sum leaves -1: (-16, -17) gives -33 and so lies at height 1
  // with the "high" tile.
  for (const int32_t x : coordinates) {
    for (const int32_t y : coordinates)
      tilemap->SetTile({x, y, (x + y) % 2 == 0 ? 0 : 1}, (x + y) % 2 == 0 ? low : high);
  }
  const int total = static_cast<int>(coordinates.size() * coordinates.size());
  EXPECT_EQ(tilemap->TileCount(), total);
  EXPECT_EQ(tilemap->Cells().size(), static_cast<size_t>(total));
  // From -33 to 32 there are 66 cells along each axis, and the two heights 0 and 1 make the depth
  // 2.
  EXPECT_EQ(tilemap->CellBounds(), (CellBox{{-33, -33, 0}, {66, 66, 2}}));
  EXPECT_EQ(SpriteName(*tilemap, {-16, -17, 1}), "high");
  EXPECT_EQ(SpriteName(*tilemap, {-16, -16, 0}), "low");
  // The same column is filled at height 0, so this fails if the height is dropped when a cell is
  // looked up.
  EXPECT_FALSE(tilemap->HasTile({-16, -16, 1}));
  EXPECT_FALSE(tilemap->HasTile({-2, 0, 0}));
  EXPECT_FALSE(tilemap->HasTile({2, 0, 0}));

  // Copied while the map is full, so that emptying the first map afterwards shows whether the two
  // share their cells.
  const Ptr<Tilemap> copy = Instantiate(tilemap->Owner())->FindComponent<Tilemap>();
  for (const int32_t x : coordinates) {
    for (const int32_t y : coordinates) tilemap->SetTile({x, y, (x + y) % 2 == 0 ? 0 : 1}, nullptr);
  }
  // This cell held "low" before. The new tile must show here while the copy still shows "low", and
  // the bounds must close in on this one cell instead of remembering the erased ones.
  tilemap->SetTile({-1, -1, 0}, high);
  EXPECT_EQ(tilemap->TileCount(), 1);
  EXPECT_EQ(tilemap->CellBounds(), (CellBox{{-1, -1, 0}, {1, 1, 1}}));
  EXPECT_EQ(SpriteName(*tilemap, {-1, -1, 0}), "high");
  EXPECT_EQ(copy->TileCount(), total);
  EXPECT_EQ(SpriteName(*copy, {-1, -1, 0}), "low");
  EXPECT_EQ(SpriteName(*copy, {32, -33, 1}), "high");
}

// What a rule tile shows depends on the cells around it, so setting or clearing one cell must also
// renew the data of its neighbours. Only (1, 0, 0) changes after the first step here, while the
// checks watch (0, 0, 0).
TEST_F(TilemapTest, ChangedTilesRefreshTheirNeighbours) {
  // Shows "joined" where another of its kind lies to its right, else "alone".
  const Ref<IsometricRuleTile> path = Make<IsometricRuleTile>();
  path->defaultSprite = NamedSprite("alone");
  path->tilingRules.push_back(
      {.neighbors = {RuleNeighbor::Any, RuleNeighbor::Any, RuleNeighbor::Any, RuleNeighbor::Any, RuleNeighbor::This},
       .spriteSets = {{.sprites = {NamedSprite("joined")}}}});
  const Ptr<Tilemap> tilemap = AddTilemap(GridLayout::Isometric);
  tilemap->SetTile({0, 0, 0}, path);
  EXPECT_EQ(SpriteName(*tilemap, {0, 0, 0}), "alone");
  // The version has to grow with a change, so that a reader who kept the old number can tell that
  // the cells are no longer the same.
  const uint64_t version = tilemap->Version();
  tilemap->SetTile({1, 0, 0}, path);
  EXPECT_GT(tilemap->Version(), version);
  EXPECT_EQ(SpriteName(*tilemap, {0, 0, 0}), "joined");
  EXPECT_EQ(SpriteName(*tilemap, {1, 0, 0}), "alone");
  // A tile of another kind doesn't satisfy This, so the neighbour falls back to its default just
  // as it does for an empty cell.
  tilemap->SetTile({1, 0, 0}, PlainTile());
  EXPECT_EQ(SpriteName(*tilemap, {0, 0, 0}), "alone");
  tilemap->SetTile({1, 0, 0}, path);
  tilemap->SetTile({1, 0, 0}, nullptr);
  EXPECT_EQ(SpriteName(*tilemap, {0, 0, 0}), "alone");
  // An emptied cell gives a null pointer and not blank data, so callers must check before they
  // read through it.
  EXPECT_EQ(tilemap->GetTileData({1, 0, 0}), nullptr);
}

/// Counts the times that the data of its cells is made.
class CountedTile : public Tile {
  REFLECTED(CountedTile);

 public:
  // Mutable because GetTileData is const, as the base class declares it, and still has to count
  // its calls.
  mutable int made = 0;

  // Counts first and then leaves the data to the base class, so the tile looks just like a plain
  // one.
  void GetTileData(Vec3i cell, const Tilemap& tilemap, TileData& data) const override {
    ++made;
    Tile::GetTileData(cell, tilemap, data);
  }
};
DESCRIBE(CountedTile, "Engine.Test");

// A cell's data is made when it is first looked at after a change, and looks after that read what was made.
TEST_F(TilemapTest, ACellsDataIsMadeOnceForEachChange) {
  const Ref<CountedTile> tile = Make<CountedTile>();
  tile->sprite = NamedSprite("sand");
  const Ptr<Tilemap> tilemap = AddTilemap();
  tilemap->SetTile({0, 0, 0}, tile);
  EXPECT_EQ(SpriteName(*tilemap, {0, 0, 0}), "sand");
  // Taken as the baseline rather than fixed at 1, since what matters is that further looks add
  // nothing, not how many calls the first look needed.
  const int made = tile->made;
  EXPECT_GE(made, 1);
  for (int look = 0; look < 3; ++look) EXPECT_EQ(SpriteName(*tilemap, {0, 0, 0}), "sand");
  EXPECT_EQ(tile->made, made);
  const Ref<CountedTile> grass = Make<CountedTile>();
  grass->sprite = NamedSprite("grass");
  tilemap->SetTile({0, 0, 0}, grass);
  for (int look = 0; look < 3; ++look) EXPECT_EQ(SpriteName(*tilemap, {0, 0, 0}), "grass");
  // A second tile set on the same cell is asked just as often as the first was, so the change
  // discarded the old data once and the three looks shared the new.
  EXPECT_EQ(grass->made, made);

  // A tile changed in place is asked again once the cells are told to.
  tilemap->SetTile({5, 0, 0}, grass);
  EXPECT_EQ(SpriteName(*tilemap, {5, 0, 0}), "grass");
  // The tilemap isn't told when a tile's own fields change, so the cells keep the data they made
  // earlier, and "grass" still shows until RefreshAllTiles makes them ask again.
  grass->sprite = NamedSprite("meadow");
  EXPECT_EQ(SpriteName(*tilemap, {0, 0, 0}), "grass");
  tilemap->RefreshAllTiles();
  EXPECT_EQ(SpriteName(*tilemap, {0, 0, 0}), "meadow");
  EXPECT_EQ(SpriteName(*tilemap, {5, 0, 0}), "meadow");
}

// Neighbours are listed row by row from the top, without the cell itself: entry 1 is the cell
// above, 4 the one to the right and 6 the one below. Each case places a single neighbour and says
// whether the pattern, moved as the rule allows, fits it.
TEST_F(TilemapTest, RulesMatchTurnedAndMirroredAndTurnTheirSprites) {
  // The pattern asks for one of its kind above, and for nothing of it below.
  struct Case {
    RuleTransform matching;
    Vec2i neighbour;
    bool matches;
    Vec2 spriteX, spriteY;
  };
  // Where a case matches, the sprite's y axis points at the neighbour, since the pattern's "above"
  // was carried there. With Rotated and a neighbour at (-1, 0), a quarter turn to the left takes
  // up to left and right to up, giving the axes (0, 1) and (-1, 0). Cases that fail leave the axes
  // out, as they aren't compared.
  for (const auto& [matching, neighbour, matches, spriteX, spriteY] : {
           Case{RuleTransform::Fixed, {0, 1}, true, {1, 0}, {0, 1}},
           Case{RuleTransform::Fixed, {1, 0}, false},
           Case{RuleTransform::Rotated, {-1, 0}, true, {0, 1}, {-1, 0}},
           Case{RuleTransform::Rotated, {0, -1}, true, {-1, 0}, {0, -1}},
           Case{RuleTransform::Rotated, {1, 0}, true, {0, -1}, {1, 0}},
           Case{RuleTransform::MirrorX, {0, -1}, false},
           Case{RuleTransform::MirrorY, {0, -1}, true, {1, 0}, {0, -1}},
           Case{RuleTransform::MirrorXY, {0, -1}, true, {1, 0}, {0, -1}},
           Case{RuleTransform::MirrorXY, {1, 0}, false},
       }) {
    const Ref<IsometricRuleTile> tile = Make<IsometricRuleTile>();
    tile->defaultSprite = NamedSprite("default");
    // The sprite and the None collider belong to the rule alone, so either one shows that the rule
    // was applied. The default's collider is Sprite without being set here.
    tile->tilingRules.push_back(
        {.neighbors = {RuleNeighbor::Any, RuleNeighbor::This, RuleNeighbor::Any, RuleNeighbor::Any, RuleNeighbor::Any,
                       RuleNeighbor::Any, RuleNeighbor::NotThis},
         .matching = matching,
         .spriteSets = {{.sprites = {NamedSprite("matched")}}},
         .colliderType = TileColliderType::None});
    const Ptr<Tilemap> tilemap = AddTilemap(GridLayout::Isometric);
    tilemap->SetTile({}, tile);
    // The same tile goes into the neighbouring cell to satisfy This. The cell opposite stays
    // empty, which is enough to satisfy NotThis.
    tilemap->SetTile({neighbour.x, neighbour.y, 0}, tile);
    const TileData& data = *tilemap->GetTileData({});
    const std::string label = Format("{0} {1}, {2}", static_cast<int>(matching), neighbour.x, neighbour.y);
    EXPECT_EQ(data.sprite->Name(), matches ? "matched" : "default") << label;
    EXPECT_EQ(data.colliderType, matches ? TileColliderType::None : TileColliderType::Sprite) << label;
    // The transform is locked whether or not a rule matched, so a transform set on the cell can't
    // undo the turn that a rule chose.
    EXPECT_TRUE(HasFlag(data.flags, TileFlags::LockTransform)) << label;
    if (!matches) continue;
    EXPECT_EQ(data.transform.x.XY(), spriteX) << label;
    EXPECT_EQ(data.transform.y.XY(), spriteY) << label;
  }
}

TEST_F(TilemapTest, BothMirrorsTurnOverAtTheSameNoiseAsOneMirrorAlone) {
  // At the noise's lattice points the value is exactly a half; there, as everywhere, the mirrors agree, and a mirror
  // alone turns over at the same noise across either axis.
  std::set<bool> seen;
  // At a scale of 0.5 the cells whose coordinates are both even fall on the lattice points, 9 of
  // these 36. A comparison that treats exactly a half differently in one mode than in another
  // would fail there and might pass elsewhere.
  for (int32_t x = 0; x < 6; ++x) {
    for (int32_t y = 0; y < 6; ++y) {
      const Vec3i cell{x, y, 0};
      const Affine one = IsometricRuleTile::RandomTransform(RuleTransform::MirrorX, {}, 0.5f, cell);
      const Affine both = IsometricRuleTile::RandomTransform(RuleTransform::MirrorXY, {}, 0.5f, cell);
      const Affine upright = IsometricRuleTile::RandomTransform(RuleTransform::MirrorY, {}, 0.5f, cell);
      // The x axis decides left and right, so mirroring on both axes must flip it for the same
      // cells as MirrorX alone does.
      EXPECT_EQ(both.x, one.x) << cell.ToString();
      // MirrorY flips the y axis instead, so the signs of the two axes are compared and not the
      // axes themselves.
      EXPECT_EQ(upright.y.y < 0, one.x.x < 0) << cell.ToString();
      seen.insert(one.x.x < 0);
    }
  }
  // Without this the checks above would also pass if no cell were mirrored at all.
  EXPECT_EQ(seen.size(), 2u) << "some cells are mirrored and some are not";
}

TEST_F(TilemapTest, ACellsOwnTransformAndColourStandUnlessItsTileLocksThem) {
  const Ptr<Tilemap> tilemap = AddTilemap(GridLayout::Isometric, {2, 1, 0});
  const Ref<Tile> plain = PlainTile(NamedSprite("plain")), locked = PlainTile(NamedSprite("locked"));
  // The flags are cleared explicitly so that the cell's own transform and colour count, whatever
  // flags a new tile starts with.
  plain->flags = TileFlags::None;
  locked->flags = TileFlags::LockTransform | TileFlags::LockColor;
  locked->color = Rgba{1, 0, 0, 1};
  tilemap->SetTile({0, 0, 0}, plain);
  tilemap->SetTile({1, 0, 0}, locked);
  // A quarter turn to the left: right becomes up and up becomes left. The parts left out keep the
  // defaults of Affine.
  const Affine turned{.x = {0, 1, 0}, .y = {-1, 0, 0}};
  for (const Vec3i cell : {Vec3i{0, 0, 0}, Vec3i{1, 0, 0}}) {
    // Both cells are given the same transform and colour. The locked one accepts the calls, but
    // its data goes on showing the tile's own values: the x axis (1, 0, 0) and red.
    tilemap->SetTransformMatrix(cell, turned);
    tilemap->SetColor(cell, Rgba{0, 1, 0, 1});
  }
  EXPECT_EQ(tilemap->GetTileData({0, 0, 0})->transform.x, turned.x);
  EXPECT_EQ(tilemap->GetTileData({0, 0, 0})->color, (Rgba{0, 1, 0, 1}));
  EXPECT_EQ(tilemap->GetTileData({1, 0, 0})->transform.x, (Vec3{1, 0, 0}));
  EXPECT_EQ(tilemap->GetTileData({1, 0, 0})->color, (Rgba{1, 0, 0, 1}));
}

// A rule that matches stands even without sprites: the cell shows none, not the default.
TEST_F(TilemapTest, ARuleWithoutSpritesShowsNone) {
  const Ptr<Tilemap> tilemap = AddTilemap(GridLayout::Isometric);
  for (const RuleOutput output : {RuleOutput::Single, RuleOutput::Random, RuleOutput::RandomAnimation}) {
    // One run has no sprite set at all and the other has one set with no sprites in it. They are
    // separate cases, since code that takes the first set fails on the former and code that takes
    // a sprite from it fails on the latter.
    for (const std::vector<TileSpriteSet>& sets : {std::vector<TileSpriteSet>{}, std::vector<TileSpriteSet>(1)}) {
      SCOPED_TRACE(Format("output {0}, {1} sets", static_cast<int>(output), sets.size()));
      const Ref<IsometricRuleTile> tile = Make<IsometricRuleTile>();
      tile->defaultSprite = NamedSprite("still");
      // The rule names no neighbours, so it matches wherever the tile stands, and the default
      // sprite "still" must not come back in its place.
      tile->tilingRules.push_back({.output = output, .spriteSets = sets});
      tilemap->SetTile({}, tile);
      EXPECT_EQ(SpriteName(*tilemap, {}), "-");
    }
  }
}

/// Picks by weight, from the shared generator seeded by the cell, as a game's own rule tile does.
class WeightedRuleTile : public IsometricRuleTile {
  REFLECTED(WeightedRuleTile);

 public:
  // One weight for each sprite of the set, in the same order. There must be at least as many
  // weights as sprites, since Pick reads that many, and a sprite with weight 0 isn't picked.
  std::vector<int32_t> weights;

  // The base class fills in everything first, so the collider, flags and transform of the rule
  // stand and only the sprite is replaced.
  void GetTileData(Vec3i cell, const Tilemap& tilemap, TileData& data) const override {
    IsometricRuleTile::GetTileData(cell, tilemap, data);
    Affine transform;
    // The rule is looked up a second time because the base call doesn't hand back which one it
    // used. The transform that comes with it is dropped, as the data already holds it.
    const TilingRule* rule = Match(cell, tilemap, transform);
    // With no rule, or one whose output isn't Random, the sprite that the base class chose stays.
    if (!rule || rule->output != RuleOutput::Random) return;
    const auto& sprites = rule->spriteSets.front().sprites;
    data.sprite = sprites[Pick(cell, static_cast<int>(sprites.size()))];
  }

  // Seeds the shared generator from the cell, draws once and puts the old state back. The pick is
  // therefore a function of the cell and the weights, and other users of the generator see no gap
  // in their sequence.
  int Pick(Vec3i cell, int length) const {
    Random& shared = Random::Shared();
    const uint64_t saved = shared.State();
    // Going through uint32_t makes a negative coordinate wrap to 32 bits instead of spreading its
    // sign over the upper half of the seed. The height takes no part, so cells above each other
    // draw the same number.
    shared.Seed(static_cast<uint64_t>(static_cast<uint32_t>(cell.x)) * 73856093 ^ static_cast<uint32_t>(cell.y));
    int32_t left = shared.Int32(0, std::reduce(weights.begin(), weights.begin() + length));
    // Restored straight after the one draw and before the loop, which can return from its middle.
    shared.Restore(saved);
    // Takes the weights off the draw from the last sprite to the first and stops where it falls
    // below zero. With the weights 1, 0, 3, a draw of 0, 1 or 2 ends at sprite 2, while a 3 comes
    // down to 0 there, stays 0 at sprite 1 and reaches -1 at sprite 0.
    for (int index = length - 1; index >= 0; --index) {
      if ((left -= weights[index]) < 0) return index;
    }
    return length - 1;
  }
};
DESCRIBE(WeightedRuleTile, "Engine.Test").Field(FIELD(weights));

// Both ways of picking have to depend on the cell alone: one tile by weights through the shared
// generator, the other by noise. The test disturbs the generator while it paints and again before
// it refreshes, and expects the same sprites each time.
TEST_F(TilemapTest, ARuleTilePicksTheSameForACellWhateverElseIsDrawn) {
  const Ref<WeightedRuleTile> weighted = Make<WeightedRuleTile>();
  weighted->weights = {1, 0, 3};
  const Ref<IsometricRuleTile> noisy = Make<IsometricRuleTile>();
  for (IsometricRuleTile* tile : {static_cast<IsometricRuleTile*>(weighted.Get()), noisy.Get()}) {
    tile->tilingRules.push_back({.output = RuleOutput::Random,
                                 .spriteSets = {{.sprites = {NamedSprite("0"), NamedSprite("1"), NamedSprite("2")}}},
                                 .perlinScale = 0.3f});
  }
  const Ptr<Tilemap> left = AddTilemap(GridLayout::Isometric);
  const Ptr<Tilemap> right = AddTilemap(GridLayout::Isometric);
  std::map<std::string, int> counts;
  std::set<std::string> noisyPicks;
  for (int32_t x = 0; x < 40; ++x) {
    for (int32_t y = 0; y < 40; ++y) {
      left->SetTile({x, y, 0}, weighted);
      right->SetTile({x, y, 0}, noisy);
      // Moves the shared sequence on between cells, as other code in a running game would.
      Random::Shared().Bits();
    }
  }
  // After this seed, the first number drawn from the shared generator must equal the first of a
  // separate one with the same seed, even though 1600 cells are looked at in between.
  Random::Shared().Seed(99);
  const uint64_t expected = Random(99).Bits();
  for (const Vec3i cell : left->Cells()) {
    ++counts[SpriteName(*left, cell)];
    noisyPicks.insert(SpriteName(*right, cell));
  }
  EXPECT_EQ(Random::Shared().Bits(), expected) << "the picks leave the shared sequence alone";
  EXPECT_FALSE(counts.contains("1"));
  // Sprite 2 has 3 of the 4 parts of the weight, so about 1200 of the 1600 cells should show it;
  // the tolerance allows 80 cells either way.
  EXPECT_NEAR(counts["2"] / 1600.0, 0.75, 0.05);
  EXPECT_THAT(noisyPicks, ElementsAre("0", "1", "2"));

  for (const Vec3i cell : {Vec3i{3, 7, 0}, Vec3i{20, 1, 0}, Vec3i{39, 39, 0}}) {
    const std::string before = SpriteName(*left, cell), noisyBefore = SpriteName(*right, cell);
    // A different state for each cell tested, so a pick that leaned on the generator's current
    // state would be likely to change with the refresh.
    Random::Shared().Seed(Random(cell.x).Bits());
    left->RefreshAllTiles();
    right->RefreshAllTiles();
    EXPECT_EQ(SpriteName(*left, cell), before) << cell.ToString();
    EXPECT_EQ(SpriteName(*right, cell), noisyBefore) << cell.ToString();
  }
}

// A tile may bring an object made from a template. The tilemap makes it when the tile is set,
// keeps it as a child of its own object, and destroys it when the tile is replaced or removed.
TEST_F(TilemapTest, TileObjectsAreMadeAtTheirCellsAndGoWithThem) {
  TempContent content;
  content.Write("bush.template", R"({"tag": "Bush"})");
  content.Write("rock.template", R"({"tag": "Rock"})");
  const Ref<Tile> bush = PlainTile();
  bush->object = Assets::Load<Template>("bush");
  const Ref<Tile> rock = PlainTile();
  rock->object = Assets::Load<Template>("rock");

  const Ptr<Tilemap> tilemap = AddTilemap(GridLayout::Isometric, {2, 1, 0});
  tilemap->SetTile({1, 0, 0}, bush);
  // Held weakly so that the test doesn't keep the object alive, and so that the pointer itself
  // reads as false once the object is destroyed.
  const Weak<SceneObject> made = tilemap->GetInstantiatedObject({1, 0, 0});
  ASSERT_TRUE(made);
  EXPECT_TRUE(made->IsWithin(tilemap->Owner()));
  EXPECT_EQ(made->Tag(), "Bush");
  EXPECT_EQ(made->GetTransform()->LocalPosition(), tilemap->GetCellCenterLocal({1, 0, 0}));

  // A cell turned a quarter to the left turns its object with it.
  tilemap->SetTransformMatrix({0, 0, 0}, Affine{.x = {0, 1, 0}, .y = {-1, 0, 0}});
  // The transform was set while the cell was still empty. It has to be kept for the tile that
  // arrives later, or the object would stand unturned.
  tilemap->SetTile({0, 0, 0}, bush);
  const Weak<SceneObject> turned = tilemap->GetInstantiatedObject({0, 0, 0});
  ASSERT_TRUE(turned);
  EXPECT_NEAR(turned->GetTransform()->LocalAngles().z, 90, 1e-4f);
  EXPECT_EQ(turned->GetTransform()->LocalScale(), (Vec3{1, 1, 1}));
  // Removed again, and the frames stepped, so that the bush at (1, 0, 0) is the tilemap's one
  // child when it is copied.
  tilemap->SetTile({0, 0, 0}, nullptr);
  StepFrames();

  // Placed under the same grid, since the copy needs a layout above it to put its own objects at
  // their cells.
  const Ptr<SceneObject> copy = Instantiate(tilemap->Owner(), tilemap->Owner()->Parent());
  ASSERT_EQ(copy->ChildCount(), 1) << "the copy makes its own, in place of the copied one";
  EXPECT_TRUE(Same(copy->FindComponent<Tilemap>()->GetInstantiatedObject({1, 0, 0}), copy->Child(0)));

  // Setting another tile over the first must remove the bush as well as make the rock; the old
  // object is gone after the frames have stepped, not at once.
  tilemap->SetTile({1, 0, 0}, rock);
  StepFrames();
  EXPECT_FALSE(made);
  const Weak<SceneObject> replaced = tilemap->GetInstantiatedObject({1, 0, 0});
  ASSERT_TRUE(replaced);
  EXPECT_EQ(replaced->Tag(), "Rock");
  tilemap->SetTile({1, 0, 0}, nullptr);
  StepFrames();
  EXPECT_FALSE(replaced);
  // The objects of both cells are gone by now, including those left behind by a replacement.
  EXPECT_EQ(tilemap->Owner()->ChildCount(), 0);
}

// A copy's own objects are made as it wakes, by itself: at their cells, beside whatever else the tilemap holds.
TEST_F(TilemapTest, ACopyMakesItsObjectsAtTheirCellsAndKeepsItsOtherChildren) {
  TempContent content;
  content.Write("bush.template", R"({"tag": "Bush"})");
  const Ref<Tile> bush = PlainTile();
  bush->object = Assets::Load<Template>("bush");
  const Ptr<Tilemap> tilemap = AddTilemap(GridLayout::Isometric, {2, 1, 0});
  tilemap->SetTile({1, 0, 0}, bush);
  // A child that belongs to no cell. Clearing the copied tile objects must leave it alone, so the
  // copy ends with two children: this one and its newly made bush.
  SceneObject::Create("Shore", tilemap->Owner());

  const Ptr<Tilemap> copy = Instantiate(tilemap->Owner(), tilemap->Owner()->Parent())->FindComponent<Tilemap>();
  // Asked for without setting a tile or stepping a frame on the copy first, so the object has to
  // exist as soon as the copying is done.
  const Ptr<SceneObject> made = copy->GetInstantiatedObject({1, 0, 0});
  ASSERT_TRUE(made);
  EXPECT_TRUE(Same(made->Parent(), copy->Owner()));
  EXPECT_EQ(made->GetTransform()->LocalPosition(), copy->GetCellCenterLocal({1, 0, 0}));
  EXPECT_EQ(copy->Owner()->ChildCount(), 2);
  EXPECT_TRUE(copy->Owner()->FindChild("Shore"));
}

// The object stands as the cell's transform puts its sprite, turned, mirrored or shifted, and follows it when it
// changes.
TEST_F(TilemapTest, ACellsObjectFollowsTheCellsTransform) {
  TempContent content;
  content.Write("bush.template", R"({"tag": "Bush"})");
  const Ref<Tile> bush = PlainTile();
  bush->object = Assets::Load<Template>("bush");
  const Ptr<Tilemap> tilemap = AddTilemap(GridLayout::Isometric, {2, 1, 0});
  const Vec3i cell{1, 0, 0};
  // Axes that aren't named keep their identity values, so {.y = {0, -1, 0}} flips up and down and
  // nothing else.
  const Affine transforms[] = {
      {.x = {0, 1, 0}, .y = {-1, 0, 0}, .origin = {0.5f, 0, 0}},  // a quarter turn to the left, shifted
      {.x = {-1, 0, 0}, .origin = {0, 0.25f, 0}},                 // mirrored left to right
      {.y = {0, -1, 0}},                                          // upside down
      {.x = {0, -2, 0}, .y = {-1, 0, 0}},                         // mirrored, turned and stretched
  };
  // Set before the tile, so the first pass of the loop checks how the object is placed when it is
  // made, and the later passes how it is moved.
  tilemap->SetTransformMatrix(cell, transforms[0]);
  tilemap->SetTile(cell, bush);
  const Weak<SceneObject> made = tilemap->GetInstantiatedObject(cell);
  ASSERT_TRUE(made);
  for (const Affine& transform : transforms) {
    tilemap->SetTransformMatrix(cell, transform);
    // The object has to be moved and not made anew, or anything that holds it would lose it
    // whenever the cell's transform changed.
    ASSERT_TRUE(Same(tilemap->GetInstantiatedObject(cell), made));
    const Transform& pose = *made->GetTransform();
    // Compares axes rather than angles and scales, because a mirrored pose can be written in more
    // than one way: a flip left to right is the same as a flip up and down with a half turn.
    const Affine placed = Affine::FromPose(pose.LocalPosition(), pose.LocalAngles(), pose.LocalScale());
    const Vec3 shift = transform.origin;
    EXPECT_LT((placed.x - transform.x).Length(), 1e-5f) << transform.x.ToString() << transform.y.ToString();
    EXPECT_LT((placed.y - transform.y).Length(), 1e-5f) << transform.x.ToString() << transform.y.ToString();
    // The cell's transform works around its centre, so its origin is a shift from there and not
    // from the cell's corner.
    EXPECT_LT((placed.origin - tilemap->GetCellCenterLocal(cell) - shift).Length(), 1e-5f) << shift.ToString();
  }
}

// First the collider is tested by itself, then its shapes are handed to a composite, and last the
// tiles are changed to see the merged outline follow. Areas are compared because they don't depend
// on where an outline starts.
TEST_F(TilemapTest, TheCompositeMergesTheShapesOfTheTiles) {
  const Ptr<Tilemap> tilemap = AddTilemap();
  const Ref<Tile> ground = PlainTile(), none = PlainTile(nullptr, TileColliderType::None);
  // 4 by 4, in units of half a cell.
  const Ref<Tile> stone = PlainTile(SolidSprite(Rgba32::White(), 4, 4, 2), TileColliderType::Sprite);
  // A ring of eight solid cells around one whose tile has no collider; that cell is painted but
  // must still leave a hole.
  for (int32_t x = 0; x < 3; ++x) {
    for (int32_t y = 0; y < 3; ++y) tilemap->SetTile({x, y, 0}, x == 1 && y == 1 ? none : ground);
  }
  tilemap->SetTile({5, 0, 0}, stone);
  tilemap->SetTile({5, 2, 0}, none);

  const Ptr<TilemapCollider> collider = tilemap->Owner()->AddComponent<TilemapCollider>();
  // Points are looked up only after a physics step, so that the new collider's shapes are in the
  // world by then.
  Physics::Step(Frame::kFixedDelta);
  const std::vector<Ptr<Collider>> hit = Physics::CollidersAt({0.5f, 0.5f});
  ASSERT_EQ(hit.size(), 1u);
  EXPECT_TRUE(Same(hit[0], collider));
  EXPECT_THAT(Physics::CollidersAt({1.5f, 1.5f}), IsEmpty()) << "the hole";
  EXPECT_THAT(Physics::CollidersAt({5, 2.5f}), IsEmpty());
  EXPECT_EQ(Physics::CollidersAt({5.9f, 0.9f}).size(), 1u) << "the stone";

  collider->SetUsedByComposite(true);
  tilemap->Owner()->AddComponent<PhysicsBody>()->SetType(BodyType::Static);
  const Ptr<CompositeCollider> composite = tilemap->Owner()->AddComponent<CompositeCollider>();
  composite->SetOffsetDistance(0);
  std::vector<float> areas;
  // Outer outlines count as positive and holes as negative: 3 by 3 gives 9, the hole -1, and the
  // stone, 4 pixels at 2 to a unit, 2 by 2 = 4. Rounding to hundredths lets them be compared
  // exactly, and sorting makes the order of the paths irrelevant.
  for (const Contour& path : composite->GetPaths()) areas.push_back(std::round(SignedArea(path) * 100) / 100);
  std::ranges::sort(areas);
  EXPECT_THAT(areas, ElementsAre(-1, 4, 9)) << "a ring with a hole, and the stone";

  // Fills the hole and lays a bridge to the stone. The 11 ground cells and the stone's 4 overlap
  // by 0.5, because the stone reaches from x = 4.5 into the cell at (4, 0): 11 + 4 - 0.5 = 14.5.
  tilemap->SetTile({1, 1, 0}, ground);
  tilemap->SetTile({3, 0, 0}, ground);
  tilemap->SetTile({4, 0, 0}, ground);
  areas.clear();
  // No physics step comes between the changes and this call, so the paths must take in the changed
  // tiles when they are asked for.
  for (const Contour& path : composite->GetPaths()) areas.push_back(std::round(SignedArea(path) * 100) / 100);
  EXPECT_THAT(areas, ElementsAre(14.5f)) << "one area, half of the stone reaching out";
}

TEST_F(TilemapTest, EachTileCollidesAsItsColliderTypeSays) {
  const Ptr<Tilemap> tilemap = AddTilemap();
  // Half a cell wide, in the middle of its cell.
  const Ref<Sprite> post = SolidSprite(Rgba32::White(), 1, 1, 2);
  // Each tile is probed at two points, the middle of its cell and a spot near its corner. The
  // sprite covers 0.25 to 0.75 of the cell, so it holds the middle and misses the corner at 0.1,
  // which sets it apart from a shape that fills the cell.
  const struct {
    const char* name;
    Ref<Tile> tile;
    bool middle, corner;
  } cases[] = {
      {"grid", PlainTile(post, TileColliderType::Grid), true, true},
      {"sprite", PlainTile(post, TileColliderType::Sprite), true, false},
      {"sprite without one", PlainTile(nullptr, TileColliderType::Sprite), false, false},
      {"none", PlainTile(post, TileColliderType::None), false, false},
  };
  // An empty cell between each two keeps one tile's shape from answering for the next.
  for (int32_t i = 0; i < std::ssize(cases); ++i) tilemap->SetTile({2 * i, 0, 0}, cases[i].tile);
  tilemap->Owner()->AddComponent<TilemapCollider>();
  Physics::Step(Frame::kFixedDelta);
  for (int32_t i = 0; i < std::ssize(cases); ++i) {
    const float x = 2.0f * static_cast<float>(i);
    EXPECT_EQ(!Physics::CollidersAt({x + 0.5f, 0.5f}).empty(), cases[i].middle) << cases[i].name;
    EXPECT_EQ(!Physics::CollidersAt({x + 0.1f, 0.1f}).empty(), cases[i].corner) << cases[i].name;
  }
}

TEST_F(TilemapTest, ACollidersShapeGoesWithItsTilemap) {
  const Ptr<Tilemap> tilemap = AddTilemap();
  tilemap->SetTile({0, 0, 0}, PlainTile());
  const Ptr<TilemapCollider> collider = tilemap->Owner()->AddComponent<TilemapCollider>();
  EXPECT_EQ(collider->GetOutlines().size(), 1u);
  // Only the tilemap component goes; the collider stays on the object and must answer with no
  // outlines rather than with those of the tilemap that is gone.
  DestroyNow(tilemap);
  EXPECT_THAT(collider->GetOutlines(), IsEmpty());
}

TEST_F(TilemapTest, StripsJoinEachRunOfCellsAlongARow) {
  const Ptr<Tilemap> tilemap = AddTilemap();
  const Ref<Tile> ground = PlainTile();
  for (const int32_t x : {0, 1, 2, 5, 7, 8}) tilemap->SetTile({x, 0, 0}, ground);
  // Touches the run below it, but strips join cells along x only, so it stays a strip of its own.
  tilemap->SetTile({1, 1, 0}, ground);
  std::vector<float> areas;
  // The function decides which cells take part. It accepts each one here, and as the cells are 1
  // by 1, a strip's area is the number of cells in it.
  for (const Contour& strip : tilemap->CellStrips([](Vec3i, const TileData&) { return true; })) {
    areas.push_back(SignedArea(strip));
  }
  std::ranges::sort(areas);
  EXPECT_THAT(areas, ElementsAre(1, 1, 2, 3)) << "0 to 2, 5, 7 to 8, and the row above";
}

TEST_F(TilemapTest, NavigationWalksOnTheCellsAndAroundTheGaps) {
  // Ground from (-10, -5) to (10, 5), but for a wall of water at x = 0 that leaves a way through at the top.
  const Ptr<Tilemap> tilemap = AddTilemap();
  // Without a collider, the ground can be found only through its cells, so the surface must be
  // built from the tiles and not from physics shapes.
  const Ref<Tile> ground = PlainTile(nullptr, TileColliderType::None);
  for (int32_t x = -10; x < 10; ++x) {
    for (int32_t y = -5; y < 5; ++y) {
      // At x = 0 only y = 3 and y = 4 are painted, which leaves a gap one cell wide from y = -5 up
      // to 3 and a way through two cells high, wide enough for the radius of 0.3.
      if (x != 0 || y >= 3) tilemap->SetTile({x, y, 0}, ground);
    }
  }
  const Ptr<NavigationSurface> surface = SceneObject::Create("Surface")->AddComponent<NavigationSurface>();
  surface->agentRadius = 0.3f;
  const Ref<Operation> build = surface->BuildAsync();
  // The surface is built over several steps, so the test steps until it is done before it asks for
  // a path.
  ASSERT_TRUE(StepUntil([&] { return build->IsDone(); }));
  ASSERT_FALSE(build->Failed()) << build->ErrorText();

  const Ptr<NavigationAgent> agent = SceneObject::Create("Walker")->AddComponent<NavigationAgent>();
  NavigationPath path;
  ASSERT_TRUE(agent->Warp({-8, -3, 0}));
  ASSERT_TRUE(agent->CalculatePath({8, -3, 0}, path));
  // A straight line from start to end would have two corners; going around the gap takes at least
  // one more.
  ASSERT_GE(path.CornerCount(), 3);
  const auto highest = std::ranges::max(path.Corners(), {}, [](Vec3 corner) { return corner.y; });
  // The way through begins at y = 3. The bound is a little lower, so the test doesn't hang on
  // exactly where the path turns.
  EXPECT_GT(highest.y, 2.5f) << "through the way at the top";
  // Into the water, the way ends on one of its shores.
  ASSERT_TRUE(agent->Warp({-8, -3, 0}));
  // Either answer is accepted for a target inside the gap: no path, or one that stops at an edge.
  // The gap lies between x = 0 and x = 1, and 0.01 of slack is left at either side.
  if (agent->CalculatePath({0.5f, -3, 0}, path)) {
    const float end = path.Corners().back().x;
    EXPECT_TRUE(end < 0.01f || end > 0.99f) << end;
  }
}

// Paints ten thousand cells at height 0 and one at height 1, then asks for those in a small area.
// Both the choice and the order matter, since tiles that overlap on screen must be drawn from back
// to front.
TEST_F(TilemapTest, TheRendererListsOnlyCellsInViewFarthestFirst) {
  const Ptr<Tilemap> tilemap = AddTilemap(GridLayout::Isometric, {2, 1, 0});
  const Ref<Tile> tile = PlainTile(SolidSprite(Rgba32::White(), 2, 1));
  for (int32_t x = -50; x < 50; ++x) {
    for (int32_t y = -50; y < 50; ++y) tilemap->SetTile({x, y, 0}, tile);
  }
  tilemap->SetTile({0, 0, 1}, tile);
  const Ptr<TilemapRenderer> renderer = tilemap->Owner()->AddComponent<TilemapRenderer>();
  const std::vector<Vec3i> cells = renderer->CellsInView({.area = Rect{-2, 0, 4, 2}});
  ASSERT_FALSE(cells.empty());
  // A loose bound: cells just outside the area may be listed too, so long as the list stays far
  // below the whole map.
  EXPECT_LT(cells.size(), 200u);
  const auto near = [&](Vec3i cell) { return std::ranges::find(cells, cell) != cells.end(); };
  EXPECT_TRUE(near({0, 0, 0}) && near({1, 1, 0}) && near({0, 0, 1}));
  // In this layout (10, 10) lies at (0, 10) and (-10, 0) at (-10, -5), both well away from the
  // area.
  EXPECT_FALSE(near({10, 10, 0}) || near({-10, 0, 0}));
  for (size_t i = 1; i < cells.size(); ++i) {
    const Vec3i a = cells[i - 1], b = cells[i];
    // Heights are drawn from low to high. Within a height the sum x + y must not grow, as a larger
    // sum lies farther up the screen and so farther back.
    EXPECT_TRUE(a.z < b.z || (a.z == b.z && a.x + a.y >= b.x + b.y)) << a.ToString() << " before " << b.ToString();
  }
  EXPECT_EQ(cells.back(), (Vec3i{0, 0, 1}));
  // The painted cells end near y = 50, so a view at 500 must give an empty list.
  EXPECT_THAT(renderer->CellsInView({.area = Rect{500, 500, 4, 2}}), IsEmpty());
}

TEST_F(TilemapTest, AnimatedCellsShowTheirFramesInTurn) {
  const std::vector<Ref<Sprite>> frames = {NamedSprite("a"), NamedSprite("b"), NamedSprite("c")};
  const Ref<IsometricRuleTile> tile = Make<IsometricRuleTile>();
  tile->defaultSprite = NamedSprite("still");
  // Equal lowest and highest speeds leave nothing to chance: the cell runs at exactly 2 frames a
  // second.
  tile->tilingRules.push_back({.output = RuleOutput::Animation,
                               .spriteSets = {{.sprites = frames}},
                               .minAnimationSpeed = 2,
                               .maxAnimationSpeed = 2});
  const Ptr<Tilemap> tilemap = AddTilemap();
  tilemap->SetTile({}, tile);
  tilemap->Owner()->AddComponent<TilemapRenderer>();
  // The tile data gives the first frame for as long as the cell lives; the changing frames come
  // from the animation data and show only when the renderer draws.
  EXPECT_EQ(SpriteName(*tilemap, {}), "a");
  ASSERT_NE(tilemap->GetTileAnimation({}), nullptr);

  const Ptr<Camera> camera = SceneObject::Create("Camera")->AddComponent<Camera>();
  const Rect area{-2, -2, 4, 4};
  const View view{.camera = camera.Get(), .pixelSize = {4, 4}, .area = area, .worldToClip = FitToClip(area)};
  // Collects what would be drawn and finds the frame by its texture, so this relies on each named
  // sprite having a texture of its own. One cell in view must give one batch; "-" stands for a
  // texture that is none of the frames.
  const auto shown = [&] {
    DrawList list;
    FrameRenderer::Collect(view, list);
    EXPECT_EQ(list.Batches().size(), 1u);
    const Texture* texture = list.Batches().empty() ? nullptr : list.Batches()[0].paint.texture;
    for (const Ref<Sprite>& frame : frames) {
      if (frame->GetTexture().Get() == texture) return frame->Name();
    }
    return std::string("-");
  };
  std::vector<std::string> seen;
  // Half a second at 2 frames a second is one frame, so the looks at 0, 0.5, 1 and 1.5 seconds
  // show a, b, c and then a again. The step comes after each look, so the first one sees the
  // start.
  for (int step = 0; step < 4; ++step, StepSeconds(0.5)) seen.push_back(shown());
  EXPECT_THAT(seen, ElementsAre("a", "b", "c", "a")) << "two frames a second";
}

// Only a rule that starts its cells at random frames starts them anywhere but the first, and never when it is still.
TEST_F(TilemapTest, OnlyRandomStartFrameRulesStartCellsPastTheFirstFrame) {
  const std::vector<Ref<Sprite>> frames = {NamedSprite("a"), NamedSprite("b"), NamedSprite("c"), NamedSprite("d")};
  // The seconds into its frames at which each of forty cells starts.
  const auto startTimes = [&](RuleOutput output, float speed) {
    const Ref<IsometricRuleTile> tile = Make<IsometricRuleTile>();
    tile->tilingRules.push_back({.output = output,
                                 .spriteSets = {{.sprites = frames}},
                                 .minAnimationSpeed = speed,
                                 .maxAnimationSpeed = speed});
    const Ptr<Tilemap> tilemap = AddTilemap();
    std::set<float> starts;
    // Goes along a slanted line of cells, so the samples are taken at spots far enough apart for
    // the noise to vary.
    for (int x = 0; x < 40; ++x) {
      tilemap->SetTile({x, 3 * x, 0}, tile);
      const TileAnimationData* animation = tilemap->GetTileAnimation({x, 3 * x, 0});
      // A cell without an animation is entered as -1, which no expected set holds, so a missing
      // animation fails the test instead of being passed over.
      starts.insert(animation ? animation->startTime : -1);
    }
    return starts;
  };
  const std::set<float> random = startTimes(RuleOutput::RandomAnimationStartFrame, 2);
  EXPECT_GT(random.size(), 2u) << "cells start at several frames";
  // At 2 frames a second, frame k of the four starts after k / 2 seconds.
  for (const float start : random) EXPECT_THAT(start, testing::AnyOf(0, 0.5, 1, 1.5)) << "a whole frame of four";
  EXPECT_THAT(startTimes(RuleOutput::RandomAnimation, 2), ElementsAre(0));
  EXPECT_THAT(startTimes(RuleOutput::Animation, 2), ElementsAre(0));
  // A still animation has no time to start at: it starts at its first frame, not at a division by nought.
  EXPECT_THAT(startTimes(RuleOutput::RandomAnimationStartFrame, 0), ElementsAre(0));
}

// Where the noise reaches its very top, a cell starts at the last frame, not one past it.
TEST_F(TilemapTest, ARandomStartFrameIsNeverPastTheLastFrame) {
  // Asks the tile directly and paints nothing, since the rule names no neighbours and so matches
  // at an empty tilemap too.
  const Ref<IsometricRuleTile> tile = Make<IsometricRuleTile>();
  tile->tilingRules.push_back({.output = RuleOutput::RandomAnimationStartFrame,
                               .spriteSets = {{.sprites = {NamedSprite("a"), NamedSprite("b"), NamedSprite("c")}}}});
  const Ptr<Tilemap> tilemap = AddTilemap();
  std::set<float> starts;
  // At half a cell a step, odd cells fall on the middles of the noise's squares, where its peaks are.
  for (int x = 1; x < 200; x += 2) {
    for (int y = 1; y < 400; y += 2) {
      TileAnimationData data;
      ASSERT_TRUE(tile->GetTileAnimationData({x, y, 0}, *tilemap, data));
      // Seconds times frames a second gives the number of the starting frame. Noise of exactly 1
      // over three frames would come to 3, one past the last, if it weren't held back to 2.
      starts.insert(data.startTime * data.speed);
    }
  }
  EXPECT_THAT(starts, ElementsAre(0, 1, 2));
}

// Opaque colours that all differ, so a single pixel tells which tile was drawn there. Black is
// what shows where there is no tile.
constexpr Rgba32 kSea{40, 90, 200, 255}, kSand{230, 200, 120, 255}, kGrass{60, 160, 70, 255};
constexpr Rgba32 kMeadow{120, 190, 60, 255}, kBlack{0, 0, 0, 255};

/// A diamond that fills an isometric cell of 32 by 16 pixels.
Ref<Sprite> Diamond(Rgba32 color) {
  Bitmap pixels = Bitmap::Filled(32, 16, Rgba32{0, 0, 0, 0});
  for (int y = 0; y < 16; ++y) {
    // Half the width of a row: 2 pixels at y = 0, growing to 16 at y = 7 and y = 8, and back to 2
    // at y = 15. The rows are thus 4 to 32 pixels wide, and the corners of the bitmap stay clear
    // for the neighbouring cells to show through.
    const int half = y < 8 ? 2 * y + 2 : 2 * (16 - y);
    for (int x = 16 - half; x < 16 + half; ++x) pixels.SetPixel(x, y, color);
  }
  // One pixel to a unit makes the sprite 32 by 16 units, the size of a cell in the drawing test
  // below.
  return Make<Sprite>(Make<Texture>(pixels), Sprite::Shape{.pixelsPerUnit = 1});
}

class TilemapDrawing : public DrawingTest {
 protected:
  TilemapDrawing() : DrawingTest(320, 200) {}
  // A test of this fixture fails if an error was logged while it ran, even when its pixels are
  // right.
  void TearDown() override { EXPECT_THAT(log.Errors(), IsEmpty()); }
};

TEST_F(TilemapDrawing, APaintedIslandShowsSandShoresAroundMixedGrass) {
  AddPixelCamera();
  const Ptr<Grid> grid = SceneObject::Create("Grid")->AddComponent<Grid>();
  grid->cellLayout = GridLayout::Isometric;
  grid->cellSize = {32, 16, 0};
  // Puts the lowest corner of cell (0, 0) at the pixel (160, 20). The nine by nine cells then span
  // 16 to 304 across and 20 to 164 up, which fits the screen of 320 by 200.
  grid->GetTransform()->SetPosition({160, 20, 0});
  const Ptr<Tilemap> tilemap = SceneObject::Create("Island", grid->Owner())->AddComponent<Tilemap>();
  const Ptr<TilemapRenderer> renderer = tilemap->Owner()->AddComponent<TilemapRenderer>();
  renderer->sortingLayer = SortingLayerId("Ground");

  // Grass inside, in two shades by the noise; sand where the land meets the sea.
  const Ref<IsometricRuleTile> land = Make<IsometricRuleTile>();
  land->defaultSprite = Diamond(kSand);
  const RuleNeighbor T = RuleNeighbor::This, A = RuleNeighbor::Any;
  // The four neighbours that share an edge must be land, while the diagonal ones may be anything.
  // A cell with sea along one of its edges fails this and keeps the default sand.
  land->tilingRules.push_back({.neighbors = {A, T, A, T, T, A, T, A},
                               .output = RuleOutput::Random,
                               .spriteSets = {{.sprites = {Diamond(kGrass), Diamond(kMeadow)}}},
                               .perlinScale = 0.6f});
  const Ref<Tile> sea = PlainTile(Diamond(kSea));
  for (int32_t x = 0; x < 9; ++x) {
    for (int32_t y = 0; y < 9; ++y) {
      // Land is the seven by seven cells inside a border of sea, less two of its corners. The 25
      // cells with x and y from 2 to 6 have land on all four sides and turn to grass.
      const bool isLand = x > 0 && y > 0 && x < 8 && y < 8 && !(x == 7 && y == 7) && !(x == 1 && y == 7);
      // Both sides are turned into the same pointer type, since a conditional needs one common
      // type and the two tiles are of different classes.
      tilemap->SetTile({x, y, 0}, isLand ? Ptr<TileBase>(land) : Ptr<TileBase>(sea));
    }
  }
  const Bitmap screen = DrawFrame();
  SaveScreenshot("tilemap_island");
  EXPECT_EQ(screen.Pixel(160, 25), kSea) << "the nearest corner";
  EXPECT_EQ(screen.Pixel(160, 20 + 16 + 5), kSand) << "cell (1, 1) is a shore";
  const Vec3 middle = tilemap->GetCellCenterWorld({4, 4, 0});
  // World units and pixels agree under this camera, so the position needs only its fraction cut
  // off. Which of the two greens shows here is up to the noise, so either will do.
  const Rgba32 inland = screen.Pixel(static_cast<int>(middle.x), static_cast<int>(middle.y));
  EXPECT_TRUE(inland == kGrass || inland == kMeadow);
  EXPECT_EQ(screen.Pixel(5, 190), kBlack) << "nothing outside the map";
  // Looks at a quarter of the pixels, every second one each way, which is plenty for diamonds of
  // this size. The colours are packed into integers because a set needs values it can order.
  std::set<uint32_t> colours;
  for (int x = 0; x < 320; x += 2) {
    for (int y = 0; y < 200; y += 2) colours.insert(std::bit_cast<uint32_t>(screen.Pixel(x, y)));
  }
  EXPECT_TRUE(colours.contains(std::bit_cast<uint32_t>(kMeadow)) && colours.contains(std::bit_cast<uint32_t>(kGrass)));
}

}  // namespace
}  // namespace display
