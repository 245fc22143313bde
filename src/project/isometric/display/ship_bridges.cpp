// The bridges that the ship display lays between module connectors that face each other across a gap.
#include "base/system/random.h"
#include "binding/provider/storage/storage.h"
#include "display/physics/collider.h"
#include "display/render/components/sprite_renderer.h"
#include "engine/assets/template.h"
#include "engine/device/preferences.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/data_structure/dictionary.h"
#include "orvanta/time/time.h"
#include "orvanta/utility/routine_utility.h"
#include "project/isometric/build/build_area.h"
#include "project/isometric/build/footprint.h"
#include "project/isometric/build/footprint_grid.h"
#include "project/isometric/display/build_connector_for_isometric.h"
#include "project/isometric/display/ship_display.h"
#include "project/utility/line_utility.h"
#include "tarnwick/runtime/tarnwick_manager.h"

namespace project {
namespace {

using BridgeConnector = BuildConnectorForIsometric;
using BridgeDirection = BuildConnectorForIsometric::Direction;

/// After laying a new bridge, a pass that has run this long waits for the next frame.
constexpr int64_t kBridgeSliceMilliseconds = 10;

// Empty when the connector has no uid provider or its value is not a boxed integer; the rebuild
// leaves such connectors out.
std::optional<Uid> BridgeModuleUid(const BridgeConnector& connector) {
  const Ptr<binding::DataProvider> source = connector.entityUidDataProvider;
  if (!source) return std::nullopt;
  const Ptr<Int64> value = As<Int64>(source->Value());
  if (!value) return std::nullopt;
  return value->Value();
}

bool AlongY(BridgeDirection direction) {
  return direction == BridgeDirection::Up || direction == BridgeDirection::Down;
}

// AlongY takes every value but Up and Down as horizontal, so a value outside the enum is refused
// here before it can pick an axis.
void RequireDirection(BridgeDirection direction) {
  if (direction != BridgeDirection::Up && direction != BridgeDirection::Down && direction != BridgeDirection::Left &&
      direction != BridgeDirection::Right) {
    throw std::out_of_range(Format("connector direction {0} is out of range", static_cast<int32_t>(direction)));
  }
}

Ptr<ICollectionDictionary> BridgeDictionary(const Weak<binding::DPStorageForDictionary>& storage) {
  const Ptr<binding::DPStorageForDictionary> provider = storage;
  return provider ? As<ICollectionDictionary>(provider->Value()) : nullptr;
}

// Dictionary keys may hold the integer plain or boxed; both forms are read, and anything else
// gives no value.
std::optional<int64_t> BridgeInteger(const Any& value) {
  if (const int64_t* plain = value.TryGet<int64_t>()) return *plain;
  if (const Ptr<Int64> boxed = As<Int64>(value.Object())) return boxed->Value();
  return std::nullopt;
}

bool BridgeDocked(const OrderedMap<Uid, std::vector<int64_t>>& docked, Uid module, int64_t connectTid) {
  const std::vector<int64_t>* listed = docked.Find(module);
  return listed && std::ranges::find(*listed, connectTid) != listed->end();
}

// Without the logic runtime no module counts as present, so no connector is paired.
bool HasLogicEntity(Uid uid) {
  const Ptr<TarnwickManager> logic = TarnwickManager::Instance();
  return logic && logic->GetEntity(uid);
}

/// The first pair of the list of that width and of a length from 1 to `most`.
const std::pair<Ref<Template>, Vec2i>* FirstFit(const std::vector<std::pair<Ref<Template>, Vec2i>>& sizes, int32_t w,
                                                int32_t most) {
  // x is the width across the bridge and y the length along it. The lists are sorted longest
  // first, so lengths 4, 2, 1 with `most` 3 give the 2. Requiring a length of at least 1 also
  // makes sure that every piece shortens the gap in CalcBridge.
  for (const auto& each : sizes) {
    if (each.second.x == w && each.second.y >= 1 && each.second.y <= most) return &each;
  }
  return nullptr;
}

}  // namespace

// Module 7 and connector 3 give "ShipDisplayForIsometric.7.3". Saved seeds are found by this exact
// text, so another format would lose the look of bridges already laid.
std::string ShipDisplayForIsometric::BridgeSeedKey(Uid topModule, int64_t connectTid) {
  return Format("{0}.{1}.{2}", "ShipDisplayForIsometric", topModule, connectTid);
}

bool ShipDisplayForIsometric::ExistBridge(Ptr<BuildConnectorForIsometric> connector) const {
  return connector && m_ConnectingBridgeMap.Contains(Weak<BuildConnectorForIsometric>(connector));
}

std::vector<Weak<SceneObject>> ShipDisplayForIsometric::BridgePieces(Ptr<BuildConnectorForIsometric> connector) const {
  const BridgeArray* found =
      connector ? m_ConnectingBridgeMap.Find(Weak<BuildConnectorForIsometric>(connector)) : nullptr;
  // A copy of the list, so a caller can change it without touching the bridge; empty for a null
  // connector or one without a bridge.
  return found ? **found : std::vector<Weak<SceneObject>>{};
}

// Starts a pass when the templates are in and both m_RebuildSet and m_LoadingSet are empty;
// otherwise it tries again a frame later. With no centre templates it skips the pass and goes
// straight to ReInitialize.
void ShipDisplayForIsometric::RebuildBridge() {
  if (m_ConnectingBridgeLoadOver && m_CenterConnectingBridge.sizeList.empty() && m_RebuildSet.Empty()) {
    ReInitialize();  // no centre pieces: no bridge can be laid
    return;
  }
  if (m_ConnectingBridgeLoadOver && m_RebuildSet.Empty() && m_LoadingSet.Empty()) {
    // A pass that is waiting for the next frame works on an old list of connectors, so it is
    // stopped. Bridges it has laid are already in the map, and the new pass finds them there.
    m_RebuildBridgeRoutine.Stop();
    m_RebuildBridgeRoutine = RoutineUtility::StartRoutine(this, DoRebuildBridge());
    return;
  }
  // Many calls in one frame share a single delayed retry.
  if (m_RebuildBridgeState) return;
  m_RebuildBridgeState = true;
  RoutineUtility::DelayOneFrame(
      this,
      [this] {
        // Cleared before the call, which may need to schedule the next retry itself.
        m_RebuildBridgeState = false;
        RebuildBridge();
      },
      "ShipDisplayForIsometric.RebuildBridge");
}

// One pass over all connectors, run as a routine: it collects them, notes the docked ones, keeps
// or lays a bridge for the pairs that fit, destroys the bridges no pair claimed, and then raises
// the change event. It may wait between new bridges, so objects are held weakly across the wait.
Routine ShipDisplayForIsometric::DoRebuildBridge() {
  int64_t t0 = Time::NowMillisecond();
  struct Entry {
    Weak<BridgeConnector> connector;
    Uid module;
  };
  std::vector<Entry> list;
  for (const auto& [uid, weak] : std::vector(m_EntityMap.begin(), m_EntityMap.end())) {
    const Ptr<SceneObject> object = weak;
    if (!object) continue;
    for (const Ptr<BridgeConnector>& each : object->FindAllInChildren<BridgeConnector>(Inactive::Include)) {
      if (const std::optional<Uid> module = BridgeModuleUid(*each)) list.push_back({each, *module});
    }
  }
  // Holds the lines of the bridges accepted in this pass only. Each candidate is tested against
  // those before it, so of two bridges that cross, the one reached first stays.
  m_ConnectingBridgePositionList.clear();
  // Ordering by module uid makes the pairing independent of the map's order; the stable sort keeps
  // a module's own connectors in the order they were found.
  std::ranges::stable_sort(list, {}, &Entry::module);

  // Connectors that abut another module's are docked and get no bridge.
  OrderedMap<Uid, std::vector<int64_t>> docked;
  for (const Entry& s : list) {
    const Weak<SceneObject>* module = m_EntityMap.Find(s.module);
    if (!module || !*module) continue;
    const Ptr<BuildConnectorAndInfoForIsometric> info =
        module->Get()->FindInChildren<BuildConnectorAndInfoForIsometric>(Inactive::Skip);
    if (!info) continue;
    const Ptr<ICollectionDictionary> connectors = BridgeDictionary(info->connectors);
    const Ptr<ICollectionDictionary> partners = BridgeDictionary(info->connectorsForEntityUid);
    if (!connectors || !partners) continue;
    for (const auto& [key, value] : *connectors) {
      const std::optional<int64_t> own = BridgeInteger(key);
      const Ptr<Int64> partner = As<Int64>(value);
      if (!own || !partner) continue;
      const Ptr<Int64> partnerModule = As<Int64>(partners->Value().TryGetValue(key));
      docked[s.module].push_back(*own);
      // Both ends are noted: if connector 2 of module 7 joins connector 5 of module 9, 7 lists 2
      // and 9 lists 5. A partner without a module uid goes under 0.
      docked[partnerModule ? partnerModule->Value() : 0].push_back(partner->Value());
    }
  }

  // Serves twice: it keeps connectors already bridged from being taken again as a candidate, and
  // at the end whatever the bridge map holds beyond it is stale.
  OrderedSet<Weak<BridgeConnector>> done;
  for (const Entry& first : list) {
    if (const Ptr<BridgeConnector> c1 = first.connector;
        !c1 || !c1->Owner()->IsActive() || done.Contains(first.connector) || !HasLogicEntity(first.module) ||
        BridgeDocked(docked, first.module, c1->connectTid)) {
      continue;
    }
    for (const Entry& second : list) {
      if (second.module == first.module) continue;
      // Read again each time: the pass may have waited a frame, and a connector may be gone since.
      const Ptr<BridgeConnector> c1 = first.connector;
      if (!c1) break;
      const Ptr<BridgeConnector> c2 = second.connector;
      if (!c2 || !c2->Owner()->IsActive() || done.Contains(second.connector)) continue;
      if (!HasLogicEntity(second.module) || BridgeDocked(docked, second.module, c2->connectTid)) continue;
      Vec2i p1, p2;
      if (!BridgeCanConnect(c1, c2, p1, p2) || CheckBarrier(c1, c2, p1, p2)) continue;

      const Vec3 at1 = c1->GetTransform()->Position(), at2 = c2->GetTransform()->Position();
      // Bridges are laid upwards from the lower end, whichever connector came first in the list.
      // At equal height c2 counts as the lower.
      const Ptr<BridgeConnector> lower = at1.y < at2.y ? c1 : c2;
      const Ptr<BridgeConnector> top = at1.y < at2.y ? c2 : c1;
      const bool alongY = AlongY(c1->direction);
      // The connector's position moved along the bridge's axis by its own depth. With a grid size
      // of (2, 1) and depth 3, a connector at (10, 4) gives (4, 7) along y and (16, 7) along x.
      const auto far = [alongY](const BridgeConnector& x) {
        const Vec3 p = x.GetTransform()->Position();
        const Vec2 g = x.gridSize;
        const float depth = static_cast<float>(alongY ? x.size.y : x.size.x);
        return alongY ? Vec2{p.x - g.x * depth, p.y + g.y * depth} : Vec2{p.x + g.x * depth, p.y + g.y * depth};
      };
      const Vec2 s = far(*lower), e = far(*top);
      const float z = lower->GetTransform()->Position().z;
      const bool crossed = std::ranges::any_of(m_ConnectingBridgePositionList, [&](const std::pair<Vec2, Vec2>& laid) {
        return LineUtility::IsCross(laid.first, laid.second, s, e);
      });
      // BridgeCanConnect has made sure that the cells differ by the same amount in x and y, so the
      // x difference alone is the distance.
      const int32_t distance = std::abs(p1.x - p2.x);
      std::vector<Weak<SceneObject>> pieces;
      // A kept bridge that now crosses an accepted one is dropped here, because `crossed` is
      // passed as the wish to destroy it.
      if (ContainsBridge(c1, c2, crossed)) {
        done.Add(first.connector);
        done.Add(second.connector);
        const BridgeArray old = *m_ConnectingBridgeMap.Find(first.connector);
        pieces = *old;
        // No container is passed, which tells CalcBridge to move the existing pieces to their
        // places instead of making a new set.
        CalcBridge(c1, top, nullptr, pieces, {s.x, s.y, z}, distance);
        m_ConnectingBridgePositionList.emplace_back(s, e);
        // Also when a piece that was destroyed elsewhere has been made again, so that the bridge holds it.
        if (pieces != *old) {
          const BridgeArray array = std::make_shared<std::vector<Weak<SceneObject>>>(pieces);
          m_ConnectingBridgeMap.Set(first.connector, array);
          m_ConnectingBridgeMap.Set(second.connector, array);
        }
        continue;
      }
      if (crossed) continue;  // ContainsBridge has dropped what either had
      const Ptr<SceneObject> container = SceneObject::Create("连接器", Owner());
      container->GetTransform()->SetPosition({});
      container->BroadcastTransformChanged();
      CalcBridge(c1, top, container, pieces, {s.x, s.y, z}, distance);
      // Both ends get the same shared array. ContainsBridge and DropBridge recognise a bridge by
      // that shared pointer, so two equal copies would not count as one bridge.
      const BridgeArray array = std::make_shared<std::vector<Weak<SceneObject>>>(pieces);
      m_ConnectingBridgeMap.Set(first.connector, array);
      m_ConnectingBridgeMap.Set(second.connector, array);
      m_ConnectingBridgePositionList.emplace_back(s, e);
      done.Add(first.connector);
      done.Add(second.connector);
      if (Time::NowMillisecond() - t0 >= kBridgeSliceMilliseconds) {
        co_await Wait::NextFrame();
        // The limit is measured afresh for each slice; the first slice also includes the
        // collecting above.
        t0 = Time::NowMillisecond();
      }
    }
  }

  // The stale keys are gathered first, since removing entries while walking the map would disturb
  // the walk.
  std::vector<Weak<BridgeConnector>> stale;
  for (const auto& [connector, array] : m_ConnectingBridgeMap) {
    if (!done.Contains(connector)) stale.push_back(connector);
  }
  for (const Weak<BridgeConnector>& connector : stale) {
    const BridgeArray* array = m_ConnectingBridgeMap.Find(connector);
    if (!array) continue;
    for (const Weak<SceneObject>& piece : **array) {
      // The two ends share their pieces, so at the second end the weak references are already
      // empty and are passed over.
      if (const Ptr<SceneObject> object = piece) DestroyNow(object);
    }
    m_ConnectingBridgeMap.Remove(connector);
  }
  // Emptied before the event, so that a listener calling RebuildBridge does not stop the routine
  // that is still raising it.
  m_RebuildBridgeRoutine = {};
  OnBridgeChangeEvent.Raise();
  ReInitialize();
}

// Two connectors fit when they face each other, are equally wide, lie on one lattice line with the
// second ahead of the first, and leave a gap. p1 and p2 receive the cells even when the answer is
// false.
bool ShipDisplayForIsometric::BridgeCanConnect(Ptr<BuildConnectorForIsometric> c1, Ptr<BuildConnectorForIsometric> c2,
                                               Vec2i& p1, Vec2i& p2) {
  p1 = c1->Cell();
  p2 = c2->Cell();
  const Vec3 a = c1->GetTransform()->Position(), b = c2->GetTransform()->Position();
  const Vec2i s1 = c1->size, s2 = c2->size;
  switch (c1->direction) {
    // Up runs towards smaller x and larger y. From cell (5, 2) with size (2, 1), a Down connector
    // of the same width at (1, 6) fits: 4 equals 4, and 6 is not 2 + 1. One at (4, 3) touches it
    // directly, so there is nothing to bridge.
    case BridgeDirection::Up:
      return a.y <= b.y && c2->direction == BridgeDirection::Down && s1.x == s2.x && p1.x - p2.x == p2.y - p1.y &&
             p2.y != p1.y + s1.y;
    case BridgeDirection::Down:
      return a.y >= b.y && c2->direction == BridgeDirection::Up && s1.x == s2.x && p1.x - p2.x == p2.y - p1.y &&
             p2.y + s2.y != p1.y;
    // Left and Right run along the other diagonal, where x and y grow together, so both
    // differences are taken the same way round and the width is y.
    case BridgeDirection::Left:
      return a.x >= b.x && c2->direction == BridgeDirection::Right && s1.y == s2.y && p1.x - p2.x == p1.y - p2.y &&
             p2.x + s2.x != p1.x;
    case BridgeDirection::Right:
      return a.x <= b.x && c2->direction == BridgeDirection::Left && s1.y == s2.y && p1.x - p2.x == p1.y - p2.y &&
             p1.x + s1.x != p2.x;
  }
  return false;
}

// Tells whether the footprint of a third module lies in the gap between the connectors. It needs
// the cells that BridgeCanConnect filled in.
bool ShipDisplayForIsometric::CheckBarrier(Ptr<BuildConnectorForIsometric> c1, Ptr<BuildConnectorForIsometric> c2,
                                           Vec2i p1, Vec2i p2) const {
  RequireDirection(c1->direction);
  const bool firstBelow = p1.y < p2.y;
  const Ptr<BridgeConnector> v = firstBelow ? c1 : c2;
  const Ptr<BridgeConnector> u = firstBelow ? c2 : c1;
  const Vec2i pv = firstBelow ? p1 : p2;
  const int32_t d = std::abs(p1.x - p2.x);
  // The gap begins just past the lower connector. Along y, with the lower at (5, 2), the upper at
  // (1, 6) and both sized (2, 1), d is 4, the gap starts at (4, 3) and its size is (2, 3).
  const Vec2i position =
      AlongY(c1->direction) ? Vec2i{pv.x - v->size.y, pv.y + v->size.y} : Vec2i{pv.x + v->size.x, pv.y + v->size.x};
  const Vec2i size = AlongY(c1->direction) ? Vec2i{u->size.x, d - u->size.y} : Vec2i{d - u->size.x, u->size.y};
  const std::optional<Uid> m1 = BridgeModuleUid(*c1), m2 = BridgeModuleUid(*c2);
  for (const auto& [uid, weak] : m_EntityMap) {
    // The modules being joined are no obstacle to their own bridge. An end without a uid excludes
    // nothing, as an empty optional equals no uid.
    if (uid == m1 || uid == m2) continue;
    const Ptr<SceneObject> object = weak;
    if (!object) continue;
    // Inactive grids are searched too, so a module whose grid is hidden still blocks.
    const Ptr<ShipMultipleGridForIsometric> grid =
        object->FindInChildren<ShipMultipleGridForIsometric>(Inactive::Include);
    if (!grid) continue;
    const Vec3 at = grid->GetTransform()->Position();
    const Vec2 cell = grid->GridSize();
    // World position divided by cell size, one row up: a grid at (6, 4) with cells of (2, 1)
    // stands at (3, 5).
    const Vec2i gridCell{IsometricLattice::Round(at.x / cell.x), IsometricLattice::Round(at.y / cell.y) + 1};
    if (!BuildAreaLineForIsometric::GetIllegalCell(gridCell, grid->Size(), position, size).empty()) return true;
  }
  return false;
}

// True only when both ends hold the same bridge and it may stay. Otherwise the answer is false and
// the caller may lay a new one; when neither end has a bridge, nothing is destroyed.
bool ShipDisplayForIsometric::ContainsBridge(Ptr<BuildConnectorForIsometric> c1, Ptr<BuildConnectorForIsometric> c2,
                                             bool destroy) {
  const BridgeArray* a1 = m_ConnectingBridgeMap.Find(Weak<BridgeConnector>(c1));
  const BridgeArray* a2 = m_ConnectingBridgeMap.Find(Weak<BridgeConnector>(c2));
  if (!destroy && a1 && a2 && *a1 == *a2) return true;
  if (a1) {
    DropBridge(c1);
  } else if (a2) {
    DropBridge(c2);
  }
  return false;
}

// The connector must be in the map, as the lookup is dereferenced unchecked. The entries of both
// ends go before the pieces are destroyed.
void ShipDisplayForIsometric::DropBridge(Ptr<BuildConnectorForIsometric> connector) {
  const Weak<BridgeConnector> key(connector);
  // A shared copy of the array, which keeps the list of pieces alive once the map entries are
  // gone.
  const BridgeArray array = *m_ConnectingBridgeMap.Find(key);
  m_ConnectingBridgeMap.Remove(key);
  for (const auto& [other, held] : m_ConnectingBridgeMap) {
    if (held == array) {
      // The key is copied because `other` belongs to the entry being removed, and the loop ends at
      // once because the removal changes the map it walks.
      const Weak<BridgeConnector> partner = other;
      m_ConnectingBridgeMap.Remove(partner);
      break;
    }
  }
  for (const Weak<SceneObject>& piece : *array) {
    if (const Ptr<SceneObject> object = piece) DestroyNow(object);
  }
}

// Fills the gap from `start` upwards: a piece of the right set first, then centre pieces, then one
// of the left set to close it. With a container every piece is new and appended to `pieces`;
// without one the pieces given are placed again in order.
void ShipDisplayForIsometric::CalcBridge(Ptr<BuildConnectorForIsometric> c1, Ptr<BuildConnectorForIsometric> top,
                                         Ptr<SceneObject> container, std::vector<Weak<SceneObject>>& pieces, Vec3 start,
                                         int32_t distance) {
  RequireDirection(c1->direction);
  const std::string key = BridgeSeedKey(BridgeModuleUid(*top).value_or(0), c1->connectTid);
  // The saved seed repeats the same choice of variants each time the bridge is laid, so a kept
  // bridge still matches its pieces. Only a bridge without one draws a new seed.
  const int32_t seed =
      Preferences::Has(key) ? Preferences::GetInt(key) : Random::SeededByLocalTicks().Int32(1, 2147483647);
  Random variants(static_cast<uint64_t>(seed));
  const bool alongY = AlongY(c1->direction);
  const int32_t w = alongY ? c1->size.x : c1->size.y;
  // `distance` runs from cell to cell and so includes one connector's depth: distance 8 and depth
  // 1 leave 7 cells to fill.
  int32_t r = distance - (alongY ? top->size.y : top->size.x);
  const Vec2 g = c1->gridSize;
  float x = start.x, y = start.y;
  const float z = start.z;
  // Counted in this laying, so that a kept bridge is laid again from its first piece like a new one.
  size_t placed = 0;
  while (r > 0) {
    const BridgePieceSet* from = placed == 0 ? &m_RightConnectingBridge : &m_LeftConnectingBridge;
    Ref<Template> chosen;
    int32_t f = 0;
    int64_t k = 0;
    if (const auto* fit = FirstFit(from->sizeList, w, r)) {
      const std::vector<Ref<Template>>& kinds = *from->pieceMap.Find(fit->second);
      // Templates of equal size are variants, and the draw picks one of them. It is made even if a
      // centre piece then takes over, which keeps the sequence repeatable.
      k = variants.Int64(0, std::ssize(kinds));
      chosen = kinds[static_cast<size_t>(k)];
      f = fit->second.y;
      r -= f;
    }
    // After the first piece, an end piece that would not close the gap gives way to a centre
    // piece. With 7 cells, right and left pieces of 2 and a centre of 3: the right leaves 5; a
    // left would leave 3, so the centre goes in and leaves 2; the next left leaves 0 and stays.
    if (placed > 0 && r > 0) {
      if (const auto* fit = FirstFit(m_CenterConnectingBridge.sizeList, w, r)) {
        const std::vector<Ref<Template>>& kinds = *m_CenterConnectingBridge.pieceMap.Find(fit->second);
        chosen = kinds[static_cast<size_t>(std::min<int64_t>(k, std::ssize(kinds) - 1))];
        // Gives back the end piece's length and takes off the centre's. As the centre was no
        // longer than what remained, room for that end piece is still left.
        r = r + f - fit->second.y;
        f = fit->second.y;
        from = &m_CenterConnectingBridge;
      }
    }
    // No template of this width fits the remaining length. The pieces laid so far stay, and the
    // loop must end because the gap would not shrink.
    if (!chosen) {
      Log::Error("连接桥中没有配置[{0}X{1}]大小的连接桥！", w, r);
      break;
    }
    Ptr<SceneObject> object;
    if (container) {
      object = chosen->Instantiate(container);
      pieces.emplace_back(object);
    } else if (placed < pieces.size() && pieces[placed]) {
      object = pieces[placed].Get();
    } else {
      Ptr<SceneObject> parent;
      // A remade piece joins the parent of the last piece still alive, so it sits with the rest of
      // its bridge; if none is left, it goes under the display.
      for (size_t i = pieces.size(); i-- > 0 && !parent;) {
        if (const Ptr<SceneObject> last = pieces[i]) parent = last->Parent();
      }
      object = chosen->Instantiate(parent ? parent : Owner());
      if (placed < pieces.size()) {
        pieces[placed] = object;  // it was destroyed: a new one takes its place
      } else {
        pieces.emplace_back(object);
      }
    }
    ++placed;
    const Vec3* found = from->offsetMap.Find(chosen.Get());
    const Vec3 o = found ? *found : Vec3{};
    const Ptr<Transform> transform = object->GetTransform();
    if (alongY) {
      // The offset is where the footprint sits in the template, so taking it off puts the
      // footprint, not the root, at (x, y). With x 4 and offset 0.5 the root stands at 3.5;
      // mirrored, the offset points the other way and the root stands at 4.5.
      transform->SetPosition({x - o.x, y - o.y, z - o.z});
    } else {
      const Vec3 scale = transform->LocalScale();
      // Taking the absolute value first keeps a piece mirrored however often it is laid again; a
      // plain change of sign would turn it back every second pass.
      transform->SetLocalScale({-std::abs(scale.x), scale.y, scale.z});
      transform->SetPosition({x + o.x, y - o.y, z - o.z});
    }
    object->BroadcastTransformChanged();
    // The next piece starts f cells further: with a grid size of (2, 1) and f 3, y grows by 3 and
    // x changes by 6, downwards along y and upwards along x.
    y += g.y * static_cast<float>(f);
    x += (alongY ? -g.x : g.x) * static_cast<float>(f);
  }
  Preferences::SetInt(key, seed);
}

void ShipDisplayForIsometric::LoadBridge(const std::vector<std::string>& names, BridgePieceSet& set,
                                         const std::shared_ptr<OrderedMap<std::string, bool>>& arrived) {
  // All names are entered as pending before the first load starts, so that an early arrival cannot
  // find the list complete. Empty names are left out of both loops.
  for (const std::string& name : names) {
    if (!name.empty()) arrived->Set(name, false);
  }
  for (const std::string& name : names) {
    if (name.empty()) continue;
    AssetManager::LoadAssetAsync<Template>(
        name, AssetManager::Loaded<Template>(this, [this, name, &set, arrived](Ref<Template> loaded) {
          OnBridgePieceArrived(name, set, arrived, std::move(loaded));
        }));
  }
}

void ShipDisplayForIsometric::OnBridgePieceArrived(const std::string& name, BridgePieceSet& set,
                                                   const std::shared_ptr<OrderedMap<std::string, bool>>& arrived,
                                                   Ref<Template> loaded) {
  // Marked even when the load brought nothing; one failed template must not hold back all bridges.
  arrived->Set(name, true);
  if (loaded) {
    const Ptr<SceneObject> root = loaded->Root();
    const Ptr<Component> footprint =
        As<Component>(root->FindInChildren<IBuildMultipleGridBaseForIsometric>(Inactive::Include));
    if (!footprint) {
      Log::Error("No footprint cells are configured in the bridge template [{0}]", name);
    } else {
      // With the root at the origin, the footprint's world position read below is its offset from
      // the root, which CalcBridge needs.
      root->GetTransform()->SetPosition({});
      root->BroadcastTransformChanged();
      const Vec2i size = dynamic_cast<IBuildMultipleGridBaseForIsometric&>(*footprint).Size();
      set.sizeList.emplace_back(loaded, size);
      // Grouped by size for the draw among variants, while sizeList serves the search by length.
      set.pieceMap[size].push_back(loaded);
      set.offsetMap.Set(loaded.Get(), footprint->GetTransform()->Position());
      footprint->Owner()->SetActive(false);  // bridge pieces show no grid
    }
  }
  if (!std::ranges::all_of(*arrived, [](const auto& each) { return each.second; })) return;
  // Sorted once every piece is in, whichever came last, so that the first fit is the longest.
  for (BridgePieceSet* each : {&m_LeftConnectingBridge, &m_CenterConnectingBridge, &m_RightConnectingBridge}) {
    std::ranges::stable_sort(each->sizeList, std::ranges::greater{}, [](const auto& pair) { return pair.second.y; });
  }
  // From here on RebuildBridge may start a pass; its earlier calls have only been retrying.
  m_ConnectingBridgeLoadOver = true;
}

DESCRIBE(ShipConnectionInfo, "Project.Scene").Field(FIELD(tid)).Field(FIELD(renderer)).Field(FIELD(collider));

}  // namespace project
