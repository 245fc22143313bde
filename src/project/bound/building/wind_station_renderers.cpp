// Renderers of wind stations: the range that a station serves, the plots in it, and a footprint sized by a value.
#include "project/bound/building/wind_station_renderers.h"

#include <unordered_map>

#include "binding/provider/storage/storage.h"
#include "binding/renderer/renderer.h"
#include "display/render/components/mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "orvanta/utility/base_utility.h"
#include "project/bound/building/build_grid_renderers.h"
#include "project/bound/building/wind_station.h"
#include "project/fight/sprite/sprite_linked_kinds.h"
#include "project/fight/sprite/sprite_scene.h"
#include "project/isometric/build/build_grid.h"
#include "project/isometric/build/footprint_grid.h"
#include "project/utility/polygon_utility.h"

namespace project {

namespace {

/// The enabled buildings of each scene by sprite kind, in enabling order, so that a station looks only at its kind.
class BuildingsByKind {
 public:
  static const std::vector<Weak<SpriteBuilding>>& Of(int32_t scene, int64_t kind) {
    static const std::vector<Weak<SpriteBuilding>> kNone;
    const auto found = s_Index.find(Key{scene, kind});
    return found == s_Index.end() ? kNone : found->second;
  }

 private:
  struct Key {
    int32_t scene;
    int64_t kind;
    bool operator==(const Key&) const = default;
  };
  struct Hash {
    size_t operator()(const Key& key) const { return std::hash<int64_t>{}(key.kind * 1'000'003 + key.scene); }
  };
  static void OnAdd(Ptr<SpriteBase> sprite) {
    if (const Ptr<SpriteBuilding> building = As<SpriteBuilding>(sprite)) {
      s_Index[Key{building->SceneHandle(), building->spriteId}].emplace_back(building);
    }
  }
  static void OnRemove(Ptr<SpriteBase> sprite) {
    const Ptr<SpriteBuilding> building = As<SpriteBuilding>(sprite);
    if (!building) return;
    // The kind may have changed since it was listed: look in every list of its scene.
    for (auto& [key, list] : s_Index) {
      if (key.scene != building->SceneHandle()) continue;
      std::erase_if(list, [&](const Weak<SpriteBuilding>& each) { return !each || each.Get() == building.Get(); });
    }
  }

  static inline std::unordered_map<Key, std::vector<Weak<SpriteBuilding>>, Hash> s_Index;
  static inline const bool s_Subscribed = (SpriteBase::OnSpriteAdd.Add(&BuildingsByKind::OnAdd),
                                           SpriteBase::OnSpriteRemove.Add(&BuildingsByKind::OnRemove), true);
};

}  // namespace

/// Draws a station's range under its footprint, and keeps the entity uids of the buildings of one kind that lie wholly
/// in it in a list, every frame.
class DRBuildWindStationGrid : public GridRenderer<Vector2Int>, public IBuildMultipleGridForWindStation {
  REFLECTED(DRBuildWindStationGrid);

 public:
  Weak<DRBuildMultipleGridForIsometric> buildingGrid;
  Weak<SpriteBuilding> spriteWindStation;
  Rgba gridColor = Rgba::White();
  int32_t sortingLayer = 0;
  /// In cells, added to both sides of the footprint.
  int32_t radius = 0;
  /// The kind of the buildings that count.
  int64_t spriteTid = 0;
  Weak<DPStorageForList> inRadiusSpriteStorage;

  Ptr<IBuildMultipleGridForIsometric> BuildMultipleGridForIsometric() const override {
    const Ptr<DRBuildMultipleGridForIsometric> grid = buildingGrid;
    return grid ? Ptr<IBuildMultipleGridForIsometric>(grid.Get()) : nullptr;
  }
  Ptr<SpriteBuilding> SpriteWindStation() const override { return spriteWindStation; }
  int32_t Radius() const override { return radius; }

  void CheckInRadius();

  /// The range: its corners in the world and its extents, from the footprint's grid and position.
  struct Range {
    std::array<Vec2, 4> polygon;  // left, top, right, bottom
    float halfHeight = 0, centreY = 0, halfWidth = 0;
    Vec2 origin;
  };
  static Range RangeOf(Vec2 gridSize, Vec2i size, int32_t radius, Vec2 origin) {
    const float gx = gridSize.x, gy = gridSize.y;
    const float a = static_cast<float>(size.x + radius), b = static_cast<float>(size.y + radius);
    const float c = gy * (a + b) / 2;
    const float d = origin.y + gy * static_cast<float>(size.x + size.y) / 2 - c;
    Range range;
    range.polygon = {Vec2{origin.x - gx * b, d + gy * b}, Vec2{origin.x + gx * (a - b), d + 2 * c},
                     Vec2{origin.x + gx * a, d + gy * a}, Vec2{origin.x, d}};
    range.halfHeight = c;
    range.centreY = d + c;
    range.halfWidth = std::max(gx * b, gx * a);
    range.origin = origin;
    return range;
  }
  /// Whether a footprint at `at` of that grid lies wholly in the range; a point on its edge is inside.
  static bool Holds(const Range& range, Vec2 at, Vec2 gridSize, Vec2i size) {
    const float half = gridSize.y * static_cast<float>(size.x + size.y) / 2;
    const float centre = at.y + half;
    if (std::abs(centre - range.centreY) >= range.halfHeight + half) return false;
    const float halfWidth = std::max(gridSize.x * static_cast<float>(size.y), gridSize.x * static_cast<float>(size.x));
    if (std::abs(at.x - range.origin.x) >= range.halfWidth + halfWidth) return false;
    const std::array<Vec2, 4> inner{Vec2{at.x - halfWidth, centre}, Vec2{at.x, at.y + 2 * half},
                                    Vec2{at.x + halfWidth, centre}, Vec2{at.x, at.y}};
    return std::ranges::all_of(inner, [&](Vec2 point) { return PolygonUtility::IsInInner(range.polygon, point, 0); });
  }

 protected:
  void OnCreated() override {
    if (!spriteWindStation) Log::Error("未设置精灵对象 {0}", BaseUtility::GetPath(Owner()));
    m_MeshRenderer = Owner()->FindOrAddComponent<MeshRenderer>();
    AddGrid();
    DataRenderer::OnCreated();
  }
  void OnEnabled() override {
    GridRenderer::OnEnabled();
    Register(this);
  }
  void OnDisabled() override {
    GridRenderer::OnDisabled();
    if (const Ptr<DPStorageForList> storage = inRadiusSpriteStorage) storage->Clear();
    UnRegister(this);
  }
  void OnDestroyed() override {
    DataRenderer::OnDestroyed();
    UnRegister(this);
  }
  void OnUpdate() override { CheckInRadius(); }
  void Execute() override {
    if (!buildingGrid) return Log::Error("buildingGrid不允许为空 {0}", BaseUtility::GetPath(Owner()));
    DrawGrid();
  }

 private:
  void DrawGrid() override {
    const Ptr<DRBuildMultipleGridForIsometric> footprint = buildingGrid;
    const Ptr<BuildGridForIsometric> grid = m_BuildGridForIsometric;
    if (!footprint || !grid) return;
    grid->gridSize = footprint->GridSize();
    grid->gridColor = gridColor;
    grid->sortingLayer = sortingLayer;
    const Ptr<MeshRenderer> own = m_MeshRenderer;
    const Ptr<MeshRenderer> theirs = footprint->Owner()->FindComponent<MeshRenderer>();
    if (own && theirs) own->sortingOrder = theirs->sortingOrder - 1;  // just below the footprint
    grid->ReBuild();
  }

  std::optional<Range> CurrentRange() const {
    const Ptr<DRBuildMultipleGridForIsometric> footprint = buildingGrid;
    if (!footprint) return std::nullopt;
    const Vec3 p = footprint->GetTransform()->Position();
    return RangeOf(footprint->GridSize(), footprint->size, radius, {p.x, p.y});
  }

  void OnGridRebuild() override {
    const std::optional<Range> range = CurrentRange();
    const Ptr<BuildGridForIsometric> grid = m_BuildGridForIsometric;
    if (range && grid) {
      const Vec3 at = GetTransform()->Position();
      const auto local = [&](Vec2 corner) { return Vec3{corner.x - at.x, corner.y - at.y, 0}; };
      const auto& [left, top, right, bottom] = range->polygon;
      grid->BuildMesh(local(left), local(right), local(top), local(bottom));
    }
    CheckInRadius();
  }

  Weak<MeshRenderer> m_MeshRenderer;
};

void DRBuildWindStationGrid::CheckInRadius() {
  const Ptr<DPStorageForList> storage = inRadiusSpriteStorage;
  if (!storage) return Log::Error("暂存器不允许为空 {0}", BaseUtility::GetPath(Owner()));
  // Listed afresh each frame, so that those who follow the list hear it each frame.
  storage->Clear();
  if (const std::optional<Range> range = CurrentRange()) {
    for (const Weak<SpriteBuilding>& each : BuildingsByKind::Of(CurrentSpriteScene(), spriteTid)) {
      const Ptr<SpriteBuilding> building = each;
      if (!building || building->spriteId != spriteTid) continue;
      const auto footprint = building->Owner()->FindInChildren<IBuildMultipleGridBaseForIsometric>();
      const Ptr<Component> component = As<Component>(footprint);
      if (!footprint || !component) continue;
      const Vec3 q = component->GetTransform()->Position();
      if (!Holds(*range, {q.x, q.y}, footprint->GridSize(), footprint->Size())) continue;
      const Ref<Int64> uid = building->EntityUid();
      storage->Add(uid ? uid : Int64::New(0));
    }
  }
}

void CheckWindStationRange(Ptr<Component> station) { Cast<DRBuildWindStationGrid>(station)->CheckInRadius(); }

DESCRIBE(DRBuildWindStationGrid, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(buildingGrid), "建筑网格")
    .Field(FIELD(spriteWindStation), "风车精灵")
    .Field(FIELD(gridColor), "格子颜色")
    .Field(FIELD(sortingLayer))
    .Field(FIELD(radius), "半径")
    .Field(FIELD(spriteTid), "精灵编号", RowOf{"SpriteTable"})
    .Field(FIELD(inRadiusSpriteStorage), "范围内精灵暂存器");

/// A footprint whose drawn size comes from a value; `Size` stays `size`.
class DRWindStationBindPlantingUidList : public FootprintRenderer<Vector2Int> {
  REFLECTED(DRWindStationBindPlantingUidList);

  Vec2i DrawnSize() const override {
    const Ptr<Vector2Int> drawn = dataProvider.Value();
    return drawn ? drawn->Value() : size;
  }
};

DESCRIBE(DRWindStationBindPlantingUidList, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(dataProvider), "格子数量")
    .Field(FIELD(gridSize), "格子大小")
    .Field(FIELD(gridColor), "格子颜色")
    .Field(FIELD(sortingLayer))
    .Field(FIELD(size), "格子数量");

}  // namespace project
