/*
 * Tests two figures derived from the ship parts that a display shows: the camera size that fits
 * all of them, and a marker's offset from the main ship's connection point. ShownShipForCamera
 * fills the display's map by hand, so each case chooses which parts count. The cases aboard write
 * entities into the saved state, boot and settle the ship scene, hang a display under the player's
 * scene, add parts with connectors, and step before reading the bound providers. The offset is
 * found by following joints from part to part until the main ship is met.
 */
#include "binding/provider/storage/storage.h"
#include "display/render/components/line_renderer.h"
#include "display/render/screen.h"
#include "engine/scene/scene.h"
#include "project/bound/world/world_fixture.h"
#include "project/common.h"
#include "project/isometric/display/build_connector_for_isometric.h"
#include "project/isometric/display/ship_display.h"
#include "rules/table/ships.schema.h"
#include "support/project/scene_world.h"
#include "support/tarnwick/tables.h"

namespace project {

/// Shows given objects for given uids, as the display does once it has placed them.
class ShownShipForCamera : public ShipDisplayForIsometric {
  REFLECTED(ShownShipForCamera);

 public:
  // Writes straight to the inherited map, so a uid counts as shown without the display placing
  // anything.
  void Show(Uid uid, Ptr<SceneObject> ship) { m_EntityMap.Add(uid, ship); }
};

DESCRIBE(ShownShipForCamera, "Tests.World");

namespace {

class ShipGeometry : public WorldTest {
 protected:
  void SetUp() override {
    StartSingletons("");
    LogIn();
    Step();
  }
  /// A ship part drawn as a thin line between two points.
  static Ptr<SceneObject> Part(Vec3 from, Vec3 to) {
    const Ptr<SceneObject> part = SceneObject::Create("Part");
    // The line hangs on a child, so its extent is found only by looking below the object that the
    // display holds.
    SceneObject::Create("Line", part)->AddComponent<LineRenderer>()->SetPoints({from, to});
    return part;
  }
};

TEST_F(ShipGeometry, TheCameraSizeShowsTheWholeShipAndStaysWithoutOne) {
  const Ptr<ShownShipForCamera> display = SceneObject::Create("Display")->AddComponent<ShownShipForCamera>();
  display->Show(1, Part({0, 0, 0}, {20, 0, 0}));
  display->Show(2, Part({0, -5, 0}, {0, 5, 0}));
  const auto size = AddBound("DPShipMaxCameraOrthographicSizeForIsometric");
  Step();
  const Vec2 screen = Screen::Size();
  // An orthographic size is half the visible height. The two parts span x 0 to 20 and y -5 to 5,
  // so half the width is 10 and half the height is 5. The width is divided by the aspect ratio,
  // which gives 5 on a 2:1 screen, and the larger result fits both.
  const double byWidth = 10.0 / (screen.x / screen.y), byHeight = 5.0;
  EXPECT_NEAR(Shown<Double>(size), std::max(byWidth, byHeight), 0.1);
  // This part spans y -20 to 20, so the half height grows from 5 to 20 while the half width stays
  // 10.
  display->Show(3, Part({0, -20, 0}, {0, 20, 0}));
  Step();
  EXPECT_NEAR(Shown<Double>(size), std::max(byWidth, 20.0), 0.1) << "a new part is found";
  // Kept before the display is destroyed, since the provider must go on giving exactly this value
  // instead of falling to zero.
  const double last = Shown<Double>(size);
  DestroyNow(display->Owner());
  Step();
  EXPECT_EQ(Shown<Double>(size), last) << "with no display, the last size";
}

TEST_F(ShipGeometry, AModuleWithoutAPlayerOrDisplayHasNoPosition) {
  const auto position = AddBound("DPShipConnectPosition");
  // The provider has no value at all here, before and after a step. That differs from the zero
  // vector that a module in a cycle of joints gets further down.
  EXPECT_FALSE(position->Value());
  Step();
  EXPECT_FALSE(position->Value());
}

/// Aboard, with a main ship and a module that the player's ship display shows.
class ShipGeometryAboard : public SceneWorldTest {
 protected:
  static constexpr Uid kMain = 100, kModule = 101;
  static constexpr Tid kMainShip = 600, kModuleShip = 601, kStern = 11, kBow = 21;

  void SetUp() override {
    SceneWorldTest::SetUp();
    // Doubled braces come out of Format as single ones. Only the main ship's row carries the MAIN
    // type, which marks where the walk over the joints ends.
    InstallTable<ShipInfoTable>(Format(R"({{"{0}": {{"tid": {0}, "type": [{2}]}}, "{1}": {{"tid": {1}}}}})", kMainShip,
                                       kModuleShip, static_cast<int64_t>(ShipTypeCode::MAIN)));
    // Ties each connection point to the tid of the ship it belongs to; stern and bow need these
    // rows to pair by themselves.
    InstallTable<ShipConnectorInfoTable>(
        Format(R"({{"{0}": {{"tid": {0}, "ship": {1}}}, "{2}": {{"tid": {2}, "ship": {3}}}}})", kStern, kMainShip, kBow,
               kModuleShip));
    for (const auto& [uid, ship] : {std::pair{kMain, kMainShip}, std::pair{kModule, kModuleShip}}) {
      // Written before Boot, which each case calls for itself, so a case can still add entities of
      // its own.
      pb::entity& entity = (*saved.logic.mutable_entity_map())[uid];
      entity.set_uid(uid), entity.set_tid(ship), entity.set_index(uid);
      (*entity.mutable_dynamic_property())[logic::DynamicPropertyCode::F_SHIP_TID] = Encoded(Int64::New(ship));
    }
  }
  /// A connector of that ship part, at the lattice vertex (x, y), facing that way.
  template <class T>
  static Ptr<T> Connector(Ptr<SceneObject> part, Uid uid, Tid tid, BuildConnectorForIsometric::Direction direction,
                          Vec2i vertex) {
    const Ptr<SceneObject> object = SceneObject::Create("Connector", part);
    // One lattice step is 1 across and 0.5 up, as in gridSize below: vertex (3, 2) lands at local
    // (3, 1, 0).
    object->GetTransform()->SetLocalPosition({static_cast<float>(vertex.x), 0.5f * static_cast<float>(vertex.y), 0});
    return object->AddComponent<T>([&](T& connector) {
      connector.connectTid = tid;
      connector.gridSize = {1, 0.5f};
      connector.size = {1, 2};
      connector.direction = direction;
      connector.entityUidDataProvider = binding::Given(Int64::New(static_cast<int64_t>(uid)));
      // Filled in for the module kind alone. Both dictionaries are keyed by the part's own
      // connector tid: one gives the tid joined to it, the other the uid of the ship which that
      // one is on. Each part gets its own pair, so joints are not shared between parts.
      if constexpr (std::is_same_v<T, BuildConnectorAndInfoForIsometric>) {
        connector.connectors = Cast<binding::DPStorageForDictionary>(Storage("Dictionary"));
        connector.connectorsForEntityUid = Cast<binding::DPStorageForDictionary>(Storage("Dictionary"));
      }
    });
  }
  // A dictionary storage has to be told its concrete type by name; the other kinds are bound
  // without fields.
  static Ptr<binding::DataProvider> Storage(std::string_view kind) {
    return binding::AddBound(
        Format("DPStorageFor{0}", kind),
        kind == "Dictionary"
            ? binding::FieldValues{{"typeName", "orvanta|" + TypeOf<Dictionary<int64_t, Int64>>().FullName()}}
            : binding::FieldValues{});
  }
};

// The joint is found from where the connectors stand. Both parts are at (4, 3, 0), so the stern's
// vertex less the bow's is (1, 1): one step of the bow's width of 1, for a Left met by a Right,
// with both heights equal to 2.
TEST_F(ShipGeometryAboard, AJoinedModuleStandsFromTheMainShipsPointAndFollowsAMove) {
  using Direction = BuildConnectorForIsometric::Direction;
  Boot();
  Settle(SceneCode::SHIP);
  const Ptr<Component> hero = PlayerOf("ship.scene");
  ASSERT_TRUE(hero);
  const Ptr<SceneObject> display =
      SceneObject::Create("Ship display", hero->GetScene()->Roots()[0])->AddComponent<ShownShipForCamera>()->Owner();
  const Ptr<SceneObject> main = SceneObject::Create("Main", display);
  main->GetTransform()->SetLocalPosition({4, 3, 0});
  const Ptr<BuildConnectorForIsometric> stern =
      Connector<BuildConnectorForIsometric>(main, kMain, kStern, Direction::Left, {1, 1});
  const Ptr<SceneObject> module = SceneObject::Create("Module", display);
  module->GetTransform()->SetLocalPosition({4, 3, 0});
  Connector<BuildConnectorAndInfoForIsometric>(module, kModule, kBow, Direction::Right, {0, 0});
  Step(3);
  const Ptr<SceneObject> marker = SceneObject::Create("Marker", module);
  marker->GetTransform()->SetLocalPosition({2, 1, 0});
  const auto point = Storage("Int64");
  const auto position = binding::AddBound("DPShipConnectPosition", {{"storage", point}}, marker);
  Step();
  ASSERT_TRUE(position->Value());
  EXPECT_EQ(binding::Shown<Int64>(point), kStern);
  // Within the display the stern is at (5, 3.5, 0) and the marker at (6, 4, 0), so the offset is
  // (1, 0.5, 0). A shift of the scene's root cancels out.
  const Vec3 from = stern->GetTransform()->Position();
  EXPECT_EQ(binding::Shown<Vector3>(position), marker->GetTransform()->Position() - from);

  // The marker moves within its module, which stays joined.
  marker->GetTransform()->SetLocalPosition({-3, 5, 0});
  // The marker is now at (1, 8, 0) within the display, so the offset becomes (-4, 4.5, 0), still
  // measured from the same stern.
  Step();
  EXPECT_EQ(binding::Shown<Vector3>(position), marker->GetTransform()->Position() - from);
}

// Joints written by hand: connection points without a row in the connector table never pair by themselves.
TEST_F(ShipGeometryAboard, AModuleReachesTheMainShipOverAnotherAndACycleReachesNothing) {
  using Direction = BuildConnectorForIsometric::Direction;
  constexpr Uid kOuter = 102, kLeft = 103, kRight = 104;
  constexpr Tid kMainPoint = 7;
  for (const Uid uid : {kOuter, kLeft, kRight}) {
    pb::entity& entity = (*saved.logic.mutable_entity_map())[uid];
    entity.set_uid(uid), entity.set_tid(kModuleShip), entity.set_index(uid);
    (*entity.mutable_dynamic_property())[logic::DynamicPropertyCode::F_SHIP_TID] = Encoded(Int64::New(kModuleShip));
  }
  Boot();
  Settle(SceneCode::SHIP);
  const Ptr<Component> hero = PlayerOf("ship.scene");
  ASSERT_TRUE(hero);
  const Ptr<SceneObject> display =
      SceneObject::Create("Ship display", hero->GetScene()->Roots()[0])->AddComponent<ShownShipForCamera>()->Owner();
  const Ptr<SceneObject> main = SceneObject::Create("Main", display);
  main->GetTransform()->SetLocalPosition({4, 3, 0});
  // The main ship's other point comes first and has a table row, yet must not be picked: the joint
  // names kMainPoint.
  Connector<BuildConnectorForIsometric>(main, kMain, kStern, Direction::Left, {1, 1});
  const Ptr<BuildConnectorForIsometric> point =
      Connector<BuildConnectorForIsometric>(main, kMain, kMainPoint, Direction::Right, {3, 2});
  // Makes a part with one connector, records its joint in both dictionaries and returns a marker
  // at the part's origin.
  const auto module = [&](Uid uid, Tid tid, Tid through, Uid to, Vec3 at) {
    const Ptr<SceneObject> part = SceneObject::Create("Module", display);
    part->GetTransform()->SetLocalPosition(at);
    const Ptr<BuildConnectorAndInfoForIsometric> connector =
        Connector<BuildConnectorAndInfoForIsometric>(part, uid, tid, Direction::Left, {0, 0});
    using Joints = Dictionary<int64_t, Int64>;
    Cast<Joints>(binding::ProvidedValue(connector->connectors.Get()))->SetItem(tid, static_cast<int64_t>(through));
    Cast<Joints>(binding::ProvidedValue(connector->connectorsForEntityUid.Get()))
        ->SetItem(tid, static_cast<int64_t>(to));
    return SceneObject::Create("Marker", part);
  };
  // The chain runs from 102 over 101 to the main ship 100, whose point 7 is named by the last
  // joint. 103 and 104 name only each other, so following them never meets the main ship and the
  // search has to stop by itself.
  module(kModule, 31, kMainPoint, kMain, {9, 9, 0});
  const Ptr<SceneObject> outer = module(kOuter, 41, 32, kModule, {-6, 2, 0});
  const Ptr<SceneObject> left = module(kLeft, 51, 61, kRight, {1, 1, 0});
  module(kRight, 61, 51, kLeft, {2, 2, 0});
  Step(3);

  const auto outerPoint = Storage("Int64");
  const auto fromMain = binding::AddBound("DPShipConnectPosition", {{"storage", outerPoint}}, outer);
  const auto unmeasured = binding::AddBound("DPShipConnectPosition", binding::FieldValues{}, outer);
  const auto cyclePoint = Storage("Int64");
  // Holds 5 beforehand, so the 0 expected at the end shows that a search without a result
  // overwrites the storage.
  Cast<binding::DPStorageForInt64>(cyclePoint)->SetValue(int64_t{5});
  const auto cycle = binding::AddBound("DPShipConnectPosition", {{"storage", cyclePoint}}, left);
  Step();
  EXPECT_EQ(binding::Shown<Int64>(outerPoint), kMainPoint) << "the main ship's point of the inner module's joint";
  // Point 7 is at (4 + 3, 3 + 1, 0) and the outer marker at (-6, 2, 0), so the offset is (-13, -2,
  // 0).
  EXPECT_EQ(binding::Shown<Vector3>(fromMain), outer->GetTransform()->Position() - point->GetTransform()->Position());
  EXPECT_EQ(binding::Shown<Vector3>(unmeasured), outer->GetTransform()->Position()) << "no storage: where it stands";
  EXPECT_EQ(binding::Shown<Vector3>(cycle), Vec3{});
  EXPECT_EQ(binding::Shown<Int64>(cyclePoint), 0);
}

}  // namespace
}  // namespace project
