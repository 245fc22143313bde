/*
 * Turns the configurations that carry an area's interaction tag into a set of buildable cells and
 * a drawn outline. BuildLine gathers them on the main thread and tries again at the end of the
 * frame until all are ready; the worker then fills m_CellMap and computes polylines, and Complete
 * joins these with the outline of the static configurations kept and hands them to the line
 * renderers. The placement queries read m_CellMap, which changes during a build. The static
 * functions find areas through s_BuildAreaLineMap, which an area enters in OnCreated and leaves in
 * OnDestroyed.
 */
#include "project/isometric/build/build_area.h"

#include "display/render/components/camera.h"
#include "display/render/components/line_renderer.h"
#include "display/render/material.h"
#include "display/render/screen.h"
#include "engine/scene/scene_object.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/utility/base_utility.h"
#include "orvanta/utility/routine_utility.h"
#include "project/isometric/build/build_area_config.h"
#include "project/isometric/build/footprint.h"
#include "project/scene/scene_manager.h"
#include "project/tilemap/tilemap_collider_combine.h"

namespace project {

using Area = BuildAreaLineForIsometric;
using Config = BuildAreaLineConfigForIsometric;

/// What the worker builds: taken by value on the main thread, handed back whole.
struct BuildAreaLineForIsometric::Job {
  // Strong references keep the configurations alive while the worker reads them; Complete lets
  // them go.
  std::vector<Ref<Config>> configs;
  Vec2 cellSize;
  bool optimizing = true;
  std::vector<Built> built;
  /// The static configurations that this build skips, whose cells and outline stay.
  OrderedSet<int32_t> kept;
  // Its owner leads CreateLines to the tilemap combiner that gives the sorting layer and order.
  Weak<Config> first;
};

namespace {

constexpr int32_t kLineVertices = 32;
constexpr int32_t kLineSortingAbove = 100;

bool Running(const Component& component) { return component.IsRunning(); }

}  // namespace

bool Area::LockedCellMap::Contains(Vec2i cell) const {
  const std::lock_guard lock(m_Mutex);
  return m_Cells.Contains(cell);
}

size_t Area::LockedCellMap::Size() const {
  const std::lock_guard lock(m_Mutex);
  return m_Cells.Size();
}

OrderedSet<Vec2i> Area::LockedCellMap::Cells() const {
  const std::lock_guard lock(m_Mutex);
  OrderedSet<Vec2i> cells;
  for (const auto& [cell, hash] : m_Cells) cells.Add(cell);
  return cells;
}

void Area::LockedCellMap::TryAdd(Vec2i cell, int32_t hashCode) {
  const std::lock_guard lock(m_Mutex);
  m_Cells.TryAdd(cell, hashCode);
}

void Area::LockedCellMap::ClearExcept(const OrderedSet<int32_t>& kept) {
  const std::lock_guard lock(m_Mutex);
  if (kept.Empty()) {
    m_Cells.Clear();
  } else {
    m_Cells.RemoveIf([&](const auto& entry) { return !kept.Contains(entry.second); });
  }
}

Ptr<Area> Area::GetBuildAreaLine(int64_t interactionTagId, bool onlyActive) {
  const auto* list = s_BuildAreaLineMap.Find(interactionTagId);
  if (!list) return nullptr;
  for (const Weak<Area>& each : *list) {
    if (each && (!onlyActive || Running(*each))) return each.Get();
  }
  return nullptr;
}

Ptr<Area> Area::GetBuildAreaLine(int64_t interactionTagId, int32_t sceneHandle) {
  const auto* list = s_BuildAreaLineMap.Find(interactionTagId);
  if (!list) return nullptr;
  for (const Weak<Area>& each : *list) {
    if (!each) continue;
    const Ptr<Scene> scene = each->GetScene();
    if (scene && scene->Handle() == sceneHandle) return each.Get();
  }
  return nullptr;
}

std::vector<Ptr<Area>> Area::All() {
  std::vector<Ptr<Area>> all;
  for (const auto& [tag, list] : s_BuildAreaLineMap) {
    for (const Weak<Area>& each : list) {
      if (each) all.emplace_back(each);
    }
  }
  return all;
}

// Without a running area that has its line root, the origin is zero, so a position worked out
// before the first build can differ from one worked out after it.
Vec2i Area::ParityOrigin(Vec2 cs) {
  for (const auto& [tag, list] : s_BuildAreaLineMap) {
    for (const Weak<Area>& each : list) {
      if (!each || !Running(*each)) continue;
      const Ptr<SceneObject> root = each->m_LineRoot;
      if (!root) continue;
      return IsometricLattice::RoundPoint(cs, root->GetTransform()->Position().XY());
    }
  }
  return {};
}

IsometricLattice::Cell Area::GetCellPosition(Vec2 cs, Vec2 point, bool nearest) {
  return IsometricLattice::GetCellPosition(cs, point, nearest, ParityOrigin(cs));
}

Vec2 Area::CalcAlignment(Vec2 point, Vec2 cs) { return IsometricLattice::CalcAlignment(point, cs, ParityOrigin(cs)); }

// BuildLine drops the cells of the configurations it builds anew, and the worker adds them back
// one by one, so a cell of the area can be reported here while a build is under way.
std::vector<Vec2i> Area::GetIllegalCell(Vec2i position, Vec2i size) const {
  std::vector<Vec2i> illegal;
  if (!m_LineRoot) return illegal;
  for (const Vec2i cell : IsometricLattice::FootprintCells(position, size)) {
    if (!m_CellMap.Contains(cell)) illegal.push_back(cell);
  }
  return illegal;
}

bool Area::PointIsValid(Vec2i vertex) const {
  return IsometricOutline::PointIsValid(vertex, [this](Vec2i cell) { return m_CellMap.Contains(cell); });
}

// With no main camera, the search starts from the world origin and takes each place as on screen.
Vec3 Area::GetCenterCell(Vec2i size) const {
  const Ptr<Camera> camera = Camera::Main();
  const Vec2 screen = camera ? camera->PixelSize() : Screen::Size();
  const Vec2 centre = camera ? camera->ScreenToWorld({screen.x / 2, screen.y / 2, 0}).XY() : Vec2{};
  std::vector<IsometricLattice::Placed> placed;
  const Ptr<Scene> scene = GetScene();
  for (const Weak<IBuildMultipleGridForIsometric>& each : IBuildMultipleGridForIsometric::ObjectList()) {
    const Ptr<IBuildMultipleGridForIsometric> footprint = each;
    if (!footprint) continue;
    const auto* component = dynamic_cast<const Component*>(footprint.Get());
    if (!component || !Same(component->GetScene(), scene)) continue;
    // Carpets lie under what stands on them and take no cells.
    if (footprint->IsCarpet()) continue;
    placed.push_back({component->GetTransform()->Position().XY(), footprint->Size()});
  }
  const auto onScreen = [&](Vec3 middle) {
    if (!camera) return true;
    const Vec3 at = camera->WorldToScreen(middle);
    return !(at.x <= 0 || at.y <= 0 || at.x >= screen.x || at.y >= screen.y);
  };
  return IsometricLattice::CenterCell(cellSize, centre, size, m_CellMap.Cells(), placed, onScreen);
}

void Area::OnCreated() {
  auto& list = s_BuildAreaLineMap[interactionTagId];
  // Expired entries go first, because the loop below uses each entry without a check.
  std::erase_if(list, [](const Weak<Area>& each) { return !each; });
  for (const Weak<Area>& each : list) {
    if (Same(each->GetScene(), GetScene())) {
      Log::Error("组件[建造区域线条]每种交互标签只能存在一个！[{0}][{1}]", BaseUtility::GetPath(each.Get()),
                 BaseUtility::GetPath(this));
      // m_BuildState stays empty here, which makes each later BuildLine of this area return at
      // once.
      return;
    }
  }
  list.emplace_back(this);
  m_BuildState.emplace();
  BuildLine();
}

void Area::OnEnabled() {
  if (const Ptr<SceneObject> root = m_LineRoot) root->SetActive(true);
}

void Area::OnDisabled() {
  if (const Ptr<SceneObject> root = m_LineRoot) root->SetActive(false);
}

void Area::OnDestroyed() {
  if (const Ptr<SceneObject> root = m_LineRoot) Destroy(root);
  // A deferred build that still runs after this finds no state and returns.
  m_BuildState.reset();
  m_StaticLines.Clear();
  // Looks under the present tag, so interactionTagId must not change after OnCreated.
  if (auto* list = s_BuildAreaLineMap.Find(interactionTagId)) {
    std::erase_if(*list, [this](const Weak<Area>& each) { return !each || each.Is(this); });
  }
}

// Many requests in one frame become one build: while m_Building is set, BuildLine returns at once.
// The flag is cleared right before the retry, which would otherwise return as well.
void Area::Defer() {
  m_Building = true;
  RoutineUtility::EndOfFrameRun(
      this,
      [this] {
        m_Building = false;
        BuildLine();
      },
      "BuildAreaLineForIsometric.BuildLine");
}

void Area::MakeLineRoot() {
  if (m_LineRoot) return;
  const Ptr<SceneObject> root = SceneObject::Create("Line", Owner());
  root->SetSiblingIndex(0);
  Vec3 offset;
  if (const Ptr<SceneManager> manager = SceneManager::Instance()) {
    if (const Ptr<Scene> scene = GetScene()) offset = manager->GetOffset(scene->Handle());
  }
  root->GetTransform()->SetPosition(offset);
  for (const char* name : {"Y", "X"}) {
    const Ptr<SceneObject> line = SceneObject::Create(name, root);
    line->SetSiblingIndex(0);
    line->GetTransform()->SetLocalPosition({});
  }
  root->SetActive(IsRunning());
  m_LineRoot = root;
  m_CellMap.ClearExcept({});
}

void Area::SetOffset(Vec3 offset) {
  MakeLineRoot();
  m_LineRoot->GetTransform()->SetPosition(offset);
}

bool Area::Considers(const Config& config) const {
  if (m_IgnoreUnActive && !Running(config)) return false;
  if (!Same(config.GetScene(), GetScene())) return false;
  return config.HasTag(interactionTagId);
}

// Hides the line objects instead of destroying them, since CreateLine finds them again by name.
// When a build goes from five polylines to three, the objects 0 to 2 are shown again and 3 and 4
// stay hidden.
void Area::HideLines() {
  const Ptr<SceneObject> root = m_LineRoot;
  if (!root) return;
  for (const char* name : {"X", "Y"}) {
    const Ptr<SceneObject> lines = root->FindChild(name);
    if (!lines) continue;
    for (const Ptr<SceneObject>& child : lines->Children()) child->SetActive(false);
  }
}

// Has two halves: the first only checks and defers, the second changes the area's state and starts
// the job. Nothing is cleared before the considered configurations are ready, so the old outline
// and cells stay in use during the wait.
void Area::BuildLine() {
  if (m_Building || !m_BuildState) return;
  const Ptr<SceneManager> manager = SceneManager::Instance();
  if (!manager || manager->IsLoading()) return Defer();

  std::vector<Ref<Config>> considered;
  // A copy, so that the loop stays valid if the list changes under it.
  for (const Weak<Config>& each : std::vector(Config::Instances())) {
    const Ptr<Config> config = each;
    if (!config || !Considers(*config)) continue;
    // The worker still has this configuration from an earlier build; waiting keeps two jobs of
    // this area from working on it at once.
    if (std::ranges::any_of(m_AsyncBuildingList, [&](const auto& busy) { return Same(busy, config); })) {
      return Defer();
    }
    considered.emplace_back(config);
    // A static configuration is built from its stored lines. For another, CollectPolygons is true
    // only in the call that gathers, so three of them without polygons defer three times and the
    // fourth attempt goes on.
    if (config->isStatic) continue;
    // One configuration's polygons a frame.
    if (config->CollectPolygons()) return Defer();
  }

  MakeLineRoot();
  // A static configuration enters once; later builds keep its cells and its outline.
  OrderedSet<int32_t> kept;
  auto job = std::make_shared<Job>();
  job->cellSize = cellSize;
  job->optimizing = optimizing;
  for (const Ref<Config>& config : considered) {
    const int32_t hash = config->HashCode();
    // Both are needed: m_BuildState is set when the job starts, m_StaticLines when its result is
    // in.
    if (config->isStatic && m_BuildState->Contains(hash) && m_StaticLines.Contains(hash)) {
      kept.Add(hash);
      continue;
    }
    if (config->isStatic) m_BuildState->Add(hash);
    job->configs.push_back(config);
  }
  // Forgets the static configurations that are no longer considered, for instance inactive ones,
  // so that they are built again when they come back.
  m_StaticLines.RemoveIf([&](const auto& entry) {
    if (kept.Contains(entry.first)) return false;
    m_BuildState->Remove(entry.first);
    return true;
  });
  m_CellMap.ClearExcept(kept);
  HideLines();

  job->kept = kept;
  job->first = job->configs.empty() ? (considered.empty() ? nullptr : considered.front()) : job->configs.front();
  if (job->configs.empty()) {
    // With nothing to compute, the kept outlines, which HideLines has just hidden, must still be
    // shown again.
    if (!kept.Empty()) Complete(*job);
    return;
  }
  for (const Ref<Config>& config : job->configs) m_AsyncBuildingList.emplace_back(config);
  ThreadManager::Instance()->Do(
      this,
      [this, job] {
        for (const Ref<Config>& config : job->configs) {
          Built built{.hashCode = config->HashCode(), .isStatic = config->isStatic};
          bool fresh = false;
          if (!config->isStatic) fresh = config->CalcBuildLine(false);
          const std::shared_ptr<const Config::Lines> lines = config->GetLines();
          // Without X lines no cell can close. The empty result is still pushed below, so a static
          // configuration counts as built.
          if (!lines->xStartPositions.empty()) {
            // CalcBuildLine has collected the cells already when it returns true; otherwise they
            // are derived again from the lines at hand.
            if (!config->isStatic && !fresh) config->CollectCell();
            // Read again, because CollectCell replaces the snapshot instead of changing it.
            const std::shared_ptr<const Config::Lines> current = config->GetLines();
            // The cells go in before the outline is made, because hasCell asks the map, which by
            // now also holds the cells kept and those of the configurations before this one.
            for (const Vec2i cell : current->cells) m_CellMap.TryAdd(cell, built.hashCode);
            const auto hasCell = [this](Vec2i cell) { return m_CellMap.Contains(cell); };
            const auto segments = [](const std::vector<Vec2i>& starts, const std::vector<Vec2i>& ends) {
              std::vector<IsometricOutline::Segment> list;
              for (size_t k = 0; k < std::min(starts.size(), ends.size()); ++k) list.push_back({starts[k], ends[k]});
              return list;
            };
            IsometricOutline::CreateXLine(segments(current->xStartPositions, current->xEndPositions), job->cellSize,
                                          hasCell, job->optimizing, built.x);
            IsometricOutline::CreateYLine(segments(current->yStartPositions, current->yEndPositions), job->cellSize,
                                          hasCell, job->optimizing, built.y);
          }
          job->built.push_back(std::move(built));
        }
      },
      [this, job] { Complete(*job); }, "BuildAreaLineForIsometric.BuildLine");
  if (const Ptr<SceneObject> root = m_LineRoot) root->SetActive(IsRunning());
}

// Runs after the worker, or directly from BuildLine when there are just kept outlines to show.
void Area::Complete(Job& job) {
  std::erase_if(m_AsyncBuildingList, [&](const Weak<Config>& busy) {
    return !busy || std::ranges::any_of(job.configs, [&](const Ref<Config>& config) { return Same(config, busy); });
  });
  Polylines x, y;
  for (Built& built : job.built) {
    x.insert(x.end(), built.x.begin(), built.x.end());
    y.insert(y.end(), built.y.begin(), built.y.end());
    // Moved only after its polylines were copied above, as later builds draw them from here.
    if (built.isStatic) m_StaticLines[built.hashCode] = std::move(built);
  }
  for (const int32_t hash : job.kept) {
    const Built* built = m_StaticLines.Find(hash);
    if (!built) continue;
    x.insert(x.end(), built->x.begin(), built->x.end());
    y.insert(y.end(), built->y.begin(), built->y.end());
  }
  const Ptr<SceneObject> root = m_LineRoot;
  if (root) {
    CreateLines(root->FindChild("X"), job.first, x);
    CreateLines(root->FindChild("Y"), job.first, y);
  }
  // Releases the configurations here, not when the last holder of the job goes.
  job.configs.clear();
}

void Area::CreateLines(Ptr<SceneObject> lines, Ptr<Config> config, const Polylines& polylines) {
  if (!lines || !config) return;
  Ptr<TilemapColliderCombine2D> combiner;
  if (const Ptr<TilemapColliderCombine2DReference> reference =
          config->Owner()->FindComponent<TilemapColliderCombine2DReference>()) {
    if (!reference->tilemapColliderCombine2D) {
      reference->tilemapColliderCombine2D = FindInParents<TilemapColliderCombine2D>();
    }
    combiner = reference->tilemapColliderCombine2D;
  }
  for (size_t k = 0; k < polylines.size(); ++k) {
    const Ptr<LineRenderer> renderer = CreateLine(lines, std::to_string(k), combiner);
    renderer->SetPoints(polylines[k]);
  }
}

Ptr<LineRenderer> Area::CreateLine(Ptr<SceneObject> parent, const std::string& name,
                                   Ptr<TilemapColliderCombine2D> combiner) {
  if (!combiner) {
    const Ptr<Scene> scene = GetScene();
    Log::Error("场景[{0}]建造线条区域信息异常，请重新生成！", scene ? scene->Path() : std::string());
  }
  // A reused line keeps the style and sorting it was made with; later changes of lineWidth or
  // lineColor reach new objects only.
  if (const Ptr<SceneObject> found = parent->FindChild(name)) {
    found->SetActive(true);
    if (const Ptr<LineRenderer> renderer = found->FindComponent<LineRenderer>()) return renderer;
  }
  const Ptr<SceneObject> object = SceneObject::Create(name, parent);
  object->SetLayer(Owner()->Layer());
  object->GetTransform()->SetLocalPosition({});
  return object->AddComponent<LineRenderer>([&](LineRenderer& renderer) {
    renderer.inWorldSpace = true;
    renderer.SetStyle({.startWidth = lineWidth,
                       .endWidth = lineWidth,
                       .startColor = lineColor,
                       .endColor = lineColor,
                       .capVertices = kLineVertices,
                       .cornerVertices = kLineVertices});
    if (material) renderer.SetSharedMaterial(material);
    if (combiner) {
      renderer.sortingLayer = combiner->sortingLayer;
      // With a start of 20 and an offset of 3, the order is 20 + 3 + 100 = 123.
      renderer.sortingOrder = combiner->SortingOrderStart() + sortingLayerOffset + kLineSortingAbove;
    } else {
      renderer.sortingOrder = 0;
    }
    renderer.SetPoints({{}, {}});
  });
}

DESCRIBE(BuildAreaLineForIsometric, "Project.Scene")
    .Field(FIELD(cellSize), "格子尺寸")
    .Field(FIELD(lineColor), "线条颜色")
    .Field(FIELD(lineWidth), "线条宽度")
    .Field(FIELD(material), "材质")
    .Field(FIELD(interactionTagId), "交互标签")
    .Field(FIELD(sortingLayerOffset), "层级偏移")
    .Field(FIELD(optimizing), "优化");

ON_LOAD(BuildAreasMoveWithTheShip) {
  SceneManager::ShipRootMoved.Add([](Ptr<SceneObject> root, Vec3, Vec3 sceneOffset) {
    // Inactive areas are included, so that their outline is in place when they are enabled again.
    for (const Ptr<BuildAreaLineForIsometric>& area :
         root->FindAllInChildren<BuildAreaLineForIsometric>(Inactive::Include)) {
      area->SetOffset(sceneOffset);
    }
  });
}

}  // namespace project
