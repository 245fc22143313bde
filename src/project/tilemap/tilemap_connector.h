// Where two stacked ground layers meet: a zone that lifts what enters it onto a layer of its own, and thin walls along
// the sides of the connecting area that lie between different block layers.
#pragma once

#include "display/physics/colliders.h"
#include "display/physics/contact.h"
#include "engine/scene/component.h"
#include "project/common.h"

namespace project {

class TilemapConnector2D : public Component, public ContactListener {
  REFLECTED(TilemapConnector2D);

 public:
  using Polygon = std::vector<Vec2>;

  int32_t spriteLayer = 0;
  Weak<PolygonCollider> ladderScope;
  int32_t wallLayer = 0;
  /// One bit an object layer.
  int32_t blockLayer = 0;

  /// The solid outlines of the block layers, by object layer, in world space; rebuilt at most once a frame.
  static const OrderedMap<int32_t, std::vector<Polygon>>& PolygonsMap() { return s_PolygonsMap; }
  static int64_t ColliderFrame() { return s_ColliderFrame; }

  /// The bands (closed, 0.05 wide) along the sides of `area` between points that lie in different layers' outlines;
  /// none when fewer than two layers hold two of its points.
  static std::optional<std::vector<Polygon>> WallsOf(const Polygon& area,
                                                     const OrderedMap<int32_t, std::vector<Polygon>>& outlines);

  /// The player sprite that a collider belongs to; none for any other collider, and none before the player sprites
  /// fill it in at load.
  static inline Ptr<Component> (*PlayerOf)(Ptr<const Collider> collider) = nullptr;
  /// Has a player sprite find its ground combination again, now; set with PlayerOf.
  static inline void (*ResetCombine)(Ptr<Component> player) = nullptr;

 protected:
  void OnCreated() override;
  void OnFirstFrame() override;
  void OnLateUpdate() override;
  void OnDisabled() override;
  void OnTriggerEntered(const Contact& contact) override;
  void OnTriggerExited(const Contact& contact) override;

 private:
  static Routine Border(Weak<TilemapConnector2D> self);
  /// Whether the outlines were rebuilt or are usable; false while a stacked layer has no polygons yet.
  static bool LayersReady();
  static void CollectOutlines(int32_t blockLayer);
  void ResetPlayers() const;

  static inline int64_t s_ColliderFrame = -1;
  static inline OrderedMap<int32_t, std::vector<Polygon>> s_PolygonsMap;

  /// The player sprites inside the zone.
  std::vector<Weak<Component>> m_PlayerList;
  OrderedMap<Weak<Collider>, int32_t> m_ColliderLayerMap;
};

}  // namespace project
