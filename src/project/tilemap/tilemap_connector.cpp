/*
 * Joins two terrain layers through a trigger zone and builds walls along the zone's open sides.
 * While a collider is inside, its object is on the sprite layer; its former layer is remembered
 * and given back on exit or when the connector is disabled. Separately, the Border routine waits
 * for the polygon layers, collects the solid terrain outlines into a map shared by the connectors,
 * and has WallsOf work out the wall bands for the ladder area. Each band becomes a child object
 * with a polygon collider.
 */
#include "project/tilemap/tilemap_connector.h"

#include "display/physics/composite_collider.h"
#include "display/physics/physics.h"
#include "engine/frame/frame.h"
#include "engine/frame/routine.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "orvanta/utility/base_utility.h"
#include "project/tilemap/tilemap_collider_combine.h"
#include "project/utility/polygon_utility.h"

namespace project {
namespace {

constexpr float kWallWidth = 0.05f;

using Hits = OrderedMap<int32_t, std::vector<int>>;

bool Holds(const std::vector<int>& list, int index) { return std::ranges::find(list, index) != list.end(); }

bool InAnyList(const Hits& hits, int index) {
  return std::ranges::any_of(hits, [&](const auto& entry) { return Holds(entry.second, index); });
}

}  // namespace

void TilemapConnector2D::OnCreated() {
  if (const Ptr<Collider> own = Owner()->FindComponent<Collider>()) own->SetTrigger(true);
}

void TilemapConnector2D::OnFirstFrame() {
  if (ladderScope) StartRoutine(Border(this));
}

// The zone

void TilemapConnector2D::OnTriggerEntered(const Contact& contact) {
  const Ptr<Collider> collider = contact.other;
  if (!collider) return;
  // The layer is recorded before it is overwritten, as exit and disabling restore it from this
  // map.
  m_ColliderLayerMap.Set(collider, collider->Owner()->Layer());
  collider->Owner()->SetLayer(spriteLayer);
  const Ptr<Component> player = PlayerOf ? PlayerOf(collider) : nullptr;
  if (!player) return;
  ResetCombine(player);
  // A player may enter with several colliders but is listed once.
  if (std::ranges::none_of(m_PlayerList, [&](const Weak<Component>& each) { return each.Is(player.Get()); }))
    m_PlayerList.emplace_back(player);
}

void TilemapConnector2D::OnTriggerExited(const Contact& contact) {
  const Ptr<Collider> collider = contact.other;
  if (!collider) return;
  if (const int32_t* layer = m_ColliderLayerMap.Find(collider)) {
    collider->Owner()->SetLayer(*layer);
    m_ColliderLayerMap.Remove(collider);
  }
  const Ptr<Component> player = PlayerOf ? PlayerOf(collider) : nullptr;
  if (!player) return;
  std::erase_if(m_PlayerList, [&](const Weak<Component>& each) { return each.Is(player.Get()); });
  ResetCombine(player);
}

void TilemapConnector2D::ResetPlayers() const {
  for (const Weak<Component>& each : m_PlayerList) {
    if (const Ptr<Component> player = each) ResetCombine(player);
  }
}

void TilemapConnector2D::OnLateUpdate() { ResetPlayers(); }

void TilemapConnector2D::OnDisabled() {
  // Colliders still inside get their layers back here, before the map that holds them is cleared;
  // the players are likewise reset before their list is emptied.
  for (const auto& [collider, layer] : m_ColliderLayerMap) {
    if (const Ptr<Collider> each = collider) each->Owner()->SetLayer(layer);
  }
  ResetPlayers();
  m_ColliderLayerMap.Clear();
  m_PlayerList.clear();
}

// The walls

bool TilemapConnector2D::LayersReady() {
  const auto& layers = TilemapColliderCombine2D::InstanceList();
  for (auto each = layers.rbegin(); each != layers.rend(); ++each) {
    const Ptr<TilemapColliderCombineForPolygonCollider2D> layer =
        As<TilemapColliderCombineForPolygonCollider2D>(each->Get());
    // A polygon layer without outlines has not been initialised yet. An inactive or disabled one
    // is passed over, and an empty list counts as ready.
    if (layer && layer->Owner()->IsActive() && layer->Enabled() && !layer->TriggerPolygons()) return false;
  }
  return true;
}

void TilemapConnector2D::CollectOutlines(int32_t blockLayer) {
  for (const Ptr<PolygonCollider>& collider : Scene::FindAll<PolygonCollider>()) {
    const int32_t layer = collider->Owner()->Layer();
    // The range check comes first because shifting a 32-bit value by a negative count or by 32 or
    // more is undefined.
    if (layer < 0 || layer > 31 || !(static_cast<uint32_t>(blockLayer) >> layer & 1u)) continue;
    // For a polygon that feeds a composite, the composite's trigger flag decides. Ground that a
    // polygon layer has turned into a trigger in favour of a bound merge is thus left out.
    Ptr<Collider> acting = collider;
    if (collider->UsedByComposite()) {
      if (const Ptr<CompositeCollider> composite = collider->Owner()->FindInParents<CompositeCollider>())
        acting = composite;
    }
    if (acting->IsTrigger()) continue;
    std::vector<Polygon>& list = s_PolygonsMap[layer];
    for (Polygon& polygon : PolygonUtility::BuildPolygon(collider)) {
      if (polygon.size() >= 3) list.push_back(std::move(polygon));
    }
  }
}

Routine TilemapConnector2D::Border(Weak<TilemapConnector2D> self) {
  for (;;) {
    // The outlines are shared: if the layers are ready at once, the first connector in a frame
    // collects them and others in that frame reuse them.
    if (s_ColliderFrame != Frame::Count()) {
      s_PolygonsMap.Clear();
      s_ColliderFrame = Frame::Count();
      while (!LayersReady()) co_await Wait::NextFrame();
      // The connector may have been destroyed during the wait, so the weak reference is checked
      // before use.
      if (!self) co_return;
      CollectOutlines(self->blockLayer);
    }
    if (!s_PolygonsMap.Empty()) break;
    co_await Wait::NextFrame();
    if (!self) co_return;
  }
  const Ptr<PolygonCollider> scope = self->ladderScope;
  if (!scope) co_return;
  for (const Polygon& area : PolygonUtility::BuildPolygon(scope)) {
    const std::optional<std::vector<Polygon>> walls = WallsOf(area, s_PolygonsMap);
    if (!walls) {
      Log::Error("地形连接器[{0}]没有连接的地形！", BaseUtility::GetPath(self->Owner()));
      co_return;
    }
    for (const Polygon& band : *walls) {
      const Ptr<SceneObject> wall = SceneObject::Create("Wall", self->Owner());
      // The band's points are not relative to the connector, so the wall is put at the origin.
      wall->GetTransform()->SetPosition({});
      wall->SetLayer(self->wallLayer);
      wall->AddComponent<PolygonCollider>()->SetPaths({band});
    }
    Physics::SyncTransforms();
  }
}

// Finds which corners of the area lie in which layer's outlines, then walks from each layer's
// corners to the next held corner to get the open sides. Fewer than two layers with two corners
// each give no answer.
std::optional<std::vector<TilemapConnector2D::Polygon>> TilemapConnector2D::WallsOf(
    const Polygon& area, const OrderedMap<int32_t, std::vector<Polygon>>& outlines) {
  const int n = static_cast<int>(area.size());
  Hits hits;
  for (const auto& [layer, polygons] : outlines) {
    for (const Polygon& polygon : polygons) {
      for (int i = 0; i < n; ++i) {
        if (!PolygonUtility::IsInInner(polygon, area[i], 0)) continue;
        std::vector<int>& list = hits[layer];
        if (!Holds(list, i)) list.push_back(i);
      }
      std::vector<int>* list = hits.Find(layer);
      if (!list) continue;
      if (list->size() < 2) {
        // A lone corner is dropped so that it does not add to the hits of the layer's next
        // polygon. The first polygon that holds two or more ends the search for that layer.
        hits.Remove(layer);
        continue;
      }
      // A point in the outlines of two layers belongs to the one that holds fewer points.
      for (auto& [other, otherList] : hits) {
        if (other == layer || otherList.size() == list->size()) continue;
        std::vector<int>& longer = otherList.size() > list->size() ? otherList : *list;
        const std::vector<int>& shorter = otherList.size() > list->size() ? *list : otherList;
        // If one layer holds {0, 1, 2} and another {2, 3}, corner 2 leaves the longer list. Going
        // backwards keeps the positions still to be visited valid after an erase.
        for (size_t k = longer.size(); k-- > 0;) {
          if (Holds(shorter, longer[k])) longer.erase(longer.begin() + static_cast<ptrdiff_t>(k));
        }
      }
      break;
    }
  }
  const auto joined = std::ranges::count_if(hits, [](const auto& entry) { return entry.second.size() > 1; });
  if (joined < 2) return std::nullopt;

  std::vector<Polygon> walls;
  for (const auto& [layer, list] : hits) {
    if (list.size() < 2) continue;
    const int a = list[0], b = list[1];
    // The walk goes down through the indexes, away from the layer's other corner. With four
    // corners and hits {0, 1} and {2, 3}, the sides are 0 to 3 and 2 to 1. The pair 0 and n - 1 is
    // adjacent across the wrap, so it starts at n - 1.
    const int start = (std::min(a, b) == 0 && std::max(a, b) == n - 1) ? n - 1 : std::min(a, b);
    Polygon side{area[start]};
    for (int k = start - 1; k >= start - n + 1; --k) {
      const int index = (k + n) % n;
      side.push_back(area[index]);
      if (InAnyList(hits, index)) break;
    }
    const Vec2 span = area[b] - area[a];
    const float length = std::sqrt(span.x * span.x + span.y * span.y);
    const Vec2 dir = length > 0.00001f ? span / length : Vec2{};
    // The side's middle is nudged along the layer's edge to learn whether that direction leads
    // into the area; the band then grows the other way. For a side at x = 0 with the area to its
    // right, the far edge is at x = -0.05.
    const Vec2 mid = (side.size() > 1 ? (side[0] + side[1]) / 2 : side[0]) + dir * 0.001f;
    const Vec2 offset = dir * kWallWidth;
    const bool inward = PolygonUtility::IsInInner(area, mid, 0);
    Polygon band = side;
    // The offset points are added in reverse, so the band runs along the side and back as one
    // closed outline.
    for (auto each = side.rbegin(); each != side.rend(); ++each)
      band.push_back(inward ? *each - offset : *each + offset);
    walls.push_back(std::move(band));
  }
  return walls;
}

DESCRIBE(TilemapConnector2D, "Project.Tilemap")
    .Field(FIELD(spriteLayer))
    .Field(FIELD(ladderScope))
    .Field(FIELD(wallLayer))
    .Field(FIELD(blockLayer));

}  // namespace project
