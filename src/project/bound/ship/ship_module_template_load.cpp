/*
 * Creates the object that stands for a ship module while the player places it, finds it a position
 * and hands it to the drag. For a new module, a change of the bound inputs starts an asynchronous
 * load behind a time lock that all instances share. The loaded object is then tried at the free
 * connectors that face one of its own, with one index telling which connectors are taken and
 * another which footprints would overlap. A try really moves the module, so the search ends by
 * setting the chosen position. For an existing module the object is made synchronously, and the
 * ship display is asked for its position before the same search serves as fallback.
 */
#include "project/bound/ship/ship_module_template_load.h"

#include <unordered_map>

#include "base/math/numbers.h"
#include "base/system/fresh_start.h"
#include "display/animation/animator.h"
#include "display/render/components/camera.h"
#include "display/render/screen.h"
#include "display/skeleton/world_skeleton.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/time/time.h"
#include "project/bound/building/world_loading.h"
#include "project/bound/camera/camera_bounds.h"
#include "project/fight/sprite/sprite_base.h"
#include "project/isometric/build/build_area.h"
#include "project/isometric/build/footprint.h"
#include "project/isometric/build/footprint_grid.h"
#include "project/isometric/display/build_connector_for_isometric.h"
#include "project/isometric/display/illegal_area.h"
#include "project/isometric/display/ship_display.h"
#include "project/scene/scene_manager.h"
#include "rules/table/ships.schema.h"

namespace project {

// The lock is static and belongs to no single renderer, so a fresh start clears it here; a time
// left from before could otherwise hold back the next load.
ON_FRESH_START(DRShipModuleTemplateBuildLoadLock) { DRShipModuleTemplateBuildLoad::ResetLock(); }

namespace {

using Direction = BuildConnectorForIsometric::Direction;

Direction Opposite(Direction direction) {
  switch (direction) {
    case Direction::Up:
      return Direction::Down;
    case Direction::Down:
      return Direction::Up;
    case Direction::Left:
      return Direction::Right;
    case Direction::Right:
      return Direction::Left;
  }
  return Direction::Up;
}

// Both the index and its queries must take their cells from here, because IsOccupied compares
// exact differences between cells.
Vec2i CellOf(const BuildConnectorForIsometric& connector) {
  const Vec3 at = connector.GetTransform()->Position();
  return BuildAreaLineForIsometric::GetCellPosition(connector.gridSize, {at.x, at.y}, true).cell;
}

/// The world point at the middle of the screen; the origin without a camera.
Vec3 ScreenCentre() {
  const Ptr<Camera> camera = Camera::Main();
  if (!camera) return {};
  return camera->ScreenToWorld(
      {0.5f * static_cast<float>(Screen::Width()), 0.5f * static_cast<float>(Screen::Height()), 0});
}

bool InScene(Ptr<SceneItem> item, int32_t current, Ptr<Scene> managers) {
  const Ptr<Scene> scene = item->GetScene();
  return scene && (scene->Handle() == current || Same(scene, managers));
}

/// The ship's connection points, by the diagonal on which a connector that joins another one must lie: facing up or
/// down, cells of equal x + y; left or right, of equal x - y.
class JointIndex {
 public:
  explicit JointIndex(const std::vector<Ref<BuildConnectorForIsometric>>& connectors) {
    for (const Ref<BuildConnectorForIsometric>& each : connectors) {
      // A connector whose tid has no table row never counts as occupying another one, though it
      // can still be asked about.
      if (!ShipConnectorInfoTable::Get(each->connectTid)) continue;
      const Vec2i cell = CellOf(*each);
      m_Joints[KeyOf(each->direction, cell)].push_back({each.Get(), cell});
    }
  }
  // One lookup is enough: IsOccupied demands dx == -dy for up and down and dx == dy for left and
  // right, so a joined partner has the opposite direction and lies on the same diagonal as `cell`.
  bool Occupied(const BuildConnectorForIsometric& connector, Vec2i cell) const {
    const auto found = m_Joints.find(KeyOf(Opposite(connector.direction), cell));
    if (found == m_Joints.end()) return false;
    return std::ranges::any_of(found->second, [&](const Joint& joint) {
      return joint.connector != &connector &&
             DRShipModuleTemplateBuildLoad::IsOccupied(static_cast<int32_t>(connector.direction), connector.size,
                                                       static_cast<int32_t>(joint.connector->direction),
                                                       joint.connector->size, cell - joint.cell);
    });
  }

 private:
  struct Joint {
    // A bare pointer: the index must not outlive the connector list it was built from.
    const BuildConnectorForIsometric* connector;
    Vec2i cell;
  };
  // Cell (3, 5) has diagonal 8 when facing up and -2 when facing left; the factor 4 makes room for
  // the direction beside it. Pairs that shared a key would only cost extra tests, since IsOccupied
  // checks direction and distance again.
  static int64_t KeyOf(Direction direction, Vec2i cell) {
    const bool vertical = direction == Direction::Up || direction == Direction::Down;
    const int64_t diagonal = vertical ? int64_t{cell.x} + cell.y : int64_t{cell.x} - cell.y;
    return diagonal * 4 + static_cast<int64_t>(direction);
  }
  std::unordered_map<int64_t, std::vector<Joint>> m_Joints;
};

}  // namespace

/// The other modules' footprints in lattice cells, in buckets of the boxes that hold them, so that a place is tested
/// against its neighbours only.
class DRShipModuleTemplateBuildLoad::ModuleIndex {
 public:
  ModuleIndex(const BuildGridIllegalAreaForShip::Footprints& grids, Ptr<BuildGridIllegalAreaForShip> area,
              Vec2 cellSize) {
    const int32_t current = SceneManager::CurrentScene();
    for (const Ref<ShipMultipleGridForIsometric>& grid : grids) {
      // The module being placed has a grid in the list too and would otherwise collide with
      // itself. Leaving it out also keeps the index valid while the module is moved from try to
      // try.
      if (Same(grid->Owner()->FindComponent<BuildGridIllegalAreaForShip>(), area)) continue;
      const Ptr<Scene> scene = grid->GetScene();
      if (!scene || scene->Handle() != current) continue;
      const Vec3 b = grid->GetTransform()->Position();
      // Blocks are laid on the lattice of the module being placed, so an index serves one cell
      // size only. The 1 is added to y before rounding, which matters at ties: 3.5 becomes 4.5 and
      // rounds to the even 4, while rounding first would end at 5.
      const Vec2i cell{static_cast<int>(RoundHalfEven(b.x / cellSize.x)),
                       static_cast<int>(RoundHalfEven(b.y / cellSize.y + 1))};
      const int index = static_cast<int>(m_Blocks.size());
      m_Blocks.push_back({cell, grid->Size()});
      ForBuckets(cell, grid->Size(), [&](int64_t key) { m_Buckets[key].push_back(index); });
    }
  }
  bool Overlaps(Vec2i cell, Vec2i size) {
    // A new stamp for each query saves clearing m_Seen. A block that spans several buckets is
    // tested once, because its stamp already equals m_Visit when it turns up again. Entries start
    // at 0, which no query uses, as the first stamp is 1.
    ++m_Visit;
    m_Seen.resize(m_Blocks.size(), 0);
    bool overlaps = false;
    ForBuckets(cell, size, [&](int64_t key) {
      // ForBuckets cannot be stopped early, so the buckets left after a hit are skipped here.
      if (overlaps) return;
      const auto found = m_Buckets.find(key);
      if (found == m_Buckets.end()) return;
      for (const int index : found->second) {
        if (std::exchange(m_Seen[index], m_Visit) == m_Visit) continue;
        const Block& block = m_Blocks[index];
        if (!BuildAreaLineForIsometric::GetIllegalCell(cell, size, block.cell, block.size).empty()) {
          overlaps = true;
          return;
        }
      }
    });
    return overlaps;
  }

 private:
  static constexpr int kBucket = 16;
  struct Block {
    Vec2i cell, size;
  };
  // Rounds down instead of towards zero, so buckets are equally wide on both sides of the origin:
  // -1 and -16 fall in bucket -1, -17 in bucket -2.
  static int FloorDiv(int value) { return value >= 0 ? value / kBucket : -((-value + kBucket - 1) / kBucket); }
  /// The box that the lattice's overlap test first looks at: x from cell.x - size.y to cell.x + size.x, y from cell.y
  /// to cell.y + size.x + size.y.
  template <class Visit>
  static void ForBuckets(Vec2i cell, Vec2i size, Visit visit) {
    // Insertion and query use the same box, so two footprints whose boxes meet share at least one
    // bucket. Cell (15, 14) with size (3, 2) covers x 13 to 18 and y 14 to 19, hence buckets 0 and
    // 1 on both axes, four in all.
    const int x0 = FloorDiv(cell.x - size.y), x1 = FloorDiv(cell.x + size.x);
    const int y0 = FloorDiv(cell.y), y1 = FloorDiv(cell.y + size.x + size.y);
    for (int x = x0; x <= x1; ++x) {
      // x fills the upper half of the key and y the lower. The cast to unsigned keeps the sign
      // bits of a negative y out of the half that holds x.
      for (int y = y0; y <= y1; ++y) visit((int64_t{x} << 32) ^ static_cast<uint32_t>(y));
    }
  }

  std::vector<Block> m_Blocks;
  std::unordered_map<int64_t, std::vector<int>> m_Buckets;
  std::vector<uint64_t> m_Seen;
  uint64_t m_Visit = 0;
};

DESCRIBE(DRShipModuleTemplateBuildLoad, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(statusDataProvider), "是否可建造")
    .Relied(FIELD(dataProvider), "船只编号")
    .Relied(FIELD(countDataProvider), "数量");

Vec3 DRShipModuleTemplateBuildLoad::GetLastShipPosition() {
  const Ptr<SceneObject> last = s_LastShip;
  return last ? last->GetTransform()->Position() : Vec3{};
}

void DRShipModuleTemplateBuildLoad::OnValueChangeOf(Ptr<Object> obj, const Reference& param) {
  if (Same(obj, countDataProvider.Value())) {
    // A change of the count starts no load itself; it opens the lock, so that the next change of
    // another input can load without waiting.
    s_LoadLock = 0;
    return;
  }
  Execute();
}

void DRShipModuleTemplateBuildLoad::DoLoadTemplate() {
  if (!statusDataProvider.Or(false)) return;
  const int64_t now = Time::NowMillisecond();
  // After a load started at 10000 ms, a call at 14999 is ignored and one at 15000 goes through.
  if (now - s_LoadLock < kLoadLockMs) return;
  const Tid tid = dataProvider.Or(0);
  if (ShipMainInfoTable::Get(tid)) return;
  const auto row = ShipModuleInfoTable::Get(tid);
  if (!row || row->template_for_build.empty()) return;
  // The lock is taken only after all checks have passed, so a tid without a template does not
  // block the next valid one.
  s_LoadLock = now;
  // The load may finish after the renderer is gone. The weak reference does not keep the renderer
  // alive, and OnLoaded is static so that it can place the module without it.
  const Weak<DRShipModuleTemplateBuildLoad> owner(this);
  AssetManager::InstantiateAssetAsync(row->template_for_build,
                                      [owner](Ptr<SceneObject> made) { OnLoaded(owner, made); });
}

void DRShipModuleTemplateBuildLoad::OnLoaded(Weak<DRShipModuleTemplateBuildLoad> owner, Ptr<SceneObject> made) {
  if (!made) {
    // A failed load gives the lock back, so another try need not wait out the 5 s.
    s_LoadLock = 0;
    return;
  }
  s_LastShip = made;
  CalculateShipPosition(made);
  SetUpSprites(made);
  // The module is the player's to place even when the renderer went meanwhile; only the hand-off needs it.
  if (const Ptr<DRShipModuleTemplateBuildLoad> self = owner.Get()) {
    WorldLoading::HandOffDrag(self->Owner(), made);
    WorldLoading::AnnounceDragSuccess(self->Owner(), made);
  }
}

void DRShipModuleTemplateBuildLoad::SetUpSprites(Ptr<SceneObject> module) {
  for (const Ptr<SpriteBase>& sprite : module->FindAllInChildren<SpriteBase>()) {
    sprite->SetAllowCheckInView(false);
    sprite->SetVisible(true);
    if (const Ptr<Animator> animator = sprite->Owner()->FindComponent<Animator>()) animator->SetEnabled(false);
    if (const Ptr<SkeletonRenderer> skeleton = sprite->Owner()->FindComponent<SkeletonRenderer>()) {
      skeleton->SetEnabled(false);
    }
  }
}

// The depth comes from the connector facing up or right, whichever side asks, so both partners get
// the same answer. Facing up with size.y 2 at cell (5, 3), the partner facing down must stand at
// (3, 5): delta is (2, -2). Facing right with size.x 3, the partner stands three cells further on
// both axes: delta is (-3, -3).
bool DRShipModuleTemplateBuildLoad::IsOccupied(int32_t direction, Vec2i size, int32_t otherDirection, Vec2i otherSize,
                                               Vec2i delta) {
  const int dx = delta.x, dy = delta.y;
  const auto other = static_cast<Direction>(otherDirection);
  switch (static_cast<Direction>(direction)) {
    case Direction::Up:
      return other == Direction::Down && size.x == otherSize.x && dx == -dy && dy == -size.y;
    case Direction::Down:
      return other == Direction::Up && size.x == otherSize.x && dx == -dy && dy == otherSize.y;
    case Direction::Left:
      return other == Direction::Right && size.y == otherSize.y && dx == dy && dx == otherSize.x;
    case Direction::Right:
      return other == Direction::Left && size.y == otherSize.y && dx == dy && dx == -size.x;
  }
  return false;
}

void DRShipModuleTemplateBuildLoad::CalculateShipPosition(Ptr<SceneObject> module) {
  const Ptr<BuildGridIllegalAreaForShip> area = module->FindInChildren<BuildGridIllegalAreaForShip>();
  // Both failures are thrown before anything has moved, so the module is still where it was
  // loaded.
  if (!area)
    throw std::runtime_error(Format("DRShipModuleTemplateBuildLoad: the module {0} has no ship grid", module->Name()));
  IBuildMultipleGridBaseForIsometric* const footprint =
      area->Owner()->FindComponent<IBuildMultipleGridBaseForIsometric>().Get();
  if (!footprint)
    throw std::runtime_error(Format("DRShipModuleTemplateBuildLoad: the module {0} has no grid", module->Name()));
  const std::vector<Ptr<BuildConnectorForIsometric>> own =
      module->FindAllInChildren<BuildConnectorForIsometric>(Inactive::Include);
  const BuildGridIllegalAreaForShip::Footprints grids = BuildGridIllegalAreaForShip::FindFootprints();
  const Ptr<SceneManager> manager = SceneManager::Instance();
  const Ptr<Scene> managers = manager ? manager->Owner()->GetScene() : nullptr;
  const int32_t current = SceneManager::CurrentScene();

  const std::vector<Ref<BuildConnectorForIsometric>> connectors = BuildConnectorForIsometric::Instances();
  const JointIndex joints(connectors);
  ModuleIndex modules(grids, area, footprint->GridSize());

  // The screen centre survives only if no connector gets as far as CheckIllegal, which overwrites
  // `point` on every try, whether the place is legal or not.
  Vec3 point = ScreenCentre();
  std::vector<Vec3> candidates;
  for (const Ref<BuildConnectorForIsometric>& connector : connectors) {
    if (!InScene(connector, current, managers)) continue;
    // The module's own connectors are among the instances too, and it must not be joined to
    // itself.
    if (std::ranges::any_of(own, [&](const Ptr<BuildConnectorForIsometric>& mine) { return Same(mine, connector); }))
      continue;
    const Direction wanted = Opposite(connector->direction);
    if (std::ranges::none_of(own,
                             [&](const Ptr<BuildConnectorForIsometric>& mine) { return mine->direction == wanted; }))
      continue;
    const Vec2i cell = CellOf(*connector);
    if (joints.Occupied(*connector, cell)) continue;
    for (const Ptr<BuildConnectorForIsometric>& mine : own) {
      if (mine->direction != wanted) continue;
      if (CheckIllegal(modules, module, area, *footprint, mine, connector, point)) continue;
      // The first own connector that fits settles it, so each connector of the ship yields at most
      // one candidate.
      candidates.push_back({point.x, point.y, 0});
      break;
    }
  }
  if (!candidates.empty()) {
    const Ptr<Camera> camera = Camera::Main();
    const Vec3 eye = camera ? camera->GetTransform()->Position() : Vec3{};
    // Depth is left out of the distance, and without a camera it is measured from the origin. Seen
    // from (0, 0), a candidate at (3, 4) is 5 away and wins over one at (6, 0).
    const auto distance = [&](Vec3 at) { return std::hypot(at.x - eye.x, at.y - eye.y); };
    point = *std::ranges::min_element(candidates, {}, distance);
    // Keeps the camera's own z, so it shifts across the plane without changing its depth.
    if (camera) camera->GetTransform()->SetPosition({point.x, point.y, eye.z});
    CameraCommon::StopMove();
  }
  // The tries left the module at the last place tested, which need not be the one chosen.
  module->GetTransform()->SetPosition({point.x, point.y, 0});
}

bool DRShipModuleTemplateBuildLoad::CheckIllegal(const std::vector<Ref<ShipMultipleGridForIsometric>>& grids,
                                                 Ptr<SceneObject> module, Ptr<BuildGridIllegalAreaForShip> area,
                                                 IBuildMultipleGridBaseForIsometric& footprint,
                                                 Ptr<BuildConnectorForIsometric> own,
                                                 Ptr<BuildConnectorForIsometric> ship, Vec3& point) {
  // Builds a whole index for a single test; a loop over many connectors should build one and use
  // the other overload, as CalculateShipPosition does.
  ModuleIndex modules(grids, area, footprint.GridSize());
  return CheckIllegal(modules, module, area, footprint, own, ship, point);
}

bool DRShipModuleTemplateBuildLoad::CheckIllegal(ModuleIndex& modules, Ptr<SceneObject> module,
                                                 Ptr<BuildGridIllegalAreaForShip> area,
                                                 IBuildMultipleGridBaseForIsometric& footprint,
                                                 Ptr<BuildConnectorForIsometric> own,
                                                 Ptr<BuildConnectorForIsometric> ship, Vec3& point) {
  const Vec2i size = footprint.Size();
  const Vec2 cellSize = footprint.GridSize();
  const Vec3 c = ship->GetTransform()->Position();
  const Vec2 g = ship->gridSize;
  const Vec2 n{static_cast<float>(own->size.x), static_cast<float>(own->size.y)};
  Vec2 target;
  // The module's connector goes as far from the ship's as its own size says, y for up and down, x
  // for left and right. With the ship's connector facing up at (10, 4), cells of (1, 0.5) and an
  // own size.y of 2, the target is (8, 5).
  switch (ship->direction) {
    case Direction::Up:
      target = {c.x - g.x * n.y, c.y + g.y * n.y};
      break;
    case Direction::Down:
      target = {c.x + g.x * n.y, c.y - g.y * n.y};
      break;
    case Direction::Left:
      target = {c.x - g.x * n.x, c.y - g.y * n.x};
      break;
    case Direction::Right:
      target = {c.x + g.x * n.x, c.y + g.y * n.x};
      break;
  }
  const Vec3 at = module->GetTransform()->Position(), joint = own->GetTransform()->Position();
  // The offset between the module and its connector does not depend on where the module stands, so
  // repeated tries add up no error. With the module at (20, 20), its connector at (21, 19) and the
  // target (8, 5), the point is (7, 6).
  point = {target.x + (at.x - joint.x), target.y + (at.y - joint.y), 0};
  // The move must come before the area's position is read, since the area belongs to the module
  // and its cell has to be that of the new place.
  module->GetTransform()->SetPosition(point);

  const Vec3 a = area->GetTransform()->Position();
  const IsometricLattice::Cell found = BuildAreaLineForIsometric::GetCellPosition(cellSize, {a.x, a.y}, false);
  // A position that is off a lattice vertex is tested with one more cell each way: a (3, 2)
  // footprint counts as (4, 3).
  const int f = found.offVertex ? 1 : 0;
  return modules.Overlaps(found.cell, {size.x + f, size.y + f});
}

DESCRIBE(DRShipModuleTemplateEditLoad, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(dataProvider), "模块实体")
    .Field(FIELD(shipTidDynamicPropertyId), "船只编号属性")
    .Field(FIELD(inUseDynamicPropertyId), "使用中属性");

void DRShipModuleTemplateEditLoad::Initialize() {
  // The ship tid can change while the entity stays the same, so the property needs a registration
  // of its own.
  RegisterChangeEvent(dataProvider->DynamicPropertyMap()->GetItem(shipTidDynamicPropertyId));
}

void DRShipModuleTemplateEditLoad::OnDestroyed() {
  DataRenderer::OnDestroyed();
  // Drops the weak references only; the objects made are not destroyed here.
  m_SceneObjectMap.Clear();
}

void DRShipModuleTemplateEditLoad::DoLoadTemplate() {
  const Ptr<Entity> entity = dataProvider.Value();
  if (!entity) return;
  const Uid uid = entity->Uid();
  const Ptr<Boolean> inUse = As<Boolean>(entity->DynamicPropertyMap()->GetItem(inUseDynamicPropertyId));
  // Pick-up states are kept by entity uid, and an entity without an entry counts as not picked up.
  const Ptr<Boolean> pickedUp = ShipDisplayForIsometric::PickUpStateMap()->GetItem(uid);
  const bool wanted = inUse && inUse->Value() && pickedUp && pickedUp->Value();
  // An entry whose object has been destroyed does not count as held, so a module still wanted gets
  // a new object. While a live one is held, repeated calls make no second.
  if (const Weak<SceneObject>* held = m_SceneObjectMap.Find(uid); held && *held) {
    if (!wanted) m_SceneObjectMap.Remove(uid);  // the object itself stays
    return;
  }
  if (wanted) {
    const Ptr<Int64> tid = As<Int64>(entity->DynamicPropertyMap()->GetItem(shipTidDynamicPropertyId));
    const auto row = tid ? ShipModuleInfoTable::Get(tid->Value()) : nullptr;
    // This load is synchronous, so it needs neither the time lock nor a weak reference to the
    // renderer.
    const Ptr<SceneObject> made =
        row && !row->template_for_edit.empty() ? AssetManager::InstantiateAsset(row->template_for_edit) : nullptr;
    if (made) {
      ResetPosition(made, uid);
      m_SceneObjectMap.Set(uid, made);
      DRShipModuleTemplateBuildLoad::SetUpSprites(made);
      WorldLoading::HandOffDrag(Owner(), made);
      WorldLoading::AnnounceDragSuccess(Owner(), made);
      return;
    }
  }
  // Reached when the module is not wanted or no object could be made; it clears an entry whose
  // object is gone.
  m_SceneObjectMap.Remove(uid);
}

void DRShipModuleTemplateEditLoad::ResetPosition(Ptr<SceneObject> made, Uid uid) {
  const Ptr<SceneManager> scenes = SceneManager::Instance();
  const Ptr<Component> player = scenes ? scenes->GetPlayer() : nullptr;
  for (const Weak<ShipDisplayForIsometric>& display : ShipDisplayForIsometric::Instances()) {
    if (!display || !player || !Same(display->GetScene(), player->GetScene())) continue;
    Vec3 found;
    if (display->GetPosition(uid, found)) return made->GetTransform()->SetPosition(found);
    // Only the first display in the player's scene is asked; if it has no position for the module,
    // the others are not tried.
    break;
  }
  // Unlike a position taken from the display, this search may also move the camera.
  DRShipModuleTemplateBuildLoad::CalculateShipPosition(made);
}

}  // namespace project
