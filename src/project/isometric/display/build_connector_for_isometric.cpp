/*
 * Pairs connectors of ship modules that meet along a seam, stores each pairing in dictionaries,
 * and works out which modules are linked to the main ship. A connector joins the shared list while
 * enabled. For the kind with info, CheckConnector notices a move or a change in the number of
 * connectors, Schedule queues a Rebuild, and Rebuild finds the partner, writes the entries,
 * prompts the partners and refreshes the main-ship flags. The mutex covers the list and the
 * partner links, and is held just for the copy or assignment.
 */
#include "project/isometric/display/build_connector_for_isometric.h"

#include "binding/provider/storage/storage.h"
#include "engine/scene/scene_object.h"
#include "orvanta/data_structure/dictionary.h"
#include "orvanta/data_structure/scalar.h"
#include "orvanta/thread/thread_manager.h"
#include "orvanta/utility/routine_utility.h"
#include "project/isometric/build/build_area.h"
#include "project/isometric/build/build_grid.h"
#include "project/isometric/display/ship_display.h"
#include "rules/table/ships.schema.h"

namespace project {
namespace {

using Plain = BuildConnectorForIsometric;
using Info = BuildConnectorAndInfoForIsometric;
using Facing = Plain::Direction;

/// Guards the list, and every connector's partner.
std::mutex s_ConnectorMutex;
// In order of enabling, which matters: Rebuild takes the first connector that fits.
std::vector<Weak<Plain>> s_EnabledConnectors;

// Compared with a squared length, so it stands for a move of 0.00001 units.
constexpr float kUnmoved = 1e-10f;

// Works on the copy that Instances makes, so loops over the result may call Connector, which locks
// the same non-recursive mutex.
std::vector<Ref<Info>> InfoInstances() {
  std::vector<Ref<Info>> infos;
  for (const Ref<Plain>& each : Plain::Instances()) {
    if (Ref<Info> info = As<Info>(each)) infos.push_back(std::move(info));
  }
  return infos;
}

// No value differs from a uid of 0: callers then keep the uid or the entry they already have.
std::optional<Uid> ModuleUidOf(const Weak<binding::DataProvider>& provider) {
  const Ptr<binding::DataProvider> source = provider;
  if (!source) return std::nullopt;
  const Ptr<Int64> value = As<Int64>(source->Value());
  if (!value) return std::nullopt;
  return value->Value();
}

Ptr<ICollectionDictionary> DictionaryOf(const Weak<binding::DPStorageForDictionary>& storage) {
  const Ptr<binding::DPStorageForDictionary> provider = storage;
  return provider ? As<ICollectionDictionary>(provider->Value()) : nullptr;
}

bool IsMainShip(int64_t connectTid) {
  const auto row = ShipConnectorInfoTable::Get(connectTid);
  if (!row) return false;
  const auto ship = ShipInfoTable::Get(row->ship);
  return ship && std::ranges::find(ship->type, ShipTypeCode::MAIN) != ship->type.end();
}

/// Whether `partner`, `offset` cells away from `self`, meets it along the seam.
bool Fits(const Plain& self, const Plain& partner, Vec2i offset) {
  // The offset is own cell minus partner cell. Up with size (2, 1) at cell (4, 5) needs a Down
  // partner of width 2 at (3, 6), since the offset must be (1, -1). The cases mirror each other,
  // so if A fits B then B fits A; Rebuild relies on that when it has the partner rebuild in turn.
  const Vec2i mine = self.size, theirs = partner.size;
  switch (self.direction) {
    case Facing::Up:
      return partner.direction == Facing::Down && mine.x == theirs.x && offset == Vec2i{mine.y, -mine.y};
    case Facing::Down:
      return partner.direction == Facing::Up && mine.x == theirs.x && offset == Vec2i{-theirs.y, theirs.y};
    case Facing::Left:
      return partner.direction == Facing::Right && mine.y == theirs.y && offset == Vec2i{theirs.x, theirs.x};
    case Facing::Right:
      return partner.direction == Facing::Left && mine.y == theirs.y && offset == Vec2i{-mine.x, -mine.x};
  }
  return false;
}

bool SameParent(const Plain& a, const Plain& b) { return Same(a.Owner()->Parent(), b.Owner()->Parent()); }

/// Whether a chain of partner links and same-module steps leads from `c` to the module of `siblings`.
bool Connected(const Ptr<Info>& c, OrderedMap<const Info*, bool>& memo, const std::vector<Ref<Info>>& siblings,
               const std::vector<Ref<Info>>& all) {
  // A plain partner ends the chain, as it has no link of its own to follow.
  const Ref<Info> partner = As<Info>(c->Connector());
  if (!partner) return false;
  if (const bool* known = memo.Find(c.Get())) return *known;
  // Entered as false before the recursion, so a ring of links ends instead of recursing forever. A
  // partner's link usually leads straight back to c; this entry stops it there and the search goes
  // on through the partner's module.
  memo.Add(c.Get(), false);
  bool connected = std::ranges::any_of(siblings, [&](const Ref<Info>& each) { return Same(each, partner); }) ||
                   Connected(partner, memo, siblings, all);
  if (!connected) {
    connected = std::ranges::any_of(all, [&](const Ref<Info>& other) {
      return !Same(other, c) && SameParent(*other, *c) && Connected(other, memo, siblings, all);
    });
  }
  memo.At(c.Get()) = connected;
  return connected;
}

}  // namespace

std::vector<Ref<Plain>> Plain::Instances() {
  const std::lock_guard lock(s_ConnectorMutex);
  std::vector<Ref<Plain>> connectors;
  for (const auto& enabled : s_EnabledConnectors) {
    if (Ref<Plain> connector = enabled) connectors.push_back(std::move(connector));
  }
  return connectors;
}

void Plain::OnCreated() {
  // The callback is set here, before OnEnabled first asks the grid to draw.
  m_BuildGridForIsometric = Owner()->FindComponent<BuildGridForIsometric>();
  if (const Ptr<BuildGridForIsometric> grid = m_BuildGridForIsometric) {
    grid->OnRebuild = Action(this, &Plain::OnGridRebuild);
  }
}

void Plain::OnEnabled() {
  {
    const std::lock_guard lock(s_ConnectorMutex);
    s_EnabledConnectors.emplace_back(this);
  }
  if (const Ptr<BuildGridForIsometric> grid = m_BuildGridForIsometric) grid->SetEnabled(true);
  DrawGrid();
}

void Plain::OnFirstFrame() {
  const Ptr<SceneObject> alignment = alignmentTransform;
  if (!alignment) return;
  // The lattice is laid from the alignment node, so its position is subtracted before the lookup
  // and added again after. With gridSize (2, 1), anchor (10, 10) and cell (1, 2), the object goes
  // to (12, 11): y - 1 steps from the cell down to its bottom vertex. Depth is kept.
  const Vec3 position = GetTransform()->Position(), anchor = alignment->GetTransform()->Position();
  const Vec2i cell = BuildAreaLineForIsometric::GetCellPosition(gridSize, (position - anchor).XY(), true).cell;
  GetTransform()->SetPosition({anchor.x + gridSize.x * static_cast<float>(cell.x),
                               anchor.y + gridSize.y * static_cast<float>(cell.y - 1), position.z});
}

void Plain::OnDisabled() {
  {
    const std::lock_guard lock(s_ConnectorMutex);
    // The shorter list also changes the count that CheckConnector compares, which is how
    // connectors that have not moved notice that this one left.
    std::erase_if(s_EnabledConnectors, [this](const auto& enabled) { return !enabled || Same(enabled, this); });
  }
  if (const Ptr<BuildGridForIsometric> grid = m_BuildGridForIsometric) grid->SetEnabled(false);
}

void Plain::DrawGrid() {
  const Ptr<BuildGridForIsometric> grid = m_BuildGridForIsometric;
  if (!grid) return;
  // Copied at each draw, so changed settings take effect with the next DrawGrid.
  grid->gridSize = gridSize;
  grid->gridColor = gridColor;
  grid->sortingLayer = sortingLayer;
  grid->DrawIsometric();
}

void Plain::OnGridRebuild() {
  const Ptr<BuildGridForIsometric> grid = m_BuildGridForIsometric;
  if (!grid) return;
  const float gx = gridSize.x, gy = gridSize.y, w = static_cast<float>(size.x), h = static_cast<float>(size.y);
  // Corners relative to the object, which stands on the bottom one. Size (2, 1) with gridSize (1,
  // 0.5) gives left (-1, 0.5), right (2, 1) and top (1, 1.5).
  grid->BuildMesh({-gx * h, gy * h, 0}, {gx * w, gy * w, 0}, {gx * (w - h), gy * (w + h), 0}, {});
}

Vec2i Plain::Cell() const {
  // Measured from the world origin, not from the alignment node, so the cells of two connectors
  // can be subtracted from each other.
  return BuildAreaLineForIsometric::GetCellPosition(gridSize, GetTransform()->Position().XY(), true).cell;
}

std::vector<Info::Link> Info::Links() {
  std::vector<Link> links;
  for (const Ref<Plain>& instance : Instances()) {
    const Ref<Info> connector = As<Info>(instance);
    if (!connector) continue;
    const Ref<Info> partner = As<Info>(connector->Connector());
    // A link to a plain connector is reported without a partner, since that kind keeps no uid.
    links.push_back({.module = connector->EntityUid(),
                     .partner = partner ? std::optional(partner->EntityUid()) : std::nullopt,
                     .toMainBase = connector->ConnectorToMainBase(),
                     .toMain = connector->ConnectorToMain()});
  }
  return links;
}

Ref<Plain> Info::Connector() const {
  // Must not be called with the mutex held: it is not recursive, and the thread would lock itself
  // out.
  const std::lock_guard lock(s_ConnectorMutex);
  return m_Connector;
}

void Info::SetConnector(Ptr<Plain> partner) {
  const std::lock_guard lock(s_ConnectorMutex);
  m_Connector = partner;
}

void Info::OnEnabled() {
  Plain::OnEnabled();
  // With no known position the next check cannot stop at the unmoved test. Without per-frame
  // checks that check runs at once, otherwise one frame later.
  m_Position.reset();
  if (!m_UpdateCheckConnector) return CheckConnector(false);
  m_Routine = StartRoutine(CheckEveryFrame());
}

void Info::OnDisabled() {
  Plain::OnDisabled();
  // Tells a Rebuild still in the queue to give up.
  m_Position.reset();
  m_Routine.Stop();
  // Before the display is forgotten, as the removal goes through m_ShipDisplay.
  RemoveFromDisplay();
  m_ShipDisplay = nullptr;
}

Routine Info::CheckEveryFrame() {
  co_await Wait::NextFrame();
  for (;;) {
    CheckConnector(false);
    co_await Wait::NextFrame();
  }
}

void Info::SetUpdateCheckConnector(bool check) {
  if (m_UpdateCheckConnector == check) return;
  m_UpdateCheckConnector = check;
  // While it is not running only the flag is stored; OnEnabled acts on it.
  if (!IsRunning()) return;
  if (check && !m_Routine.IsRunning()) m_Routine = StartRoutine(CheckEveryFrame());
  if (!check) m_Routine.Stop();
}

void Info::CheckConnector(bool force) {
  // It counts as paired but the partner is gone, so it must rebuild even if nothing moved. With a
  // rebuild already queued this is not needed.
  if (m_ConnectorState && !Connector() && !m_BuildState) force = true;
  const Vec3 position = GetTransform()->Position();
  const size_t count = Instances().size();
  // The count is compared too, because a partner can appear or go while this connector stands
  // still.
  if (!force && m_Position && (position - *m_Position).LengthSquared() < kUnmoved && count == m_ConnectorCount) {
    return;
  }
  m_Position = position;
  m_ConnectorCount = count;
  // The flood goes by module uid: one read only at the rebuild would leave a connector whose rebuild comes after
  // another module's flood out of it.
  if (const std::optional<Uid> uid = ModuleUidOf(entityUidDataProvider)) m_EntityUid = *uid;
  // A rebuild is already queued: marking it dirty makes it queue itself once more, so pairing
  // waits until a run comes with no new change before it.
  if (m_BuildState) {
    m_BuildDirty = true;
    return;
  }
  Schedule();
}

void Info::Schedule() {
  m_ShipDisplay = FindInParents<ShipDisplayForIsometric>(Inactive::Include);
  if (const Ptr<ShipDisplayForIsometric> display = m_ShipDisplay) display->RebuildSet().Add(Weak<Component>(this));
  // Set before the hand-over, because Rebuild is what clears it.
  m_BuildState = true;
  ThreadManager::Instance()->Do(this, nullptr, [this] { Rebuild(); }, "BuildConnectorAndInfoForIsometric.Rebuild");
}

void Info::RemoveFromDisplay() {
  if (const Ptr<ShipDisplayForIsometric> display = m_ShipDisplay) display->RebuildSet().Remove(Weak<Component>(this));
}

// Answers whether the dictionary changed. With 7 stored under connectTid, writing 7 answers false
// and leaves it alone, writing 9 replaces it, and writing no value deletes it; deleting again
// answers false. Rebuild raises DirtyEvent on this answer, so an unchanged pairing stays silent.
bool Info::Write(Ptr<binding::DPStorageForDictionary> storage, std::optional<int64_t> value) const {
  const Ptr<ICollectionDictionary> dictionary = DictionaryOf(storage);
  if (!dictionary) return false;
  const Any key(connectTid);
  const Ref<Object> existing = dictionary->Value().TryGetValue(key);
  if (!value) {
    if (!existing) return false;
    dictionary->DelItem(key);
    return true;
  }
  const Ptr<Int64> stored = As<Int64>(existing);
  if (stored && stored->Value() == *value) return false;
  dictionary->SetItem(key, Int64::New(*value));
  return true;
}

bool Info::HasOwnEntry() const {
  for (const auto* storage : {&connectors, &connectorsForEntityUid}) {
    if (const Ptr<ICollectionDictionary> dictionary = DictionaryOf(*storage)) {
      // The first dictionary that exists decides; the second is asked only if the first is absent.
      return dictionary->Value().ContainsKey(Any(connectTid));
    }
  }
  return false;
}

void Info::Rewrite() const {
  for (const auto* storage : {&connectors, &connectorsForEntityUid}) {
    const Ptr<ICollectionDictionary> dictionary = DictionaryOf(*storage);
    if (!dictionary) continue;
    const Any key(connectTid);
    // Fetched before the removal, since the same value goes back in. The content ends as it began,
    // but the dictionary goes through a removal and an insertion.
    const Ref<Object> value = dictionary->Value().TryGetValue(key);
    if (!value) continue;
    dictionary->DelItem(key);
    dictionary->SetItem(key, value);
  }
}

void Info::Rebuild() {
  if (!m_Position) {
    // Disabled while it waited: without this, the next check would find a rebuild still scheduled and never pair.
    m_BuildState = false;
    m_BuildDirty = false;
    RemoveFromDisplay();
    return;
  }
  // Something changed while this run waited, so it goes round the queue again rather than pair on
  // the way.
  if (m_BuildDirty) {
    m_BuildDirty = false;
    return Schedule();
  }
  RemoveFromDisplay();
  // Cleared before the work, so a check that a partner sends back schedules a new run instead of
  // just marking this one dirty.
  m_BuildState = false;
  if (!ShipConnectorInfoTable::Get(connectTid)) return;

  const Vec2i own = BuildAreaLineForIsometric::GetCellPosition(gridSize, m_Position->XY(), true).cell;
  const std::vector<Ref<Plain>> all = Instances();
  Ref<Plain> partner;
  for (const Ref<Plain>& each : all) {
    if (Same(each, this) || !ShipConnectorInfoTable::Get(each->connectTid)) continue;
    // Own cell comes from the position of the last check, the other's from where it stands now.
    if (Fits(*this, *each, own - each->Cell())) {
      partner = each;
      break;
    }
  }
  if (const std::optional<Uid> uid = ModuleUidOf(entityUidDataProvider)) m_EntityUid = *uid;
  const Ref<Plain> previous = Connector();
  // Unpaired before and still unpaired: there is no entry to remove and nobody to tell.
  if (!m_ConnectorState && !partner) return;

  const Ref<Info> infoPartner = As<Info>(partner);
  bool changed = Write(connectors, partner ? std::optional(partner->connectTid) : std::nullopt);
  // A partner whose uid cannot be read yet leaves the entity entry as it was.
  if (!partner) {
    changed |= Write(connectorsForEntityUid, std::nullopt);
  } else if (const std::optional<Uid> uid = ModuleUidOf(partner->entityUidDataProvider)) {
    changed |= Write(connectorsForEntityUid, *uid);
  }

  const std::vector<Ref<Info>> infos = InfoInstances();
  // Modules further along the chain do not change their own entries, so those whose links lead to
  // this module have theirs rewritten. This runs before SetConnector, so the chains still follow
  // the old link.
  if (changed && m_UpdateCheckConnector) {
    std::vector<Ref<Info>> siblings;
    for (const Ref<Info>& each : infos) {
      if (!Same(each, this) && SameParent(*each, *this)) siblings.push_back(each);
    }
    OrderedMap<const Info*, bool> memo;
    for (const Ref<Info>& each : infos) {
      // Itself too: the chain from its old partner may lead back to it.
      if (!Same(each, this) && SameParent(*each, *this)) continue;
      if (!each->m_ConnectorState || !each->Connector()) continue;
      if (Connected(each, memo, siblings, infos)) each->Rewrite();
    }
  }
  const Ref<Info> previousInfo = As<Info>(previous);
  // The former partner still records a pairing; the forced check schedules its own rebuild, which
  // can drop the entry.
  if ((!partner || !infoPartner) && previousInfo && previousInfo->HasOwnEntry()) previousInfo->CheckConnector(true);
  if (infoPartner) {
    // True only if the dictionary exists and has no entry for the partner's own connectTid; an
    // absent dictionary asks for nothing.
    const auto lacks = [&](const Weak<binding::DPStorageForDictionary>& storage) {
      const Ptr<ICollectionDictionary> dictionary = DictionaryOf(storage);
      return dictionary && !dictionary->Value().ContainsKey(Any(infoPartner->connectTid));
    };
    if (lacks(infoPartner->connectors) || lacks(infoPartner->connectorsForEntityUid)) infoPartner->CheckConnector(true);
  }

  // Before the flags and the flood, because RecomputeMain follows these links.
  SetConnector(partner);
  m_ConnectorState = static_cast<bool>(partner);
  m_ConnectorToMainBase = partner && IsMainShip(partner->connectTid);
  const bool wasMain = m_ConnectorToMain;
  if (infoPartner && infoPartner->ConnectorToMain()) {
    m_ConnectorToMain = true;
    // Only a changed flag is worth the full pass. It clears every flag and sets them anew from the
    // bases, so its result replaces the value just assigned.
    if (!wasMain) RecomputeMain();
  } else {
    m_ConnectorToMain = m_ConnectorToMainBase.load();
    if (m_ConnectorToMain != wasMain) RecomputeMain();
  }
  // Raised after the link and flags are set, so a listener that reads Links sees the new pairing.
  if (changed) DirtyEvent.Raise();
  // Has to follow SetConnector: when the partner picks this connector in turn, it finds the link
  // already pointing back and the mutual calls end.
  if (infoPartner && !Same(infoPartner->Connector(), this)) infoPartner->Rebuild();
}

// Starts over from the connectors paired directly with a main ship. If module 1 has such a
// connector, all connectors of module 1 are marked; if another of them is paired with module 2,
// those of module 2 follow, and so on outwards.
void Info::RecomputeMain() {
  const std::vector<Ref<Info>> infos = InfoInstances();
  for (const Ref<Info>& each : infos) each->m_ConnectorToMain = false;
  for (const Ref<Info>& base : infos) {
    if (!base->ConnectorToMainBase()) continue;
    for (const Ref<Info>& each : infos) {
      if (each->EntityUid() == base->EntityUid()) FloodConnectorToMain(each);
    }
  }
}

void Info::FloodConnectorToMain(Ptr<Info> connector) {
  // The flag doubles as the visited mark, which ends the recursion on rings of modules. It is also
  // why RecomputeMain must clear the flags first: one left set would block the flood there.
  if (!connector || connector->ConnectorToMain()) return;
  connector->m_ConnectorToMain = true;
  const Ref<Plain> partner = connector->Connector();
  if (!partner) return;
  // A plain partner keeps no uid: its module is read from its provider, and that module's linked connectors join too.
  const Ref<Info> linked = As<Info>(partner);
  const std::optional<Uid> module =
      linked ? std::optional(linked->EntityUid()) : ModuleUidOf(partner->entityUidDataProvider);
  if (!module) return;
  for (const Ref<Info>& each : InfoInstances()) {
    if (each->EntityUid() == *module) FloodConnectorToMain(each);
  }
}

DESCRIBE(BuildConnectorForIsometric, "Project.Scene")
    .Field(FIELD(connectTid), "连接点编号")
    .Field(FIELD(gridSize), "格子尺寸")
    .Field(FIELD(gridColor), "格子颜色")
    .Field(FIELD(sortingLayer), "层级")
    .Field(FIELD(size), "尺寸")
    .Field(FIELD(direction), "方向")
    .Field(FIELD(alignmentTransform), "对齐节点")
    .Field(FIELD(entityUidDataProvider), "实体编号数据提供器");
DESCRIBE(BuildConnectorAndInfoForIsometric, "Project.Scene")
    .Field(FIELD(connectors), "连接点存储")
    .Field(FIELD(connectorsForEntityUid), "连接实体存储");
DESCRIBE_ENUM(BuildConnectorForIsometric::Direction, "Project.Scene.BuildConnectorForIsometric", Up, Down, Left, Right);

// ShipLinks receives the function itself, so the pairs can be gathered anew at each call.
ON_LOAD(ShipLinkSource) { ShipLinks::SetSource(&Info::Links); }

}  // namespace project
