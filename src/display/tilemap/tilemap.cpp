/*
 * Keeps tiles by cell and works out lazily what each cell shows. A change marks cells stale and
 * raises the version; the tile is asked again when the cell's data is next read, and the answer is
 * kept until the next mark. Objects cannot wait for a reader, so changed cells are also queued,
 * and SyncObjects brings their copies in line once the tilemap is awake. Field changes go through
 * Paint, which compares the rows, origin and palette with those last painted before it replaces
 * any cell.
 */
#include "display/tilemap/tilemap.h"

#include "display/tilemap/tilemap_collider.h"

namespace display {

DESCRIBE(CellObject, "Engine").With(OnePerObject{});
DESCRIBE(CellBox, "Engine").Field(FIELD(position)).Field(FIELD(size));
DESCRIBE(TilemapKey, "Engine").Field(FIELD(key)).Field(FIELD(tile));
DESCRIBE(Tilemap, "Engine")
    .With(OnePerObject{})
    .Field(FIELD_AS(m_Palette, "palette"))
    .Field(FIELD_AS(m_Origin, "origin"))
    .Field(FIELD_AS(m_Rows, "rows"))
    .Field(FIELD(color))
    .Field(FIELD(tileAnchor))
    .Field(FIELD_AS(m_Store, "cells"));

bool CellBox::Contains(Vec3i cell) const {
  const Vec3i end = End();
  return cell.x >= position.x && cell.x < end.x && cell.y >= position.y && cell.y < end.y && cell.z >= position.z &&
         cell.z < end.z;
}

Tilemap::~Tilemap() = default;

Grid& Tilemap::LayoutGrid() const {
  if (!m_Grid) {
    m_Grid = FindInParents<Grid>(Inactive::Include);
    if (!m_Grid) throw Error(Format("The tilemap {0} lies in no grid", Owner()->Path()));
  }
  return *m_Grid;
}

Ptr<TileBase> Tilemap::GetTile(Vec3i cell) const {
  const Cell* found = m_Store.tiles.Find(cell);
  return found ? Ptr<TileBase>(found->tile) : nullptr;
}

void Tilemap::SetTile(Vec3i cell, Ptr<TileBase> tile) {
  Cell* found = m_Store.tiles.Find(cell);
  // Copied out first, because the entry is overwritten or erased below, before the old tile gets
  // to refresh.
  const Ref<TileBase> old = found ? found->tile : nullptr;
  if (Same(old, tile)) return;

  if (tile) {
    Cell& state = m_Store.tiles[cell];
    state.tile = tile;
    state.stale = true;
    if (m_Bounds && !m_Bounds->Contains(cell)) m_Bounds.reset();
  } else {
    if (found->object) Destroy(found->object);
    m_Store.tiles.Erase(cell);
    m_Bounds.reset();
  }
  Changed();
  // Marks neighbours in the cell's own layer only. Swapping one plain Tile for another raises the
  // version 12 times: once above, nine times here and once from each tile's RefreshTile.
  for (int32_t dy = -1; dy <= 1; ++dy) {
    for (int32_t dx = -1; dx <= 1; ++dx) RefreshTile(cell + Vec3i{dx, dy, 0});
  }
  if (old) old->RefreshTile(cell, *this);
  if (tile) tile->RefreshTile(cell, *this);
  SyncObjects();
}

// Colours and transforms set for single cells stay, and apply to tiles put there later.
void Tilemap::ClearAllTiles() {
  m_Store.tiles.ForEach([](Vec3i, Cell& state) {
    if (state.object) Destroy(state.object);
  });
  m_Store.tiles.clear();
  m_ObjectsToSync.clear();
  m_Bounds.reset();
  Changed();
}

CellBox Tilemap::CellBounds() const {
  if (m_Bounds) return *m_Bounds;
  if (m_Store.tiles.empty()) return *(m_Bounds = CellBox());
  Vec3i low{std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max(),
            std::numeric_limits<int32_t>::max()};
  Vec3i high = -low;
  m_Store.tiles.ForEach([&](Vec3i cell, const Cell&) {
    low = {std::min(low.x, cell.x), std::min(low.y, cell.y), std::min(low.z, cell.z)};
    high = {std::max(high.x, cell.x), std::max(high.y, cell.y), std::max(high.z, cell.z)};
  });
  // `high` is the last cell itself, so one is added on each axis: tiles at (0, 0, 0) and (2, 1, 0)
  // give the size (3, 2, 1).
  return *(m_Bounds = CellBox{low, high - low + Vec3i{1, 1, 1}});
}

std::vector<Vec3i> Tilemap::Cells() const {
  std::vector<Vec3i> cells;
  cells.reserve(m_Store.tiles.size());
  m_Store.tiles.ForEach([&](Vec3i cell, const Cell&) { cells.push_back(cell); });
  return cells;
}

Contours Tilemap::CellStrips(const std::function<bool(Vec3i cell, const TileData& data)>& counts) const {
  std::map<std::pair<int32_t, int32_t>, std::vector<int32_t>> rows;  // by (z, y): the x of each cell that counts
  ForEachTile([&](Vec3i cell, const TileData& data) {
    if (counts(cell, data)) rows[{cell.z, cell.y}].push_back(cell.x);
  });
  const Grid& grid = LayoutGrid();
  Contours strips;
  for (auto& [row, xs] : rows) {
    std::ranges::sort(xs);
    // Tiles are visited in no order, hence the sort before runs are sought. The x values 0, 1, 2
    // and 5 give one strip of three cells and one of a single cell.
    for (size_t first = 0; first < xs.size();) {
      size_t last = first;
      while (last + 1 < xs.size() && xs[last + 1] == xs[last] + 1) ++last;
      const Vec3i low{xs[first], row.second, row.first};
      // Offsets count in cells from the run's first one, so x = length reaches the far edge of its
      // last.
      const auto at = [&](float x, float y) { return grid.CellToLocal(low, {x, y, 0}).XY(); };
      const auto length = static_cast<float>(xs[last] - xs[first] + 1);
      Contour strip{at(0, 0), at(length, 0), at(length, 1), at(0, 1)};
      // The grid may map the corners in clockwise order; reversing them keeps the promised
      // direction. A strip without area is dropped.
      if (SignedArea(strip) < 0) std::ranges::reverse(strip);
      if (SignedArea(strip) != 0) strips.push_back(std::move(strip));
      first = last + 1;
    }
  }
  return strips;
}

void Tilemap::CollectNavigationAreas(const Affine& space, Contours& areas) const {
  std::ranges::move(Mapped(CellStrips([](Vec3i, const TileData&) { return true; }), space), std::back_inserter(areas));
}

// Marks and queues, but asks no tile. The object follows at the next SyncObjects, which SetTile
// calls once after all its marks. An empty cell may be queued too and is passed over there.
void Tilemap::RefreshTile(Vec3i cell) {
  if (Cell* found = m_Store.tiles.Find(cell)) found->stale = true;
  Changed();
  if (IsAwake()) m_ObjectsToSync.push_back(cell);
}

void Tilemap::RefreshAllTiles() {
  m_Store.tiles.ForEach([&](Vec3i cell, Cell& state) {
    state.stale = true;
    if (IsAwake()) m_ObjectsToSync.push_back(cell);
  });
  Changed();
  SyncObjects();
}

const Tilemap::Cell* Tilemap::Fresh(Vec3i cell) const {
  Cell* found = m_Store.tiles.Find(cell);
  if (!found) return nullptr;
  if (found->stale) Freshen(cell, *found);
  return found;
}

void Tilemap::Freshen(Vec3i cell, Cell& state) const {
  // Cleared before the tile is asked, so that a tile which reads this same cell's data while
  // answering gets what is filled in so far instead of recursing without end.
  state.stale = false;
  state.data = TileData();
  state.tile->GetTileData(cell, *this, state.data);
  state.animation.reset();
  if (TileAnimationData animation; state.tile->GetTileAnimationData(cell, *this, animation)) {
    // Null frames are taken out and an animation left with none is dropped, so a stored one has at
    // least one sprite. The renderer divides by that count.
    std::erase_if(animation.sprites, [](const Ref<Sprite>& sprite) { return !sprite; });
    if (!animation.sprites.empty()) state.animation = std::make_shared<TileAnimationData>(std::move(animation));
  }
  if (!HasFlag(state.data.flags, TileFlags::LockColor)) {
    if (const auto own = m_Store.colors.find(cell); own != m_Store.colors.end()) state.data.color = own->second;
  }
  if (!HasFlag(state.data.flags, TileFlags::LockTransform)) {
    if (const auto own = m_Store.transforms.find(cell); own != m_Store.transforms.end())
      state.data.transform = own->second;
  }
}

void Tilemap::ForEachTile(const std::function<void(Vec3i cell, const TileData& data)>& visit) const {
  m_Store.tiles.ForEach([&](Vec3i cell, Cell& state) {
    if (state.stale) Freshen(cell, state);
    visit(cell, state.data);
  });
}

const TileData* Tilemap::GetTileData(Vec3i cell) const {
  const Cell* state = Fresh(cell);
  return state ? &state->data : nullptr;
}

const TileAnimationData* Tilemap::GetTileAnimation(Vec3i cell) const {
  const Cell* state = Fresh(cell);
  return state ? state->animation.get() : nullptr;
}

Ptr<Sprite> Tilemap::GetSprite(Vec3i cell) const {
  const TileData* data = GetTileData(cell);
  return data ? Ptr<Sprite>(data->sprite) : nullptr;
}

TileColliderType Tilemap::GetColliderType(Vec3i cell) const {
  const TileData* data = GetTileData(cell);
  return data ? data->colliderType : TileColliderType::None;
}

Ptr<SceneObject> Tilemap::GetInstantiatedObject(Vec3i cell) const {
  const Cell* found = m_Store.tiles.Find(cell);
  return found ? Ptr<SceneObject>(found->object) : nullptr;
}

// Kept even while the cell is empty. It replaces the tile's colour rather than multiplying it, and
// does nothing under LockColor, which a Tile has by default.
void Tilemap::SetColor(Vec3i cell, Rgba color) {
  m_Store.colors[cell] = color;
  RefreshTile(cell);
}

void Tilemap::SetTransformMatrix(Vec3i cell, const Affine& transform) {
  m_Store.transforms[cell] = transform;
  RefreshTile(cell);
  SyncObjects();
}

Vec3 Tilemap::CellToLocal(Vec3i cell) const { return LayoutGrid().CellToLocal(cell); }

Vec3i Tilemap::LocalToCell(Vec3 point) const { return LayoutGrid().LocalToCell(point); }

Vec3 Tilemap::GetCellCenterLocal(Vec3i cell) const { return LayoutGrid().CellToLocal(cell, tileAnchor); }

void Tilemap::OnCreated() {
  // A copy of a tilemap starts with the copies of its objects, and with its cells pointing at the originals.
  std::unordered_set<const SceneObject*> kept;
  // An object belongs to this tilemap only if it hangs directly under its owner. Other links are
  // dropped together with their template, so that SyncObject makes a new copy.
  m_Store.tiles.ForEach([&](Vec3i, Cell& state) {
    if (state.object && Same(state.object->Parent(), Owner())) {
      kept.insert(state.object.Get());
    } else {
      state.object = nullptr;
      state.objectMadeFrom = nullptr;
    }
  });
  // Marked children that no cell claims would stand beside the new copies, so they go before the
  // sync.
  for (const Ptr<SceneObject> child : Owner()->Children()) {
    if (child->FindComponent<CellObject>() && !kept.contains(child.Get())) DestroyNow(child);
  }
  m_Store.tiles.ForEach([&](Vec3i cell, const Cell&) { m_ObjectsToSync.push_back(cell); });
  SyncObjects();
}

void Tilemap::OnParentChanged() {
  m_Grid = nullptr;
  Changed();
}

void Tilemap::OnFieldsChanged() {
  m_Grid = nullptr;
  Paint();
}

// The rows stay as they were written, so that a copy paints itself the same way; they are read once for each change.
void Tilemap::Paint() {
  Painted written{m_Rows, m_Origin, {}};
  for (const TilemapKey& entry : m_Palette) written.palette.emplace_back(entry.key, entry.tile.Get());
  // A change of some other field ends here, so tiles set by SetTile since the last painting
  // survive it.
  if (written == m_Store.painted) return;
  m_Store.painted = std::move(written);
  if (m_Rows.empty() && m_Palette.empty()) return;
  std::unordered_map<char, Ref<TileBase>> tiles;
  for (const TilemapKey& entry : m_Palette) {
    if (entry.key.size() != 1 || entry.key == "." || entry.key == " ") {
      Log::Error("{0}: the tilemap's key \"{1}\" is not one character other than \".\" and \" \"", Owner()->Path(),
                 entry.key);
      continue;
    }
    tiles[entry.key.front()] = entry.tile;
  }
  ClearAllTiles();
  const int32_t rowCount = static_cast<int32_t>(m_Rows.size());
  for (int32_t row = 0; row < rowCount; ++row) {
    const std::string& keys = m_Rows[row];
    for (int32_t column = 0; column < static_cast<int32_t>(keys.size()); ++column) {
      const char key = keys[column];
      if (key == '.' || key == ' ') continue;
      const auto tile = tiles.find(key);
      if (tile == tiles.end() || !tile->second) {
        Log::Error("{0}: row {1} of the tilemap has the key \"{2}\" at {3}, which its palette lacks", Owner()->Path(),
                   row + 1, std::string(1, key), column + 1);
        continue;
      }
      // The first row is the top one while y grows upward: of three rows, row 0 lands at the
      // origin's y + 2. The new entry starts stale, so it needs no refresh.
      m_Store.tiles[m_Origin + Vec3i{column, rowCount - 1 - row, 0}].tile = tile->second;
    }
  }
  m_Bounds.reset();
  Changed();
  if (IsAwake()) OnCreated();
}

void Tilemap::Changed() {
  ++m_Version;
  for (Ptr<TilemapCollider> collider : FindComponents<TilemapCollider>()) collider->TilesChanged();
}

void Tilemap::SyncObjects() {
  if (!IsAwake()) return m_ObjectsToSync.clear();
  std::vector<Vec3i> cells;
  // Swapped out first, so that cells queued while objects are being made do not grow the list
  // being walked.
  std::swap(cells, m_ObjectsToSync);
  for (Vec3i cell : cells) {
    if (Cell* found = m_Store.tiles.Find(cell)) SyncObject(cell, *found);
  }
}

void Tilemap::SyncObject(Vec3i cell, Cell& state) {
  const Ref<Template> wanted = Fresh(cell)->data.object;
  // With the same template and its copy still there, the copy is only moved. A copy destroyed
  // elsewhere fails the second test and is made anew.
  if (Same(wanted, state.objectMadeFrom) && (state.object || !wanted)) {
    if (state.object) Place(*state.object->GetTransform(), cell, state.data.transform);
    return;
  }
  if (state.object) Destroy(state.object);
  state.object = nullptr;
  state.objectMadeFrom = wanted;
  if (!wanted) return;
  Ptr<SceneObject> made = wanted->Instantiate(Owner());
  // The mark by which OnCreated tells these copies from the owner's other children.
  made->FindOrAddComponent<CellObject>();
  Place(*made->GetTransform(), cell, state.data.transform);
  state.object = made;
}

void Tilemap::Place(Transform& pose, Vec3i cell, const Affine& turn) const {
  pose.SetLocalPosition(GetCellCenterLocal(cell) + turn.origin);
  // For a mirror with x axis (-1, 0) and y axis (0, 1), the angle is 180 degrees and the
  // determinant below is -1, so the scale is (1, -1); together they give the mirror back.
  pose.SetLocalAngles({0, 0, std::atan2(turn.x.y, turn.x.x) * kDegreesPerRadian});
  // The angle follows the x axis, so a mirror turns y over.
  const float handedness = turn.x.x * turn.y.y - turn.x.y * turn.y.x < 0 ? -1.0f : 1.0f;
  pose.SetLocalScale({turn.x.XY().Length(), turn.y.XY().Length() * handedness, 1});
}

}  // namespace display
