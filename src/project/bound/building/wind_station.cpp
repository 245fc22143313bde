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

constexpr float kStill = 9.99999944e-11f;

void AddUniqueCells(std::vector<Vec2i>& cells, std::span<const Vec2i> more) {
  for (const Vec2i cell : more) {
    if (std::ranges::find(cells, cell) == cells.end()) cells.push_back(cell);
  }
}

/// A station's cells as another footprint sees them, with that footprint's cell size.
struct StationBlock {
  Vec2i cell;
  Vec2i size;
};

std::optional<StationBlock> BlockOfStation(const Station& station, Vec2 gridSize) {
  const auto* component = dynamic_cast<const Component*>(&station);
  if (!component) return std::nullopt;
  Vec2i size = station.Size();
  if (component->GetTransform()->LocalScale().x < 0) std::swap(size.x, size.y);
  return StationBlock{BuildGridIllegalAreaBase::CellOf(component->GetTransform()->Position(), gridSize), size};
}

bool AllInside(std::span<const Vec2> polygon, std::initializer_list<Vec2> points) {
  return std::ranges::all_of(points, [&](Vec2 point) { return PolygonUtility::IsInInner(polygon, point, 0); });
}

}  // namespace

Vec2 Station::GridSize() const {
  const Ptr<IBuildMultipleGridForIsometric> footprint = BuildMultipleGridForIsometric();
  return footprint ? footprint->GridSize() : Vec2{};
}

Vec2i Station::Size() const {
  const Ptr<IBuildMultipleGridForIsometric> footprint = BuildMultipleGridForIsometric();
  return (footprint ? footprint->Size() : Vec2i{}) + Vec2i{Radius(), Radius()};
}

void Station::Register(Ptr<Station> station) {
  if (!station) return;
  if (std::ranges::any_of(s_List, [&](const auto& each) { return Same(each, station); })) return;
  s_List.emplace_back(station);
}

void Station::UnRegister(Ptr<Station> station) {
  if (!station) return;
  std::erase_if(s_List, [&](const auto& each) { return !each || Same(each, station); });
}

Station::Area Station::AreaOf(Vec2 g, Vec2i size, int32_t radius) {
  const float x = static_cast<float>(size.x + radius), y = static_cast<float>(size.y + radius);
  const float h = g.y * (x + y) / 2;
  const float o = g.y * static_cast<float>(size.x + size.y) / 2 - h;
  return {.left = {-g.x * y, g.y * y + o, 0},
          .right = {g.x * x, g.y * x + o, 0},
          .top = {g.x * (x - y), g.y * (x + y) + o, 0},
          .bottom = {0, o, 0},
          .halfHeight = h};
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
  Register(this);
}

void BuildWindStationGrid::OnDisabled() {
  if (const Ptr<BuildGridForIsometric> grid = m_BuildGridForIsometric) grid->SetEnabled(false);
  UnRegister(this);
}

void BuildWindStationGrid::DrawGrid() {
  const Ptr<BuildGridForIsometric> grid = m_BuildGridForIsometric;
  const Ptr<project::BuildMultipleGridForIsometric> footprint = buildMultipleGridForIsometric;
  if (!grid || !footprint) return;
  grid->gridSize = footprint->gridSize;
  grid->sortingLayer = footprint->sortingLayer;
  const Ptr<MeshRenderer> own = Owner()->FindComponent<MeshRenderer>();
  if (const Ptr<MeshRenderer> under = footprint->Owner()->FindComponent<MeshRenderer>(); own && under) {
    own->sortingOrder = under->sortingOrder - 1;
  }
  grid->gridColor = gridColor;
  grid->ReBuild();
}

void BuildWindStationGrid::OnGridRebuild() {
  const Ptr<BuildGridForIsometric> grid = m_BuildGridForIsometric;
  const Ptr<project::BuildMultipleGridForIsometric> footprint = buildMultipleGridForIsometric;
  if (!grid || !footprint) return;
  const Vec2 p = GetTransform()->Position().XY();
  if (m_Position && (*m_Position - p).LengthSquared() < kStill) return;
  m_Position = p;
  const Vec2 g = footprint->GridSize();
  const Area area = AreaOf(g, footprint->Size(), radius);
  grid->BuildMesh(area.left, area.right, area.top, area.bottom);

  const Ptr<tarnwick::DPStorageForList> storage = inRadiusUidListStorage;
  if (!storage) return;
  storage->Clear();
  const Vec2 at = p;
  const std::array<Vec2, 4> polygon{at + area.bottom.XY(), at + area.left.XY(), at + area.top.XY(),
                                    at + area.right.XY()};
  const float c = at.y + area.bottom.y + area.halfHeight;
  const float w = std::max(area.right.x, -area.left.x);
  for (const Ptr<SpriteBase>& sprite : SpriteBase::SpriteList()) {
    const Ptr<SpriteBuilding> building = As<SpriteBuilding>(sprite);
    if (!building || building->spriteId != spriteTid) continue;
    const Ptr<IBuildMultipleGridBaseForIsometric> other =
        building->Owner()->FindInChildren<IBuildMultipleGridBaseForIsometric>();
    const Ptr<Component> component = As<Component>(other);
    if (!other || !component) continue;
    const Vec3 b = component->GetTransform()->Position();
    const Vec2 og = other->GridSize();
    const Vec2i os = other->Size();
    const float half = og.y * static_cast<float>(os.x + os.y) / 2;
    const float bound = std::max(og.x * static_cast<float>(os.y), og.x * static_cast<float>(os.x));
    if (std::abs(b.y + half - c) >= area.halfHeight + half || std::abs(b.x - at.x) >= w + bound) continue;
    if (AllInside(polygon, {{b.x - bound, b.y + half}, {b.x, b.y + 2 * half}, {b.x + bound, b.y + half}, {b.x, b.y}})) {
      storage->Add(Int64::New(building->EntityUid()->Value()));
    }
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
  if (Computes()) CalcIllegalGird(true);
}

void BuildGridAreaForWindStation::CalcIllegalGird(bool force) {
  const std::optional<Block> moved = EditedBlock(force);
  if (!moved) return;
  const Block& block = *moved;
  std::vector<Vec2i> inside;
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
  if (!force && Unchanged(point, own->Size())) return;
  Remember(point, own->Size());
  const Block block = BlockOf(own->GridSize(), own->Size());
  std::vector<Vec2i> overlaps;
  for (const Weak<Station>& each : std::vector(Station::WindStationGridList())) {
    const Ptr<Station> station = each;
    if (!station || Same(station, own)) continue;
    if (const auto other = BlockOfStation(*station, block.gridSize)) {
      AddUniqueCells(overlaps, IsometricLattice::Overlap(block.anchor, block.size, other->cell, other->size));
    }
  }
  Finish(block, overlaps);
}

// The planting's station.

void BuildWindPlantingCheckStation::OnFirstFrame() {
  m_BuildMultipleGridForIsometric = As<Component>(Owner()->FindComponent<IBuildMultipleGridBaseForIsometric>());
  if (!storageForBindStation) Log::Error("暂存器不允许为空 {0}", BaseUtility::GetPath(this));
}

void BuildWindPlantingCheckStation::CheckInRadius() {
  const Ptr<tarnwick::DPStorage> storage = storageForBindStation;
  if (!storage) return;
  const Vec3 position = GetTransform()->Position();
  if (m_Position && (*m_Position - position).LengthSquared() < kStill) return;
  m_Position = position;
  storage->SetValue(int64_t{0});
  const auto planting = As<IBuildMultipleGridBaseForIsometric>(m_BuildMultipleGridForIsometric.Get());
  if (!planting) return;
  const Vec2 g = planting->GridSize();
  const Vec2i s = planting->Size();
  const float mx = static_cast<float>(s.x), my = static_cast<float>(s.y), px = position.x, py = position.y;
  const Vec2 corners[] = {{px - g.x * my, py + g.y * my},
                          {px + g.x * (mx - my), py + g.y * (mx + my)},
                          {px + g.x * mx, py + g.y * mx},
                          {px, py}};
  const float hp = g.y * (mx + my) / 2, wp = std::max(g.x * my, g.x * mx);
  for (const Weak<Station>& each : std::vector(Station::WindStationGridList())) {
    const Ptr<Station> station = each;
    const auto* component = station ? dynamic_cast<const Component*>(station.Get()) : nullptr;
    if (!component) continue;
    const Ptr<SpriteBuilding> sprite = station->SpriteWindStation();
    if (sprite && sprite->spriteId != spriteTid) continue;
    const Ptr<IBuildMultipleGridForIsometric> footprint = station->BuildMultipleGridForIsometric();
    if (!footprint) continue;
    const Vec2 G = station->GridSize();
    const Vec2i M = footprint->Size();
    const int32_t r = station->Radius();
    const float x = static_cast<float>(M.x + r), y = static_cast<float>(M.y + r), h = G.y * (x + y) / 2;
    const Vec3 at = component->GetTransform()->Position();
    const float t = at.y + G.y * static_cast<float>(M.x + M.y) / 2 - h, u = t + h;
    const float ws = std::max(G.x * x, G.x * y);
    if (std::abs(u - (py + hp)) >= hp + h || std::abs(at.x - px) >= wp + ws) continue;
    const std::array<Vec2, 4> area{Vec2{at.x - ws, u}, Vec2{at.x, t + 2 * h}, Vec2{at.x + ws, u}, Vec2{at.x, t}};
    if (!std::ranges::all_of(corners, [&](Vec2 p) { return PolygonUtility::IsInInner(area, p, 0); })) continue;
    // A station that names no building entity cannot be bound to; a later one that does still may.
    if (!sprite) continue;
    storage->SetValue(static_cast<int64_t>(sprite->EntityUid()->Value()));
    return;
  }
}

DESCRIBE(BuildWindStationGrid, "Project.Scene")
    .With(Requires<BuildGridForIsometric>())
    .Field(FIELD(buildMultipleGridForIsometric), "占地格子")
    .Field(FIELD(gridColor), "格子颜色")
    .Field(FIELD(radius), "半径")
    .Field(FIELD(spriteTid), "精灵编号")
    .Field(FIELD(inRadiusUidListStorage), "范围内实体存储");
DESCRIBE(BuildGridAreaForWindStation, "Project.Scene");
DESCRIBE(BuildWindStationGridIllegalArea, "Project.Scene");
DESCRIBE(BuildWindPlantingCheckStation, "Project.Scene")
    .Field(FIELD(storageForBindStation), "绑定风站存储")
    .Field(FIELD(spriteTid), "精灵编号");

}  // namespace project
