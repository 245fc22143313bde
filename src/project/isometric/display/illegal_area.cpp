/*
 * Marks the cells where a footprint may not stand: a tinted mesh is laid over the footprint's
 * grid, and a status storage is told whether there are such cells. Four of the overlays turn
 * position and size into a block of lattice cells, gather the illegal ones by their own test
 * (nearby footprints, a build area, other carpets, other ships) and hand both to Finish, which
 * builds the mesh and writes the status. The last recorded position, and mostly the size, spare a
 * calculation while nothing moved. Ship overlays also set off each other's calculations. The last
 * overlay has no cells: it recolours a ship's grid by its connectors.
 */
#include "project/isometric/display/illegal_area.h"

#include "binding/provider/storage/storage.h"
#include "display/render/components/mesh_renderer.h"
#include "engine/frame/frame.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "orvanta/data_structure/scalar.h"
#include "orvanta/resource/resource_manager.h"
#include "project/base/global_variable.h"
#include "project/isometric/build/build_area.h"
#include "project/isometric/build/footprint_grid.h"
#include "project/isometric/display/build_connector_for_isometric.h"
#include "project/isometric/display/building_display.h"
#include "project/isometric/display/ship_display.h"
#include "project/scene/scene_manager.h"
#include "tarnwick/table/logic_code.schema.h"

namespace project {

using Base = BuildGridIllegalAreaBase;

namespace {

// Keeps the order of first appearance. A cell covered by several neighbours is listed once.
void AddUnique(std::vector<Vec2i>& cells, std::span<const Vec2i> more) {
  for (const Vec2i cell : more) {
    if (std::ranges::find(cells, cell) == cells.end()) cells.push_back(cell);
  }
}

// False for a component that is in no scene.
bool SceneIs(const Component& component, int32_t handle) {
  const Ptr<Scene> scene = component.GetScene();
  return scene && scene->Handle() == handle;
}

/// The object of the entity that a footprint belongs to: the highest one below a display.
Ptr<SceneObject> EntityObjectOf(const SceneObject& object) {
  // The climb starts at the parent, so an object without one gives null. With no display above, it
  // ends at the topmost ancestor.
  Ptr<SceneObject> at = object.Parent();
  while (at && at->Parent() && !at->Parent()->FindComponent<BuildDisplayForIsometric>() &&
         !at->Parent()->FindComponent<DecorationDisplayForIsometric>()) {
    at = at->Parent();
  }
  return at;
}

/// The building's first footprint may be switched off; a decoration is known by its first one that is on.
Ptr<IBuildMultipleGridForIsometric> FirstFootprintUnder(const OrderedMap<Uid, Weak<SceneObject>>& map, Uid uid,
                                                        Inactive inactive) {
  // Null when the uid is not in the map, and also when its object has died while the entry stayed.
  const Weak<SceneObject>* found = map.Find(uid);
  if (!found || !*found) return nullptr;
  return (*found)->FindInChildren<IBuildMultipleGridForIsometric>(inactive);
}

// A footprint flipped in x has its two sides swapped: 2 by 3 cells becomes 3 by 2. The caller
// chooses whether the world scale, which includes flipped parents, or only the component's own
// local scale decides this.
Vec2i SizeOf(const IBuildMultipleGridBaseForIsometric& footprint, const Component& component, bool mirrorByLossy,
             bool mirrorByLocal) {
  Vec2i size = footprint.Size();
  const bool mirrored = (mirrorByLossy && component.GetTransform()->Scale().x < 0) ||
                        (mirrorByLocal && component.GetTransform()->LocalScale().x < 0);
  if (mirrored) std::swap(size.x, size.y);
  return size;
}

void WriteStatus(const Weak<binding::DPStorage>& storage, bool value) {
  if (const Ptr<binding::DPStorage> status = storage) status->SetValue(value);
}

}  // namespace

Vec2i Base::CellOf(Vec3 position, Vec2 g) { return IsometricLattice::StandingCell(g, position.XY()); }

// Builds one quad for each illegal cell of the block, relative to the point p. The size must
// already include the extra row and column of a block that is off the vertices, since the first
// and last pieces are cut on that assumption.
Mesh Base::OverlayMesh(Vec2 p, Vec2 g, Vec2i anchor, Vec2i size, bool offVertex, const std::vector<Vec2i>& illegal) {
  const int n = size.x, m = size.y;
  const float s = g.y / g.x;
  const float dx = p.x - g.x * static_cast<float>(anchor.x), dy = p.y - g.y * static_cast<float>(anchor.y - 1);
  // How far p lies into the anchor cell along its two edges, as fractions where g.y is half of
  // g.x. With g {1, 0.5}, anchor {0, 1} and p {0.25, 0.375}: s is 0.5, dx 0.25, dy 0.375, so a is
  // 0.5 and b is 0.25.
  float a = (s * dx + dy) / g.x, b = s * (dy - s * dx) / g.y;
  float restA = 1 - a, restB = 1 - b;
  // On a vertex every piece is a whole cell, and none is shifted into the next one.
  float shiftA = a, shiftB = b;
  if (!offVertex) {
    a = b = restA = restB = 1;
    shiftA = shiftB = 0;
  }
  const Vec2 alongX{g.x, g.y}, alongY{-g.x, g.y};
  Mesh mesh;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < m; ++j) {
      // A step of i goes up and to the right, a step of j up and to the left. From anchor {4, 6},
      // i = 1 and j = 2 give the cell {3, 9}.
      const Vec2i cell{anchor.x + i - j, anchor.y + i + j};
      if (std::ranges::find(illegal, cell) == illegal.end()) continue;
      // The first piece covers what is left of its cell beyond p, the last one only the part that
      // the block reaches into. For a side of 2 cells with a = 0.25, n is 3 and the pieces measure
      // 0.75 + 1 + 0.25 = 2.
      const float extentA = i == 0 ? restA : i == n - 1 ? a : 1;
      const float extentB = j == 0 ? restB : j == m - 1 ? b : 1;
      Vec2 q = p;
      if (i != 0 || j != 0) {
        // The lowest corner of the cell; the y index is one above that of its lowest vertex. The
        // very first piece starts at p instead, and the others of the first row or column move
        // along their cut edge, so that they line up with p.
        q = {g.x * static_cast<float>(cell.x), g.y * static_cast<float>(cell.y - 1)};
        if (i == 0) {
          q += alongX * shiftA;
        } else if (j == 0) {
          q += alongY * shiftB;
        }
      }
      const Vec2 corners[] = {q, q + alongY * extentB, q + alongY * extentB + alongX * extentA, q + alongX * extentA};
      const auto first = static_cast<uint32_t>(mesh.vertices.size());
      // Relative to p, because the render object sits at the local origin of the footprint's
      // object, whose position p is.
      for (const Vec2 corner : corners) mesh.vertices.push_back({.position = {corner.x - p.x, corner.y - p.y, 0}});
      for (const uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) mesh.indices.push_back(first + k);
    }
  }
  return mesh;
}

Ptr<IBuildMultipleGridBaseForIsometric> Base::Footprint() const {
  return Owner()->FindComponent<IBuildMultipleGridBaseForIsometric>();
}

// May be called again: a living render object is kept, and only its order, material and colour are
// taken anew from the grid.
void Base::CreateRenderObject() {
  if (!m_RenderObject) {
    const Ptr<SceneObject> object = SceneObject::Create("Mesh", Owner());
    object->SetSiblingIndex(0);
    object->GetTransform()->SetLocalPosition({});
    object->GetTransform()->SetLocalScale({1, 1, 1});
    object->SetLayer(Owner()->Layer());
    object->AddComponent<MeshRenderer>();
    m_RenderObject = object;
  }
  const Ptr<MeshRenderer> renderer = m_RenderObject->FindComponent<MeshRenderer>();
  m_Renderer = renderer;
  if (const Ptr<MeshRenderer> grid = Owner()->FindComponent<MeshRenderer>()) {
    renderer->sortingLayer = grid->sortingLayer;
    // One above the grid, so that the overlay is drawn over it.
    renderer->sortingOrder = grid->sortingOrder + 1;
    renderer->SetSharedMaterial(grid->SharedMaterial());
  }
  // The colour goes into this renderer's own properties, because the material is shared with the
  // grid and must keep its colour.
  ShaderProperties tint;
  tint.SetColor(PropertyId::MainColor(), illegalGridColor);
  renderer->SetProperties(std::move(tint));
}

// False before anything was recorded. Without a size only the position counts. The comparison is
// exact, so the slightest move leads to a new calculation.
bool Base::Unchanged(Vec2 position, std::optional<Vec2i> size) const {
  if (!m_Position || *m_Position != position) return false;
  return !size || (m_Size && *m_Size == *size);
}

// Besides recording the place, this follows the grid's sorting order, which may have changed with
// the move. Without a size the recorded one is left as it was.
void Base::Remember(Vec2 position, std::optional<Vec2i> size) {
  const Ptr<MeshRenderer> renderer = m_Renderer;
  if (const Ptr<MeshRenderer> grid = Owner()->FindComponent<MeshRenderer>(); renderer && grid) {
    renderer->sortingOrder = grid->sortingOrder + 1;
  }
  if (size) m_Size = size;
  m_Position = position;
}

Base::Block Base::BlockOf(const IBuildMultipleGridBaseForIsometric& footprint) const {
  return BlockOf(footprint.GridSize(), footprint.Size());
}

Base::Block Base::BlockOf(Vec2 g, Vec2i size) const {
  const Vec2 point = GetTransform()->Position().XY();
  const IsometricLattice::Cell cell = BuildAreaLineForIsometric::GetCellPosition(g, point, false);
  // A block between vertices reaches into one more cell along each side: a footprint of 2 by 3
  // then touches 3 by 4 cells.
  const Vec2i extra = cell.offVertex ? Vec2i{1, 1} : Vec2i{};
  return {point, g, cell.cell, size + extra, cell.offVertex};
}

// None means that there is nothing to do. Asking has an effect: the place is recorded at once, so
// the caller must finish the calculation, or the next unforced call takes the old result for
// current.
std::optional<Base::Block> Base::MovedBlock(const IBuildMultipleGridBaseForIsometric& footprint, bool force) {
  const Vec2 point = GetTransform()->Position().XY();
  if (!force && Unchanged(point, footprint.Size())) return std::nullopt;
  Remember(point, footprint.Size());
  return BlockOf(footprint);
}

// The render object has to exist first. Otherwise a calculation would record the position while
// Finish has no renderer to give the mesh to, and the overlay would stay undrawn until the next
// move.
bool Base::Computes() const { return RenderObject() && BuildDisplayForIsometric::Editing(); }

std::optional<Base::Block> Base::EditedBlock(bool force) {
  if (!BuildDisplayForIsometric::Editing()) return std::nullopt;
  const Ptr<IBuildMultipleGridBaseForIsometric> own = Footprint();
  return own ? MovedBlock(*own, force) : std::nullopt;
}

// Clears all the subscriptions first, so that enabling again does not subscribe twice. A derived
// class must therefore add its own ones after this call.
void Base::WatchFootprints() {
  m_Subscriptions.clear();
  const auto changed = [this](Ptr<IBuildMultipleGridForIsometric> each) { OnBuildMultipleGridChanged(each); };
  m_Subscriptions.push_back(IBuildMultipleGridForIsometric::OnObjectAdd.Subscribe(this, changed));
  m_Subscriptions.push_back(IBuildMultipleGridForIsometric::OnObjectRemove.Subscribe(this, changed));
}

// Without illegal cells the old mesh is removed, as it would otherwise stay on screen. The status
// is written even when there is no renderer.
void Base::Finish(const Block& block, const std::vector<Vec2i>& illegal) {
  const Ptr<MeshRenderer> renderer = m_Renderer;
  if (illegal.empty()) {
    WriteStatus(statusStorage, false);
    if (renderer) renderer->mesh = nullptr;
    return;
  }
  if (renderer) {
    renderer->mesh =
        Make<SharedMesh>(OverlayMesh(block.point, block.gridSize, block.anchor, block.size, block.offVertex, illegal));
  }
  WriteStatus(statusStorage, true);
}

void Base::Mirror() {
  const Ptr<SceneObject> object = m_RenderObject;
  if (!object) return;
  const Vec3 own = GetTransform()->LocalScale();
  // The render object takes the signs of its parent's local scale, so that the two cancel out (-1
  // times -1 is 1). The mesh is computed from positions in the world and must not be flipped along
  // with the footprint.
  const Vec3 wanted{own.x < 0 ? -1.0f : 1.0f, own.y < 0 ? -1.0f : 1.0f, 1};
  if (object->GetTransform()->LocalScale() != wanted) {
    object->GetTransform()->SetLocalScale(wanted);
  }
}

void Base::OnEnabled() {
  if (const Ptr<SceneObject> object = m_RenderObject) object->SetActive(true);
}

// The recorded position is kept here, so a derived class that needs a new calculation after
// enabling must see to it itself.
void Base::OnDisabled() {
  if (const Ptr<SceneObject> object = m_RenderObject) object->SetActive(false);
  m_Subscriptions.clear();
}

void Base::OnDestroyed() {
  if (const Ptr<SceneObject> object = m_RenderObject) DestroyNow(object);
  m_RenderObject = nullptr;
  m_Renderer = nullptr;
}

// The building overlay.

void BuildGridIllegalAreaForBuild::OnEnabled() {
  Base::OnEnabled();
  WatchFootprints();
  // These follow WatchFootprints, which empties the list.
  m_Subscriptions.push_back(BuildDisplayForIsometric::OnDirtyEvent.Subscribe(Action(this, &Self::OnDirty)));
  m_Subscriptions.push_back(DecorationDisplayForIsometric::OnDirtyEvent.Subscribe(Action(this, &Self::OnDirty)));
}

void BuildGridIllegalAreaForBuild::OnUpdate() {
  if (!Computes()) return;
  CalcIllegalGird(false);
  Mirror();
}

// Forced, because the surroundings changed although this footprint may not have moved.
void BuildGridIllegalAreaForBuild::OnBuildMultipleGridChanged(Ptr<IBuildMultipleGridForIsometric>) {
  if (Computes()) CalcIllegalGird(true);
}

void BuildGridIllegalAreaForBuild::CalcIllegalGird(bool force) {
  const std::optional<Block> moved = EditedBlock(force);
  if (!moved) return;
  const Block& block = *moved;

  const int32_t current = SceneManager::CurrentScene();
  const Ptr<BuildDisplayForIsometric> buildings = BuildDisplayForIsometric::InScene(current);
  const Ptr<DecorationDisplayForIsometric> decorations = DecorationDisplayForIsometric::InScene(current);
  Uid selectedResource = 0, selectedEntity = 0;
  if (buildings) {
    // The shared variable holds the uid of the selected resource; the resource's extra property
    // then leads to the entity. Both are needed, since buildings are looked up by entity uid and
    // decorations by resource uid. Whatever is missing on the way leaves the uid at 0.
    if (const Ptr<Int64> selected = As<Int64>(GlobalVariable::GetVariable(buildings->selectBuildingGlobalVariableId))) {
      selectedResource = static_cast<Uid>(selected->Value());
    }
    const Ptr<ResourceManager> resources = ResourceManager::Instance();
    if (const Ref<Resource> resource = resources ? resources->GetResource(selectedResource) : nullptr) {
      if (const Ptr<Int64> uid = As<Int64>(resource->GetExtra(tarnwick::ResourcePropertyCode::ENTITY_UID))) {
        selectedEntity = static_cast<Uid>(uid->Value());
      }
    }
  }
  // The selected object may still have its footprint in the list. It is looked up here to be left
  // out below, or the overlay would collide with the very object being moved.
  const Ptr<IBuildMultipleGridForIsometric> moving =
      buildings ? FirstFootprintUnder(buildings->EntityMap(), selectedEntity, Inactive::Include) : nullptr;
  const Ptr<IBuildMultipleGridForIsometric> movingDecoration =
      decorations ? FirstFootprintUnder(decorations->ResourceMap(), selectedResource, Inactive::Skip) : nullptr;
  const Ptr<Scene> scene = GetScene();

  std::vector<Vec2i> illegal;
  // Only the footprints near the block are visited. Their cells come first: the rest of the tests cost more.
  const auto* const ownComponent = dynamic_cast<const Component*>(Footprint().Get());
  for (const auto& [listed, other] : IBuildMultipleGridForIsometric::Near(block.gridSize, block.anchor, block.size)) {
    const Ptr<Component> component = listed;
    if (!component || component.Get() == ownComponent) continue;
    // The neighbour's cell is worked out with this block's grid size, so that both are compared on
    // the same lattice.
    const std::vector<Vec2i> cells = IsometricLattice::Overlap(
        block.anchor, block.size, CellOf(component->GetTransform()->Position(), block.gridSize),
        SizeOf(*other, *component, true, false));
    if (cells.empty() || other->IsCarpet()) continue;
    // Footprints count when they are in the overlay's own scene or in the current one, as the two
    // may differ.
    if (!Same(component->GetScene(), scene) && !SceneIs(*component, current)) continue;
    const Ptr<SceneObject> object = component->Owner();
    // Concerns a footprint that is on itself but hidden by something above it. It still counts
    // while the entity's object is switched on, and is passed over when that object itself is off
    // or there is none.
    if (object->ActiveSelf() && !object->IsActive()) {
      const Ptr<SceneObject> entity = EntityObjectOf(*object);
      if (!entity || !entity->ActiveSelf()) continue;
    }
    if (other == moving.Get() || other == movingDecoration.Get()) continue;
    AddUnique(illegal, cells);
  }
  Finish(block, illegal);
}

// The build-area overlay.

void BuildGridIllegalAreaForBuildArea::OnFirstFrame() {
  m_MultipleGrid = As<Component>(Footprint());
  Base::OnFirstFrame();
}

void BuildGridIllegalAreaForBuildArea::OnUpdate() {
  CalcIllegalGird(BuildAreaLineForIsometric::GetBuildAreaLine(interactionTagId, true));
  Mirror();
}

void BuildGridIllegalAreaForBuildArea::OnDisabled() {
  Base::OnDisabled();
  // Zero values rather than empty ones: a footprint with cells never has the size {0, 0}, so the
  // first update after enabling calculates again even in the same place.
  m_Position = Vec2{};
  m_Size = Vec2i{};
}

void BuildGridIllegalAreaForBuildArea::CalcIllegalGird(Ptr<BuildAreaLineForIsometric> area) {
  const auto own = As<IBuildMultipleGridBaseForIsometric>(m_MultipleGrid.Get());
  // These tests come before MovedBlock, which records the position. Were the area looked at
  // afterwards, a footprint placed before its area is found would count as unchanged from then on.
  if (!area || !own || !RenderObject()) return;
  if (const std::optional<Block> block = MovedBlock(*own, false)) {
    Finish(*block, area->GetIllegalCell(block->anchor, block->size));
  }
}

// The carpet overlay.

void BuildGridIllegalAreaForDecorationCarpet::OnEnabled() {
  Base::OnEnabled();
  WatchFootprints();
}

void BuildGridIllegalAreaForDecorationCarpet::OnUpdate() {
  if (!Computes()) return;
  CalcIllegalGird();
  Mirror();
}

void BuildGridIllegalAreaForDecorationCarpet::OnBuildMultipleGridChanged(Ptr<IBuildMultipleGridForIsometric>) {
  if (!Computes()) return;
  // The calculation takes no force flag. Forgetting the position has the same effect, since
  // Unchanged is false without one.
  m_Position.reset();
  CalcIllegalGird();
}

void BuildGridIllegalAreaForDecorationCarpet::CalcIllegalGird() {
  const std::optional<Block> moved = EditedBlock(false);
  if (!moved) return;
  const Block& block = *moved;
  const int32_t current = SceneManager::CurrentScene();
  const Ptr<Scene> scene = GetScene();
  const Ptr<IBuildMultipleGridBaseForIsometric> own = Footprint();
  std::vector<Vec2i> illegal;
  // Goes through a copy, so the list may change meanwhile. Carpets collide only with other
  // carpets, just as the building overlay ignores them.
  for (const Weak<IBuildMultipleGridForIsometric>& each : std::vector(IBuildMultipleGridForIsometric::ObjectList())) {
    const Ptr<IBuildMultipleGridForIsometric> other = each;
    if (!other || Same(other, own) || !other->IsCarpet()) continue;
    const auto* component = dynamic_cast<const Component*>(other.Get());
    if (!component) continue;
    if (!Same(component->GetScene(), scene) && !SceneIs(*component, current)) continue;
    AddUnique(illegal, IsometricLattice::Overlap(block.anchor, block.size,
                                                 CellOf(component->GetTransform()->Position(), block.gridSize),
                                                 SizeOf(*other, *component, false, true)));
  }
  Finish(block, illegal);
}

// The ship overlay.

bool BuildGridIllegalAreaForShip::EditOn() {
  const Ptr<Boolean> state = ShipDisplayForIsometric::EditState();
  return state && state->Value();
}

BuildGridIllegalAreaForShip::Footprints BuildGridIllegalAreaForShip::FindFootprints() {
  Footprints found;
  for (const Ptr<ShipMultipleGridForIsometric>& each : Scene::FindAll<ShipMultipleGridForIsometric>()) {
    found.emplace_back(each);
  }
  return found;
}

// Whether the other ship overlapped this one when this overlay last calculated, not whether it
// does now.
bool BuildGridIllegalAreaForShip::Lists(const BuildGridIllegalAreaForShip& other) const {
  return std::ranges::any_of(m_IllegalList, [&](const auto& each) { return each.Is(&other); });
}

void BuildGridIllegalAreaForShip::OnEnabled() {
  // Takes itself out before adding, so that it is listed once, and clears dead entries on the way.
  std::erase_if(s_Instances, [this](const auto& each) { return !each || each.Is(this); });
  s_Instances.emplace_back(this);
  Base::OnEnabled();
  m_CalcShipList.Clear();
  CalcIllegalGird(true, std::nullopt);
  WatchFootprints();
}

void BuildGridIllegalAreaForShip::OnDisabled() {
  std::erase_if(s_Instances, [this](const auto& each) { return !each || each.Is(this); });
  Base::OnDisabled();
}

void BuildGridIllegalAreaForShip::OnUpdate() {
  if (!RenderObject() || !EditOn()) return;
  // Opens a new round: overlays in this list do not calculate again until it is cleared.
  m_CalcShipList.Clear();
  CalcIllegalGird(false, std::nullopt);
}

void BuildGridIllegalAreaForShip::OnBuildMultipleGridChanged(Ptr<IBuildMultipleGridForIsometric>) {
  if (!RenderObject() || !EditOn()) return;
  m_CalcShipList.Clear();
  CalcIllegalGird(true, std::nullopt);
}

// Reaches the overlays whose last result holds this ship. When A moves off B, B still lists A,
// calculates again and loses the cells that they shared. Going through a copy lets the instances
// change during these calls.
void BuildGridIllegalAreaForShip::PassOn(const Footprints& footprints) {
  for (const Weak<BuildGridIllegalAreaForShip>& each : std::vector(s_Instances)) {
    const Ptr<BuildGridIllegalAreaForShip> other = each;
    if (!other || Same(other, this) || !other->IsRunning() || !other->Lists(*this)) continue;
    other->CalcIllegalGird(true, footprints);
  }
}

// One search for footprints serves a whole chain of calculations: the overlay that starts it
// searches, and those it passes on to receive the result in `given`.
void BuildGridIllegalAreaForShip::CalcIllegalGird(bool force, const std::optional<Footprints>& given) {
  if (m_CheckFrame == Frame::Count() || !RenderObject()) return;
  // Ends the mutual calls of overlapping ships: A passes on to B, B passes back to A, and A finds
  // itself in the list and returns. The frame number cannot do this, as it is set only after
  // passing on.
  if (!EditOn() || m_CalcShipList.Contains(Weak<BuildGridIllegalAreaForShip>(this))) return;
  m_CalcShipList.Add(Weak<BuildGridIllegalAreaForShip>(this));
  const Vec2 point = GetTransform()->Position().XY();
  // Not moved and not forced: its own cells are not gathered again. It only looks for ships in its
  // list that are not running and have moved, and has the running overlays that list them
  // calculate.
  if (!force && Unchanged(point, std::nullopt)) {
    for (const Weak<BuildGridIllegalAreaForShip>& each : std::vector(m_IllegalList)) {
      const Ptr<BuildGridIllegalAreaForShip> other = each;
      if (!other || other->IsRunning()) continue;
      const Vec2 at = other->GetTransform()->Position().XY();
      if (other->Unchanged(at, std::nullopt)) continue;
      // It moved while it was not running, so it could not tell those it overlapped.
      other->m_Position = at;
      const Footprints footprints = given ? *given : FindFootprints();
      for (const Weak<BuildGridIllegalAreaForShip>& watcher : std::vector(s_Instances)) {
        const Ptr<BuildGridIllegalAreaForShip> overlay = watcher;
        if (!overlay || Same(overlay, this) || !overlay->IsRunning() || !overlay->Lists(*other)) continue;
        overlay->CalcIllegalGird(true, footprints);
      }
    }
    return;
  }
  const Ptr<ShipDisplayForIsometric> display = FindInParents<ShipDisplayForIsometric>(Inactive::Include);
  const Footprints footprints = given ? *given : FindFootprints();
  const Ptr<IBuildMultipleGridBaseForIsometric> own = Footprint();
  // Leaves before the position is recorded, so a ship whose footprint is still missing tries again
  // at the next update.
  if (!own) return;
  Remember(point, std::nullopt);
  m_IllegalList.clear();
  const Block block = BlockOf(*own);
  std::vector<Vec2i> illegal;
  for (const Ref<ShipMultipleGridForIsometric>& each : footprints) {
    if (!each) continue;
    const Ptr<BuildGridIllegalAreaForShip> overlay = each->Owner()->FindComponent<BuildGridIllegalAreaForShip>();
    if (Same(overlay, this)) continue;
    // Below a ship display only footprints of the same scene count; without one, those of every
    // scene found do.
    if (display && !Same(each->GetScene(), GetScene())) continue;
    const std::vector<Vec2i> shared = IsometricLattice::Overlap(
        block.anchor, block.size, CellOf(each->GetTransform()->Position(), block.gridSize), each->Size());
    AddUnique(illegal, shared);
    // A ship without an overlay still makes cells illegal, but cannot be listed, as there is no
    // overlay to pass anything on to.
    if (!shared.empty() && overlay && !Lists(*overlay)) m_IllegalList.emplace_back(overlay);
  }
  PassOn(footprints);
  // From here on further calls in this frame return at once, even forced ones.
  m_CheckFrame = Frame::Count();
  Finish(block, illegal);
}

// The not-connected overlay.

void BuildGridIllegalAreaForShipNotConnected::OnCreated() {
  if (const Ptr<SceneObject> root = connectorRoot) {
    for (const Ptr<SceneObject>& child : root->Children()) {
      // Connectors below a child that is inactive at creation are not gathered, and switching the
      // child on later does not add them.
      if (!child->IsActive()) continue;
      for (const Ptr<BuildConnectorAndInfoForIsometric>& connector :
           child->FindAllInChildren<BuildConnectorAndInfoForIsometric>()) {
        m_Connectors.emplace_back(connector);
      }
    }
  }
  if (const Ptr<ShipMultipleGridForIsometric> grid = Owner()->FindComponent<ShipMultipleGridForIsometric>()) {
    // Taken before any recolouring, since this is the colour the grid returns to once it is
    // connected.
    m_DefaultColor = grid->gridColor;
  }
}

void BuildGridIllegalAreaForShipNotConnected::OnUpdate() {
  const Ptr<Boolean> state = ShipDisplayForIsometric::EditState();
  if (state && state->Value()) CalcIllegalGird();
}

// The force flag is ignored: the connectors are asked once per frame in any case, and only while
// editing.
void BuildGridIllegalAreaForShipNotConnected::CalcIllegalGird(bool) {
  const Ptr<Boolean> state = ShipDisplayForIsometric::EditState();
  if (m_CheckFrame == Frame::Count() || !state || !state->Value()) return;
  // One connector that is joined and leads to the main ship is enough. Without any connectors the
  // answer is false, so the ship counts as not connected.
  const bool connected = std::ranges::any_of(m_Connectors, [](const auto& each) {
    const Ptr<BuildConnectorAndInfoForIsometric> connector = each;
    return connector && connector->Connector() && connector->ConnectorToMain();
  });
  m_CheckFrame = Frame::Count();
  const Ptr<binding::DPStorage> status = statusStorage;
  if (!status) return;
  const Ptr<Boolean> shown = As<Boolean>(status->Value());
  const bool illegal = shown && shown->Value();
  // Stops when the status already agrees, so that the grid is rebuilt only on a change. Connected
  // with the status still true goes on: the status becomes false and the default colour returns. A
  // status without a value reads as false.
  if (connected == !illegal) return;
  status->SetValue(!connected);
  if (const Ptr<ShipMultipleGridForIsometric> grid = Owner()->FindComponent<ShipMultipleGridForIsometric>()) {
    grid->gridColor = connected ? m_DefaultColor : illegalGridColor;
    grid->ReBuild();
  }
}

DESCRIBE(BuildGridIllegalAreaBase, "Project.Scene")
    .Field(FIELD(illegalGridColor), "非法格子颜色")
    .Field(FIELD(statusStorage), "状态存储");
DESCRIBE(BuildGridIllegalAreaForBuild, "Project.Scene");
DESCRIBE(BuildGridIllegalAreaForBuildArea, "Project.Scene").Field(FIELD(interactionTagId), "交互标签");
DESCRIBE(BuildGridIllegalAreaForDecorationCarpet, "Project.Scene");
DESCRIBE(BuildGridIllegalAreaForShip, "Project.Scene");
// Describes the colour and the storage itself, whereas the overlays above name only what they add
// to BuildGridIllegalAreaBase.
DESCRIBE(BuildGridIllegalAreaForShipNotConnected, "Project.Scene")
    .Field(FIELD(illegalGridColor), "非法格子颜色")
    .Field(FIELD(statusStorage), "状态存储")
    .Field(FIELD(connectorRoot), "连接点根节点");

}  // namespace project
