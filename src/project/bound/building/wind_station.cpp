/*
 * Works out the areas that wind stations cover, which buildings lie in one, and which station
 * holds a planting. An enabled station enters the shared `s_List` and leaves it on disabling; the
 * cell overlays and the planting's search walk a copy of that list. Containment goes through
 * `Station::AreaOf`, which turns cells into corners, and `Diamond`, which rules out distant pairs
 * before the corners are tested. The overlays go through `BlockOfStation` instead and collect
 * shared cells. The work can be asked for each frame, so the passes remember where they last ran
 * and stop early until something moves or a caller forces them.
 */
#include "project/bound/building/wind_station.h"

#include "binding/provider/storage/storage.h"
#include "display/render/components/mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "orvanta/data_structure/scalar.h"
#include "orvanta/utility/base_utility.h"
#include "project/fight/sprite/sprite_linked_kinds.h"
#include "project/isometric/build/build_grid.h"
#include "project/isometric/build/footprint_grid.h"
#include "project/isometric/build/lattice.h"
#include "project/isometric/display/building_display.h"
#include "project/utility/polygon_utility.h"

namespace project {
namespace {

using Station = IBuildMultipleGridForWindStation;

// Appends in order of first appearance. Two stations may cover the same cell, and this keeps it
// from being handed on twice: (0,0), (1,0) joined with (1,0), (2,0) gives three cells.
void AddUniqueCells(std::vector<Vec2i>& cells, std::span<const Vec2i> more) {
  for (const Vec2i cell : more) {
    if (std::ranges::find(cells, cell) == cells.end()) cells.push_back(cell);
  }
}

/// A station's cells as another footprint sees them, with that footprint's cell size.
struct StationBlock {
  Vec2i cell;
  // Already includes the radius, with the axes swapped for a mirrored station.
  Vec2i size;
};

// The station interface is not itself a `Component`, so the cast is what gives access to a
// transform; a station that is no component yields nothing and callers pass over it.
std::optional<StationBlock> BlockOfStation(const Station& station, Vec2 gridSize) {
  const auto* component = dynamic_cast<const Component*>(&station);
  if (!component) return std::nullopt;
  Vec2i size = station.Size();
  // A negative x scale mirrors the station, which exchanges the two lattice axes: a size of 5 by 3
  // becomes 3 by 5.
  if (component->GetTransform()->LocalScale().x < 0) std::swap(size.x, size.y);
  // The cell is taken with the caller's grid size, not the station's, so that both blocks are
  // counted on one lattice.
  return StationBlock{BuildGridIllegalAreaBase::CellOf(component->GetTransform()->Position(), gridSize), size};
}

/// Every point strictly inside the polygon.
bool HoldsAll(std::span<const Vec2> polygon, std::span<const Vec2> points) {
  // Testing corners is enough for the callers here: the shapes are convex, so one that has its
  // corners inside another lies inside it as a whole. An empty list of points counts as held.
  return std::ranges::all_of(points, [&](Vec2 point) { return PolygonUtility::IsInInner(polygon, point, 0); });
}

/// An area widened to the diamond that is symmetric about its bottom corner. The checks of a station's radius compare
/// two of them first by their extents, which is cheap, and only then by their corners.
struct Diamond {
  Vec2 bottom;
  float halfHeight = 0, halfWidth = 0;

  /// The area of a footprint or a station standing at `at`.
  static Diamond Of(Vec2 at, const Station::Area& area) {
    // The wider side sets both halves. For 3 by 1 cells of 1 by 0.5, `right.x` is 3 and `left.x`
    // is -1, so the half width is 3 and the half height 1. With equal sides the corners are those
    // of the area itself.
    return {at + area.bottom.XY(), area.halfHeight, std::max(area.right.x, -area.left.x)};
  }
  /// Left, top, right and bottom.
  std::array<Vec2, 4> Corners() const {
    return {Vec2{bottom.x - halfWidth, bottom.y + halfHeight}, Vec2{bottom.x, bottom.y + 2 * halfHeight},
            Vec2{bottom.x + halfWidth, bottom.y + halfHeight}, bottom};
  }
  /// Too far apart, along either axis, for one to hold any of the other.
  bool Apart(const Diamond& other) const {
    // Compares the distance of the centres with the sum of the half extents. Diamonds that only
    // touch count as apart: half heights 1 and 2 with centres 3 apart give 3 >= 3.
    return std::abs(bottom.y + halfHeight - (other.bottom.y + other.halfHeight)) >= halfHeight + other.halfHeight ||
           std::abs(bottom.x - other.bottom.x) >= halfWidth + other.halfWidth;
  }
};

}  // namespace

Vec2 Station::GridSize() const {
  const Ptr<IBuildMultipleGridForIsometric> footprint = BuildMultipleGridForIsometric();
  return footprint ? footprint->GridSize() : Vec2{};
}

Vec2i Station::Size() const {
  const Ptr<IBuildMultipleGridForIsometric> footprint = BuildMultipleGridForIsometric();
  // A 3 by 2 footprint with radius 2 gives 5 by 4. Since the radius is already in this size, don't
  // pass it to `AreaOf` together with the radius, or it counts twice. Without a footprint only the
  // radius remains.
  return (footprint ? footprint->Size() : Vec2i{}) + Vec2i{Radius(), Radius()};
}

void Station::Register(Ptr<Station> station) {
  if (!station) return;
  if (std::ranges::any_of(s_List, [&](const auto& each) { return Same(each, station); })) return;
  s_List.emplace_back(station);
}

void Station::UnRegister(Ptr<Station> station) {
  if (!station) return;
  // Also drops entries whose station is gone, which `Register` leaves in place. The order of the
  // others is kept, and the planting's search depends on it.
  std::erase_if(s_List, [&](const auto& each) { return !each || Same(each, station); });
}

// For cells of 1 by 0.5, size 2 by 2 and radius 2, both sides are 4 cells and the half height is
// 2. The bottom is 1 - 2 = -1, so the corners are left (-4, 1), right (4, 1), top (0, 3) and
// bottom (0, -1). The centre height stays 1, as for the bare footprint. With radius 0 the bottom
// is 0.
Station::Area Station::AreaOf(Vec2 gridSize, Vec2i size, int32_t radius) {
  // Cells along the lattice's two axes, which run up to the right and up to the left from the bottom corner.
  const float right = static_cast<float>(size.x + radius), left = static_cast<float>(size.y + radius);
  const float halfHeight = gridSize.y * (right + left) / 2;
  // The bottom corner sinks below the footprint's, so that the area's centre stays on the footprint's.
  const float bottom = gridSize.y * static_cast<float>(size.x + size.y) / 2 - halfHeight;
  return {.left = {-gridSize.x * left, gridSize.y * left + bottom, 0},
          .right = {gridSize.x * right, gridSize.y * right + bottom, 0},
          .top = {gridSize.x * (right - left), gridSize.y * (right + left) + bottom, 0},
          .bottom = {0, bottom, 0},
          .halfHeight = halfHeight};
}

// The station's grid.

Ptr<IBuildMultipleGridForIsometric> BuildWindStationGrid::BuildMultipleGridForIsometric() const {
  return buildMultipleGridForIsometric.Get();
}

void BuildWindStationGrid::OnCreated() {
  m_BuildGridForIsometric = Owner()->FindComponent<BuildGridForIsometric>();
  if (const Ptr<BuildGridForIsometric> grid = m_BuildGridForIsometric) {
    // A redraw starts from the grid's one cell, so the area is drawn again whether or not the station moved.
    grid->OnRebuild = Action(this, [this] {
      m_Position.reset();
      OnGridRebuild();
    });
  }
}

void BuildWindStationGrid::OnEnabled() {
  if (const Ptr<BuildGridForIsometric> grid = m_BuildGridForIsometric) {
    grid->SetEnabled(true);
    grid->gridColor = gridColor;
  }
  // From here on the overlays and the plantings' search can find this station.
  Register(this);
}

void BuildWindStationGrid::OnDisabled() {
  if (const Ptr<BuildGridForIsometric> grid = m_BuildGridForIsometric) grid->SetEnabled(false);
  UnRegister(this);
}

// Takes the cell size and sorting layer from the footprint, so the area lines up with it. Without
// a grid or a footprint nothing is drawn.
void BuildWindStationGrid::DrawGrid() {
  const Ptr<BuildGridForIsometric> grid = m_BuildGridForIsometric;
  const Ptr<project::BuildMultipleGridForIsometric> footprint = buildMultipleGridForIsometric;
  if (!grid || !footprint) return;
  grid->gridSize = footprint->gridSize;
  grid->sortingLayer = footprint->sortingLayer;
  const Ptr<MeshRenderer> own = Owner()->FindComponent<MeshRenderer>();
  if (const Ptr<MeshRenderer> under = footprint->Owner()->FindComponent<MeshRenderer>(); own && under) {
    // One below the footprint's order, so that the area is drawn beneath it.
    own->sortingOrder = under->sortingOrder - 1;
  }
  grid->gridColor = gridColor;
  // Comes last, so that the redraw and the `OnRebuild` callback set in `OnCreated` work with the
  // settings above.
  grid->ReBuild();
}

void BuildWindStationGrid::OnGridRebuild() {
  const Ptr<BuildGridForIsometric> grid = m_BuildGridForIsometric;
  const Ptr<project::BuildMultipleGridForIsometric> footprint = buildMultipleGridForIsometric;
  if (!grid || !footprint) return;
  const Vec2 at = GetTransform()->Position().XY();
  // Called every frame, so a station that stands still costs only this comparison. The mesh and
  // the list are therefore renewed together, when the station moves or when a redraw has reset
  // `m_Position`.
  if (m_Position && *m_Position == at) return;
  m_Position = at;
  // Takes the footprint's own size, because `AreaOf` adds the radius itself.
  const Area area = AreaOf(footprint->GridSize(), footprint->Size(), radius);
  grid->BuildMesh(area.left, area.right, area.top, area.bottom);

  const Ptr<binding::DPStorageForList> storage = inRadiusUidListStorage;
  if (!storage) return;
  storage->Clear();
  // The corners from `AreaOf` are relative, so the position is added. They run around the outline
  // in order, as a polygon needs.
  const std::array<Vec2, 4> polygon{at + area.bottom.XY(), at + area.left.XY(), at + area.top.XY(),
                                    at + area.right.XY()};
  const Diamond reach = Diamond::Of(at, area);
  for (const Ptr<SpriteBase>& sprite : SpriteBase::SpriteList()) {
    const Ptr<SpriteBuilding> building = As<SpriteBuilding>(sprite);
    if (!building || building->spriteId != spriteTid) continue;
    // The footprint may sit on a child object, so its own transform, not the building's, says
    // where it stands. Buildings without one are left out.
    const Ptr<IBuildMultipleGridBaseForIsometric> other =
        building->Owner()->FindInChildren<IBuildMultipleGridBaseForIsometric>();
    const Ptr<Component> component = As<Component>(other);
    if (!other || !component) continue;
    const Diamond standing =
        Diamond::Of(component->GetTransform()->Position().XY(), AreaOf(other->GridSize(), other->Size(), 0));
    // The range is tested by its true corners and the building by its widened diamond;
    // `CheckInRadius` below widens the station's range instead. The two ways agree for square
    // footprints.
    if (standing.Apart(reach) || !HoldsAll(polygon, standing.Corners())) continue;
    storage->Add(Int64::New(building->EntityUid()->Value()));
  }
}

// Cells inside station areas.

void BuildGridAreaForWindStation::OnEnabled() {
  BuildGridIllegalAreaBase::OnEnabled();
  WatchFootprints();
}

void BuildGridAreaForWindStation::OnUpdate() {
  if (Computes()) CalcIllegalGird(false);
}

void BuildGridAreaForWindStation::OnBuildMultipleGridChanged(Ptr<IBuildMultipleGridForIsometric>) {
  // Forced, because a changed footprint needs a new result even where it has not moved.
  if (Computes()) CalcIllegalGird(true);
}

void BuildGridAreaForWindStation::CalcIllegalGird(bool force) {
  const std::optional<Block> moved = EditedBlock(force);
  if (!moved) return;
  const Block& block = *moved;
  std::vector<Vec2i> inside;
  // Walks a copy, so that a station registering or leaving meanwhile cannot invalidate the loop.
  // Entries whose station is gone are skipped.
  for (const Weak<Station>& each : std::vector(Station::WindStationGridList())) {
    const Ptr<Station> station = each;
    if (!station) continue;
    if (const auto other = BlockOfStation(*station, block.gridSize)) {
      AddUniqueCells(inside, IsometricLattice::Overlap(block.anchor, block.size, other->cell, other->size));
    }
  }
  Finish(block, inside);
}

// Station areas that overlap.

void BuildWindStationGridIllegalArea::CalcIllegalGird(bool force) {
  const Ptr<Station> own = Owner()->FindComponent<Station>();
  if (!own || !RenderObject()) return;
  const Vec2 point = GetTransform()->Position().XY();
  // Both position and size are compared, so a changed radius or footprint also starts a new pass.
  // They are remembered before the work, and the next frames stop here.
  if (!force && Unchanged(point, own->Size())) return;
  Remember(point, own->Size());
  const Block block = BlockOf(own->GridSize(), own->Size());
  std::vector<Vec2i> overlaps;
  for (const Weak<Station>& each : std::vector(Station::WindStationGridList())) {
    const Ptr<Station> station = each;
    // Without this the station's whole area would count as overlapping itself.
    if (!station || Same(station, own)) continue;
    if (const auto other = BlockOfStation(*station, block.gridSize)) {
      AddUniqueCells(overlaps, IsometricLattice::Overlap(block.anchor, block.size, other->cell, other->size));
    }
  }
  Finish(block, overlaps);
}

// The planting's station.

void BuildWindPlantingCheckStation::OnFirstFrame() {
  // Held as a `Component`, and cast back to the footprint interface in `CheckInRadius`.
  m_BuildMultipleGridForIsometric = As<Component>(Owner()->FindComponent<IBuildMultipleGridBaseForIsometric>());
  if (!storageForBindStation) Log::Error("暂存器不允许为空 {0}", BaseUtility::GetPath(this));
}

void BuildWindPlantingCheckStation::CheckInRadius() {
  const Ptr<binding::DPStorage> storage = storageForBindStation;
  if (!storage) return;
  const Vec3 position = GetTransform()->Position();
  // Follows the storage check, so a storage assigned later still gets its first search. After that
  // the result stands until the planting moves.
  if (m_Position && *m_Position == position) return;
  m_Position = position;
  // Stored before the search, so that every way out without a match leaves 0 and not the station
  // of the previous position.
  storage->SetValue(int64_t{0});
  const auto planting = As<IBuildMultipleGridBaseForIsometric>(m_BuildMultipleGridForIsometric.Get());
  if (!planting) return;
  const Vec2 at = position.XY();
  const Station::Area plot = Station::AreaOf(planting->GridSize(), planting->Size(), 0);
  const std::array<Vec2, 4> corners{at + plot.left.XY(), at + plot.top.XY(), at + plot.right.XY(),
                                    at + plot.bottom.XY()};
  const Diamond own = Diamond::Of(at, plot);
  for (const Weak<Station>& each : std::vector(Station::WindStationGridList())) {
    const Ptr<Station> station = each;
    const auto* component = station ? dynamic_cast<const Component*>(station.Get()) : nullptr;
    if (!component) continue;
    const Ptr<SpriteBuilding> sprite = station->SpriteWindStation();
    // Only a station that names a sprite can fail on its kind; one without goes on to the test
    // below. `BuildWindStationGrid` names none, so it is never the one stored.
    if (sprite && sprite->spriteId != spriteTid) continue;
    const Ptr<IBuildMultipleGridForIsometric> footprint = station->BuildMultipleGridForIsometric();
    if (!footprint) continue;
    // Uses the footprint's size and not `station->Size()`, which already contains the radius.
    const Diamond reach = Diamond::Of(component->GetTransform()->Position().XY(),
                                      Station::AreaOf(station->GridSize(), footprint->Size(), station->Radius()));
    if (own.Apart(reach) || !HoldsAll(reach.Corners(), corners)) continue;
    // A station that names no building entity cannot be bound to; a later one that does still may.
    if (!sprite) continue;
    storage->SetValue(static_cast<int64_t>(sprite->EntityUid()->Value()));
    // The first match in order of registration wins, even if a later station holds the planting
    // too.
    return;
  }
}

// The grid is required because `OnCreated` looks for it on the same object; without it neither the
// area nor the list is made. `spriteTid` here is the kind of the buildings counted.
DESCRIBE(BuildWindStationGrid, "Project.Scene")
    .With(Requires<BuildGridForIsometric>())
    .Field(FIELD(buildMultipleGridForIsometric), "占地格子")
    .Field(FIELD(gridColor), "格子颜色")
    .Field(FIELD(radius), "半径")
    .Field(FIELD(spriteTid), "精灵编号", RowOf{"SpriteTable"})
    .Field(FIELD(inRadiusUidListStorage), "范围内实体存储");
DESCRIBE(BuildGridAreaForWindStation, "Project.Scene");
DESCRIBE(BuildWindStationGridIllegalArea, "Project.Scene");
// Here `spriteTid` is the kind of the station sought, not of the planting.
DESCRIBE(BuildWindPlantingCheckStation, "Project.Scene")
    .Field(FIELD(storageForBindStation), "绑定风站存储")
    .Field(FIELD(spriteTid), "精灵编号", RowOf{"SpriteTable"});

}  // namespace project
