/*
 * Covers the map's scroll content with a staggered pattern of cells, gives each cell to an island
 * area, and keeps the cells of locked areas active. Reload rebuilds all of it from the positions
 * of the map items: first the cells, then the area polygons, then the sets of cells by area, which
 * ResetGridState and UnlockArea work from. The functions at the end are plain geometry on their
 * arguments: cutting a line with a rectangle and walking a graph for its closed faces.
 */
#include "project/map/map_grid.h"

#include "base/system/random.h"
#include "orvanta/task/task_manager.h"
#include "orvanta/utility/routine_utility.h"
#include "project/utility/polygon_utility.h"
#include "rules/table/islands.schema.h"

namespace project {
namespace {

constexpr float kMaxFloat = 3.4028235e38f;
/// What FindNextVertex answers when no neighbour qualifies.
constexpr Vec2 kNoVertex{0, -1};

// Compares squared lengths, so points less than 0.00001 apart count as the same.
bool Near(Vec2 a, Vec2 b) { return (a - b).LengthSquared() < 1e-10f; }

}  // namespace

DESCRIBE(MapItemHelper, "Project.Runtime.MapGrid").Field(FIELD(islandTid));
DESCRIBE(MapGridManager, "Project.Runtime.MapGrid")
    .Field(FIELD(scrollViewBase))
    .Field(FIELD(material))
    .Field(FIELD(textureAtlas))
    .Field(FIELD(textureCount))
    .Field(FIELD(cellSize))
    .Field(FIELD(textureCellSize))
    .Field(FIELD(content));

void MapGrid::set_active(bool active) {
  if (m_Active == active) return;
  // Set before the event is raised, so a handler that reads the grid sees the new state.
  m_Active = active;
  OnActiveChange.Raise(this, active);
}

void MapGridManager::OnFirstFrame() {
  // The first manager stays in use until it is destroyed; another one returns here, before it
  // subscribes or sets up a renderer.
  if (s_Instance) return;
  m_Content = content;
  s_Instance = this;
  if (scrollViewBase) {
    scrollViewBase->ItemPositionChangedEvent.Add(this, &Self::OnItemPositionChanged);
  }
  if (!content) return;
  Ptr<MapGridRenderer> renderer = content->Owner()->FindComponent<MapGridRenderer>();
  if (!renderer) renderer = content->Owner()->AddComponent<MapGridRenderer>();
  m_GridRenderer = renderer;
  renderer->Init(material, textureAtlas);
}

void MapGridManager::OnItemPositionChanged() {
  // The item positions are read when Reload runs, a frame later, and not when the event is raised.
  orvanta::RoutineUtility::DelayOneFrame(this, &Self::Reload, "MapGridManager.Start");
}

void MapGridManager::OnDestroyed() {
  m_MapGrids.clear();
  if (s_Instance.Get() != this) return;
  s_Instance = nullptr;
  m_GridRenderer = nullptr;
  // UnlockArea creates the effect object beside the grid's object, not under it, so it has to be
  // destroyed separately.
  if (m_GridEffectRenderer) Destroy(m_GridEffectRenderer->Owner());
  m_GridEffectRenderer = nullptr;
}

Ref<MapGrid> MapGridManager::CreateGrid(int32_t rows, int32_t columns) {
  // Each cell gets a seed of its own. Reload does not reset the counter, so the same cell can get
  // another texture after a reload.
  ++_randomSeed;
  Random random(static_cast<uint64_t>(_randomSeed));
  return Make<MapGrid>(rows, columns, random.Int32(0, textureCount - 1));
}

void MapGridManager::Reload() {
  if (m_AreaGridSetMap) m_AreaGridSetMap->Clear();
  if (m_AreaPolygonMap) m_AreaPolygonMap->Clear();
  m_MapGrids.clear();
  if (!m_Content) return;

  const Vec2 size = m_Content->Size();
  const auto [tx, ty] = textureCellSize;
  const auto [cx, cy] = cellSize;
  m_MeshOffset = {-(size.x + tx) / 2, -(size.y + ty) / 2};
  // Cells advance by half a cell, and rows run along x. With a content width of 1000, a texture
  // cell of 200 and a cell of 100, the limit is (1000 + 200 - 100) / 50 = 22, so r runs from 0 to
  // 21.
  const float rowLimit = (size.x + tx - cx) / (cx / 2);
  const float columnLimit = (size.y + ty - cy) / (cy / 2);
  for (int32_t r = 0; static_cast<float>(r) < rowLimit; ++r) {
    for (int32_t c = 0; static_cast<float>(c) < columnLimit; ++c) {
      // Keeping only even sums staggers the cells: (0, 0) and (1, 1) exist, (0, 1) and (1, 0) do
      // not.
      if ((r + c) % 2 == 0) m_MapGrids.push_back(CreateGrid(r, c));
    }
  }

  m_AreaPolygonMap = CalcAreaPolygon();
  for (const Ref<MapGrid>& grid : m_MapGrids) {
    const Vec2 point{cx * static_cast<float>(grid->rows) / 2, cy * static_cast<float>(grid->columns) / 2};
    // The first polygon that contains the point wins, otherwise the nearest one. Without any
    // polygons, all cells end up under -1.
    Tid key = -1;
    float best = kMaxFloat;
    for (const auto& [area, polygon] : *m_AreaPolygonMap) {
      if (PolygonUtility::IsInInner(polygon, point, 0)) {
        key = area;
        break;
      }
      const float distance = PolygonUtility::NearestDistance(polygon, point).Length();
      if (distance < best) best = distance, key = area;
    }
    if (!m_AreaGridSetMap) m_AreaGridSetMap.emplace();
    Ref<MapGridSet>& set = (*m_AreaGridSetMap)[key];
    if (!set) set = Make<MapGridSet>();
    set->grids.push_back(grid);
  }

  if (!m_AreaGridSetMap) return;
  content->Owner()->SetSiblingIndex(content->Owner()->Parent() ? content->Owner()->Parent()->ChildCount() - 1 : 0);
  if (m_GridRenderer) m_GridRenderer->Draw(m_MapGrids, cellSize, textureCellSize, m_MeshOffset);
  // Area 0 makes UnlockArea return at once, so a reload sets the states without scrolling or
  // playing the effect. It comes before the event so that listeners find the states set.
  ResetGridState(0);
  GridReloadCompleteEvent.Raise();
}

// The corners of an area are the local positions of its items, in scroll view order, so reordering
// the items changes the outline. Items without a helper are skipped, but a helper that names no
// island, or an unknown one, throws and ends the reload.
OrderedMap<Tid, std::vector<Vec2>> MapGridManager::CalcAreaPolygon() const {
  OrderedMap<Tid, std::vector<Ptr<SceneObject>>> groups;
  const int32_t count = scrollViewBase ? scrollViewBase->ItemCount() : 0;
  for (int32_t index = 0; index < count; ++index) {
    const Ptr<SceneObject> item = scrollViewBase->GetItem(index);
    const Ptr<MapItemHelper> helper = item ? item->FindComponent<MapItemHelper>() : nullptr;
    if (!helper) continue;
    if (!helper->islandTid) throw Error(Format("The map item {0} names no island", item->Path()));
    const Ptr<Object> value = helper->islandTid->Value();
    const Ref<Int64> tid = Cast<Int64>(value);
    const auto island = IslandTable::Get(tid->Value());
    if (!island)
      throw Error(Format("The map item {0} names island {1}, which IslandTable lacks", item->Path(), tid->Value()));
    std::vector<Ptr<SceneObject>>& group = groups[island->island_area];
    if (std::ranges::none_of(group, [&](const Ptr<SceneObject>& each) { return each.Get() == item.Get(); })) {
      group.push_back(item);
    }
  }
  OrderedMap<Tid, std::vector<Vec2>> polygons;
  for (const auto& [area, items] : groups) {
    std::vector<Vec2>& polygon = polygons[area];
    for (const Ptr<SceneObject>& item : items) polygon.push_back(item->GetTransform()->LocalPosition().XY());
  }
  return polygons;
}

void MapGridManager::ResetGridState(Tid jumpArea) {
  if (m_AreaGridSetMap) {
    for (const auto& [area, set] : *m_AreaGridSetMap) {
      const auto row = IslandAreaTable::Get(area);
      // An area without a row, or whose unlock_task is 0, counts as open.
      const bool locked = row && row->unlock_task != 0 && !TaskManager::Instance()->IsOver(row->unlock_task);
      // Loops over a copy, because set_active raises an event whose handlers might change the set.
      for (const Ref<MapGrid>& grid : std::vector<Ref<MapGrid>>(set->grids)) grid->set_active(locked);
    }
  }
  UnlockArea(jumpArea);
}

// Scrolls to the area and plays its effect; it does not touch the cells' active state itself.
void MapGridManager::UnlockArea(Tid areaId) {
  if (areaId < 1 || !m_AreaGridSetMap) return;
  const Ref<MapGridSet>* set = m_AreaGridSetMap->Find(areaId);
  if (!set || (*set)->grids.empty()) return;

  if (scrollViewBase && m_Content && m_AreaPolygonMap && m_AreaPolygonMap->Contains(areaId)) {
    const Vec2 point = PolygonUtility::GetPolygonCentroid(m_AreaPolygonMap->At(areaId));
    const Ptr<forms::ScrollRect> scroll = scrollViewBase->GetScrollRect();
    const Vec2 view = scroll && scroll->ViewRect() ? scroll->ViewRect()->Size() : Vec2{};
    const Vec2 size = m_Content->Size();
    // Centres the area but stops at the content's edges. With a view of 800 and content of 2000,
    // the offset stays within -1200 and 0: a centroid at 1500 gives -1100, one at 1900 gives
    // -1500, which becomes -1200.
    const auto clamp = [](float value, float low) { return value < low ? low : value > 0 ? 0 : value; };
    scrollViewBase->JumpToDestination(
        {clamp(0.5f * view.x - point.x, view.x - size.x), clamp(0.5f * view.y - point.y, view.y - size.y)});
  }
  // Made on the first unlock and reused for later ones.
  if (!m_GridEffectRenderer && m_GridRenderer) {
    const Ptr<SceneObject> gridObject = m_GridRenderer->Owner();
    const Ptr<SceneObject> parent = gridObject->Parent();
    const Ptr<SceneObject> effect = SceneObject::Create("EffectMesh", parent);
    effect->SetSiblingIndex(gridObject->SiblingIndex());
    effect->GetTransform()->SetLocalPosition({});
    effect->GetTransform()->SetLocalScale({1, 1, 1});
    if (parent) effect->SetLayer(parent->Layer());
    m_GridEffectRenderer = effect->AddComponent<MapGridEffectRenderer>();
  }
  if (m_GridEffectRenderer) m_GridEffectRenderer->DoUnlock(*set);
}

// Cuts the line through midPoint with the rectangle from (0, 0) to (width, height). For 10 by 4,
// midpoint (5, 2) and direction (0, 1), the side edges are skipped and the result is (5, 4) and
// (5, 0). A line that misses the rectangle, or a zero direction, gives none.
std::optional<std::pair<Vec2, Vec2>> MapGridManager::CalculateIntersectionPoints(float width, float height,
                                                                                 Vec2 midPoint, Vec2 perpDirection) {
  std::vector<Vec2> found;
  const auto record = [&](Vec2 point) {
    if (found.size() < 2 && point.x >= 0 && point.x <= width && point.y >= 0 && point.y <= height) {
      found.push_back(point);
    }
  };
  if (perpDirection.x != 0) {
    record({0, midPoint.y + perpDirection.y * ((0 - midPoint.x) / perpDirection.x)});
    record({width, midPoint.y + perpDirection.y * ((width - midPoint.x) / perpDirection.x)});
  }
  if (found.size() < 2 && perpDirection.y != 0) {
    record({midPoint.x + perpDirection.x * ((height - midPoint.y) / perpDirection.y), height});
    record({midPoint.x + perpDirection.x * ((0 - midPoint.y) / perpDirection.y), 0});
  }
  if (found.size() < 2) return std::nullopt;
  return std::pair{found[0], found[1]};
}

Vec2 MapGridManager::FindNextVertex(const OrderedMap<Vec2, std::vector<Vec2>>& graph, Vec2 currentVertex,
                                    Vec2 frontVertex) {
  const Vec2 d = currentVertex - frontVertex;
  Vec2 chosen = kNoVertex;
  float chosenAngle = -kMaxFloat;
  for (const Vec2 n : graph.At(currentVertex)) {
    if (Near(n, frontVertex)) continue;
    const Vec2 a = n - currentVertex;
    float angle = std::atan2(d.x * a.y - d.y * a.x, d.x * a.x + d.y * a.y);
    // Angles run from 0 to a full turn, anticlockwise from the direction of travel, and the
    // largest wins. Travelling along (1, 0), a neighbour straight ahead has 0, one towards (0, 1)
    // about 1.57 and one towards (0, -1) about 4.71, which is chosen.
    if (angle < 0) angle += 6.2831855f;
    if (angle < chosenAngle) continue;
    // Neighbours in practically the same direction are told apart by distance: the nearer one
    // wins, so the walk does not jump over a vertex.
    if (angle - chosenAngle >= 1e-5f ||
        (std::abs(angle - chosenAngle) < 1e-5f && (n - currentVertex).Length() < (chosen - currentVertex).Length())) {
      chosen = n;
      chosenAngle = angle;
    }
  }
  return chosen;
}

// Walks from every vertex and keeps the walks that return to their start. Sorts the caller's
// vertices in place. A face is added for each start that closes it, so it can appear more than
// once.
std::vector<std::vector<Vec2>> MapGridManager::CalculatePolygons(std::vector<Vec2>& vertices,
                                                                 const OrderedMap<Vec2, std::vector<Vec2>>& graph) {
  std::ranges::stable_sort(vertices, {}, [](Vec2 v) { return std::atan2(v.y, v.x); });
  std::vector<std::vector<Vec2>> faces;
  std::vector<Vec2> path;
  std::unordered_set<Vec2> visited;
  for (const Vec2 start : vertices) {
    path.clear();
    visited.clear();
    // With front at the origin, the first step is measured as if the walk had come from there.
    Vec2 current = start, front{};
    while (true) {
      path.push_back(current);
      visited.insert(current);
      const Vec2 next = FindNextVertex(graph, current, front);
      // Has to be tested before the visited check: the start is already in visited, so the other
      // order would never close a face.
      if (Near(next, start)) {
        if (!Near(start, kNoVertex)) faces.push_back(path);
        break;
      }
      if (visited.contains(next) || Near(next, kNoVertex)) break;
      front = current;
      current = next;
    }
  }
  return faces;
}

}  // namespace project
