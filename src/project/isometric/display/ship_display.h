// What the buildings, decorations and connectors on a ship need of the display that shows the ship.
#pragma once

#include "display/render/components/renderer.h"
#include "engine/scene/component.h"
#include "orvanta/data_structure/dictionary.h"
#include "orvanta/data_structure/scalar.h"
#include "project/common.h"
#include "project/isometric/display/entity_display.h"

namespace display {
class Collider;
class SpriteRenderer;
}  // namespace display
namespace engine {
class Template;
}  // namespace engine

namespace tarnwick {
class Entity;
}  // namespace tarnwick

namespace project {

class BuildConnectorForIsometric;
class PolygonColliderCombine2D;
class SpriteBase;

/// Names the detail display template of a ship object: the object that carries the ship's sprites, made only while the
/// ship object is in view.
class ShipDisplayInfo : public Component {
  REFLECTED(ShipDisplayInfo);

 public:
  /// Empty: the ship object has no detail display.
  std::string template_;
};

/// One connection marker on a ship template: the sprite and touch area that stand for one of its connectors.
class ShipConnectionInfo : public Component {
  REFLECTED(ShipConnectionInfo);

 public:
  /// The connectTid of the connector it stands for.
  int64_t tid = 0;
  Weak<SpriteRenderer> renderer;
  Weak<Collider> collider;
};

/// Shows the player's ship, one scene object per ship entity in use: the main ship at the display's origin, each module
/// on the main ship's connector it is docked to. Earlier main ships are parked far away for reuse. A second kind, with
/// onlyBase, shows another player's ship. Main thread.
class ShipDisplayForIsometric : public isometric::EntityDisplayOf<ShipDisplayForIsometric> {
  REFLECTED(ShipDisplayForIsometric);

 public:
  using StateMap = Dictionary<int64_t, Boolean>;

  /// Whether each ship entity is on board (true) or picked up, shared by the ordinary displays; made true on first
  /// sight.
  static const Ref<StateMap>& PickUpStateMap();
  /// The simple-load switch of the last ordinary display created; none before one was. While it is true, the
  /// building and decoration displays hold back the loads they defer until their objects come into view.
  static Ptr<Boolean> EditState() { return s_EditState; }
  static void SetEditState(Ptr<Boolean> state) { s_EditState = state; }

  /// True with the ship position of the object that shows that ship entity; false with the zero vector when there is
  /// none.
  bool GetPosition(Uid uid, Vec3& position) const;
  /// The world position of the middle cell of a ship object's footprint; its own position when it has none.
  static Vec3 GetShipPosition(Ptr<SceneObject> ship);

  /// Off: false. On: until the main ship is known, populated and shown, then while any ship object loads.
  bool IsLoading() const override;
  bool ShowsShip() const override { return true; }

  const OrderedMap<Uid, Weak<SceneObject>>& EntityMap() const { return m_EntityMap; }
  Uid MainShipEntityUid() const { return m_MainShipEntityUid; }
  void SetMainShipEntityUid(Uid uid) { m_MainShipEntityUid = uid; }
  Tid MainShipTid() const { return m_MainShipTid; }
  /// Switches the main ship's object to that ship tid's.
  void SetMainShipTid(Tid tid) { OnShipMainChange(tid); }

  /// The main ship was found or switched.
  Event<> OnShipMainChangeEvent;
  /// The bridges between the modules were rebuilt.
  Event<> OnBridgeChangeEvent;
  /// A detail display object is in place.
  Event<Ptr<SceneObject>> OnShipDisplayLoaded;

  /// Gives the ship object its detail display object now, or once it is in view.
  void LoadDisplay(Uid uid, Ptr<SceneObject> ship);
  /// Whether the bounding box of the ship object's footprint diamond is in view; a ship object without an active
  /// footprint is tested at its position.
  static bool ShipInView(Ptr<SceneObject> ship);
  /// Handler of the simple-load variable: true shows the ship in its simple form for editing, false undoes it.
  void OnSimpleLoadChanged(Ptr<Object> observable, const bool& old, const bool& now);
  /// The ship entities whose detail display waits until their ship object is in view.
  const OrderedSet<Uid>& InviewCheckSet() const { return m_InviewCheckSet; }
  /// The detail display objects made or moved, by template.
  const OrderedMap<std::string, std::vector<isometric::TemplateObjects::Made>>& TemplateMap() const {
    return m_TemplateMap;
  }

  /// Asks for the bridges between facing module connectors to be laid again: at once when nothing loads or checks,
  /// else folded into one retry a frame. A request during a pass starts the pass over.
  void RebuildBridge();
  /// Whether a bridge stands at that connector.
  bool ExistBridge(Ptr<BuildConnectorForIsometric> connector) const;
  /// Whether the two connectors face each other on one diagonal across a gap; gives their cells.
  static bool BridgeCanConnect(Ptr<BuildConnectorForIsometric> c1, Ptr<BuildConnectorForIsometric> c2, Vec2i& p1,
                               Vec2i& p2);
  /// Whether another ship object's footprint stands on the cells that a bridge between the two would cover.
  bool CheckBarrier(Ptr<BuildConnectorForIsometric> c1, Ptr<BuildConnectorForIsometric> c2, Vec2i p1, Vec2i p2) const;
  /// True when the very same bridge stands between the two and `destroy` is false; otherwise drops the bridge of
  /// either and answers false.
  bool ContainsBridge(Ptr<BuildConnectorForIsometric> c1, Ptr<BuildConnectorForIsometric> c2, bool destroy);
  /// Lays one bridge from `start` along the diagonal, `distance` cells long: into new pieces under `container`, or,
  /// without one, by moving the pieces already listed.
  void CalcBridge(Ptr<BuildConnectorForIsometric> c1, Ptr<BuildConnectorForIsometric> top, Ptr<SceneObject> container,
                  std::vector<Weak<SceneObject>>& pieces, Vec3 start, int32_t distance);
  /// Every bridge piece template has arrived (or failed).
  bool ConnectingBridgeLoadOver() const { return m_ConnectingBridgeLoadOver; }
  /// The piece objects of the bridge at that connector; none without one.
  std::vector<Weak<SceneObject>> BridgePieces(Ptr<BuildConnectorForIsometric> connector) const;
  /// The preference key that keeps a bridge's variant seed.
  static std::string BridgeSeedKey(Uid topModule, int64_t connectTid);

  /// The connectors whose connection check is pending or running; no bridges are rebuilt while there are any.
  OrderedSet<Weak<Component>>& RebuildSet() { return m_RebuildSet; }
  /// A ship entity's uid and its ship position, each time its object is shown or moves.
  Event<Uid, Vec3> OnPositionChangeEvent;

  /// The entity tid of ship entities, main ship and modules alike.
  int64_t entityTid = 0;
  /// The boolean global variable that switches the simple-load mode.
  int64_t simpleLoadVariableId = 0;
  /// The Int64 dynamic property of a ship entity that holds its ship tid.
  int64_t shipDynamicPropertyId = 0;
  /// The Boolean dynamic property of a ship entity that is true while it is in use on the ship.
  int64_t stateDynamicPropertyId = 0;
  /// Shows another player's ship rather than the own one.
  bool onlyBase = false;
  /// The bridge pieces between module connectors.
  std::vector<std::string> leftConnectingBridges, centerConnectingBridges, rightConnectingBridges;

 protected:
  void OnCreated() override;
  void OnFirstFrame() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnUpdate() override;
  void Start() override;
  void TearDown() override;

  OrderedMap<Uid, Weak<SceneObject>> m_EntityMap;

 private:
  struct Watch {
    Subscription properties, state, visibility, pickUp, shipTid;
  };
  /// The piece templates of one part of a bridge (right end, centre or left end).
  struct BridgePieceSet {
    /// Size (width across, length along) to its variants, in arrival order.
    OrderedMap<Vec2i, std::vector<Ref<Template>>> pieceMap;
    /// Every template with its size; longest first once all have arrived.
    std::vector<std::pair<Ref<Template>, Vec2i>> sizeList;
    /// Where each template's footprint stands while the template stands at the origin.
    OrderedMap<const Template*, Vec3> offsetMap;
  };
  using BridgeArray = std::shared_ptr<std::vector<Weak<SceneObject>>>;

  void Populate() override;
  bool HasPreplacedShips() const;
  Tid ShipTidOf(const tarnwick::Entity& entity) const;
  Ref<Boolean> StateOf(const tarnwick::Entity& entity) const;
  Ref<Boolean> PickUpOf(Uid uid) const;
  bool EntityVisible(Uid uid) const;
  bool AddEntity(Ptr<tarnwick::Entity> entity);
  void Unwatch(Uid uid);
  void OnItemDeleted(Uid uid);
  void OnDynamicPropertyChange(Uid uid, const Reference& first, const Reference& second);
  void OnVisibleChange(Uid uid);
  void AddSceneObject(Ptr<tarnwick::Entity> entity);
  void LoadedDo(Uid uid, const std::string& templateName);
  void LoadSuccess(Uid uid, Ptr<SceneObject> object);
  void ShowShip(Uid uid, Weak<SceneObject> object);
  void RemoveSceneObject(Uid uid, bool rebuild);
  void OnShipMainChange(Tid tid);
  void OnShipPositionChanged(Ptr<SceneObject> object, Vec3 position);
  void CloseUpdateCheckConnector(Ptr<SceneObject> object);
  void ReInitialize();
  Routine DoRebuildBridge();
  /// On the shared host, so that a display put aside with its scene still tells a shown object its uid.
  static Routine ShipDisplayAddSceneObject(Weak<Component> storage, Uid uid);
  void LoadBridge(const std::vector<std::string>& names, BridgePieceSet& set,
                  const std::shared_ptr<OrderedMap<std::string, bool>>& arrived);
  void OnBridgePieceArrived(const std::string& name, BridgePieceSet& set,
                            const std::shared_ptr<OrderedMap<std::string, bool>>& arrived, Ref<Template> loaded);
  void DropBridge(Ptr<BuildConnectorForIsometric> connector);
  void OnPickUpStateChange(Uid uid, bool now);
  void OnSpriteAdd(Ptr<SpriteBase> sprite);
  /// Places a detail display object under the ship object: a fresh copy of the template when `moved` is none.
  void LoadedDo(Uid uid, Weak<SceneObject> ship, const std::string& templateName, Weak<SceneObject> moved);
  /// Forgets the request of the entity's detail when it was for this ship object, or for one that is gone.
  void DisplayLoadingDone(Uid uid, const Weak<SceneObject>& ship);
  void CheckDisplayInView();
  void SpreadSortingOrders(const OrderedMap<int32_t, std::vector<Ptr<Renderer>>>& groups);

  static inline Ref<Boolean> s_EditState;

  OrderedSet<Weak<Component>> m_RebuildSet;
  Uid m_MainShipEntityUid = 0;
  Tid m_MainShipTid = 0;
  Weak<PolygonColliderCombine2D> m_ColliderCombine2D;
  OrderedSet<Uid> m_LoadingSet;
  OrderedMap<Weak<SceneObject>, Uid> m_EntityUidMap;
  OrderedMap<Uid, Watch> m_CallbackMap;
  /// Each bound object's receiver of moves, by the object: an object taken over by another keeps its own.
  OrderedMap<Weak<SceneObject>, Subscription> m_PositionSubscriptions;
  OrderedMap<Tid, Weak<SceneObject>> m_MainShipCacheMap;
  OrderedMap<Uid, Vec3> m_PositionMap;
  std::vector<Subscription> m_Subscriptions;
  OrderedMap<std::string, std::vector<isometric::TemplateObjects::Made>> m_TemplateMap;
  OrderedSet<Uid> m_InviewCheckSet;
  /// Ship entities whose display template is requested and not yet placed, with the ship object it is for, so that a
  /// second show of that object asks for no copy; a new object of the entity asks for its own.
  OrderedMap<Uid, Weak<SceneObject>> m_DisplayLoadingMap;
  Subscription m_SimpleLoadSubscription;
  Subscription m_SpriteAddSubscription;
  /// Whether each NPC of a parked main ship was shown, by sprite id, for when it registers again.
  OrderedMap<int64_t, bool> m_NpcStateMap;

  BridgePieceSet m_LeftConnectingBridge, m_CenterConnectingBridge, m_RightConnectingBridge;
  /// Both connectors of a bridge hold the same array.
  OrderedMap<Weak<BuildConnectorForIsometric>, BridgeArray> m_ConnectingBridgeMap;
  /// The segments of the bridges laid or kept in the pass under way.
  std::vector<std::pair<Vec2, Vec2>> m_ConnectingBridgePositionList;
  bool m_ConnectingBridgeLoadOver = false;
  bool m_RebuildBridgeState = false;
  RoutineHandle m_RebuildBridgeRoutine;
};

}  // namespace project
