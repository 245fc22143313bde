#include "base/system/clock.h"
#include "base/system/random.h"
#include "binding/provider/storage/storage.h"
#include "display/physics/colliders.h"
#include "display/render/components/sprite_renderer.h"
#include "engine/device/preferences.h"
#include "engine/frame/waiting.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "orvanta/data_structure/dictionary.h"
#include "project/common.h"
#include "project/isometric/build/footprint_grid.h"
#include "project/isometric/display/build_connector_for_isometric.h"
#include "project/isometric/display/ship_display.h"
#include "project/scene/scene_manager.h"
#include "project/scene/scene_tid.h"
#include "support/binding/binding_test.h"
#include "support/engine/temp_content.h"
#include "support/rules/feature_test.h"

namespace project {
namespace {

using logic::DynamicPropertyCode;
constexpr Tid kBridgeShipKind = 7001;

/// A piece of a bridge: its footprint stands half a cell right and a quarter up from its root.
std::string Piece(int w, int l) {
  return Format(R"({{"children": {{"Grid": {{"position": [0.5, 0.25], "components": {{
    "ShipMultipleGridForIsometric": {{"gridSize": [1, 0.5], "size": [{0}, {1}]}}}}}}}}}})",
                w, l);
}

/// A module whose one connector faces `direction`, its uid read from the module's storage.
std::string Module(const char* direction, int w, int h) {
  return Format(R"({{"components": {{"DPStorageForInt64": {{}}}}, "children": {{"Port": {{"components": {{
    "BuildConnectorForIsometric": {{"connectTid": 90, "gridSize": [1, 0.5], "size": [{1}, {2}],
      "direction": "{0}", "entityUidDataProvider": "..:DPStorageForInt64"}}}}}}}}}})",
                direction, w, h);
}

class ShipBridges : public logic::FeatureTest {
 protected:
  void SetUp() override {
    StartFeature("F_SHIP_TID F_SHIP_STATE F_MAIN_SHIP_CONNECTOR_TID POSITION_IN_SCENE", R"(
table ShipInfoTable
  Sloop = 1  type=[ShipTypeCode.MAIN]
  Bow = 3
  Stern = 4
  Crate = 5
  Port = 6
  Starboard = 7
table ShipMainInfoTable
  Sloop  level=1 template="sloop"
table ShipModuleInfoTable
  Bow  template="bow"
  Stern  template="stern"
  Crate  template="crate"
  Port  template="port"
  Starboard  template="starboard"
entity Part = 7001
)");
    content.Write("sloop.template", R"({"children": {"Dock": {"components": {
      "BuildConnectorForIsometric": {"connectTid": 5}}}}})");
    content.Write("bow.template", Module("Up", 2, 1));
    content.Write("stern.template", Module("Down", 2, 1));
    content.Write("port.template", Module("Right", 1, 2));
    content.Write("starboard.template", Module("Left", 1, 2));
    content.Write("crate.template", R"({"children": {"Grid": {"components": {
      "ShipMultipleGridForIsometric": {"gridSize": [1, 0.5], "size": [1, 1]}}}}})");
    content.Write("right.template", Piece(2, 2));
    content.Write("centre1.template", Piece(2, 1));
    content.Write("centre2.template", Piece(2, 2));
    content.Write("left.template", Piece(2, 1));
    content.Write("side.template", Piece(2, 1));
    const Ptr<SceneObject> marker = SceneObject::Create("Marker");
    marker->AddComponent<SceneTid>([](SceneTid& made) { made.sceneTid = 77; });
    SceneManager::SetCurrentScene(marker->GetScene()->Handle());
    root = SceneObject::Create("Ship");
    Part("Sloop");
  }
  void TearDown() override {
    SceneManager::SetCurrentScene(0);
    FeatureTest::TearDown();
  }

  /// A module docked to the main ship's only connector, its connector standing at `at`.
  Ref<Entity> Part(Named model, Vec3 at = {}) {
    return AddEntity("Part", {{DynamicPropertyCode::F_SHIP_TID, Id(model)},
                              {DynamicPropertyCode::F_SHIP_STATE, true},
                              {DynamicPropertyCode::F_MAIN_SHIP_CONNECTOR_TID, 5},
                              {DynamicPropertyCode::POSITION_IN_SCENE, at}});
  }
  Ptr<ShipDisplayForIsometric> Display(std::vector<std::string> centre = {"centre1", "centre2"},
                                       std::vector<std::string> ends = {"left"}) {
    return root->AddComponent<ShipDisplayForIsometric>([&](ShipDisplayForIsometric& made) {
      made.entityTid = kBridgeShipKind;
      made.shipDynamicPropertyId = DynamicPropertyCode::F_SHIP_TID;
      made.stateDynamicPropertyId = DynamicPropertyCode::F_SHIP_STATE;
      made.rightConnectingBridges = {"right"};
      made.centerConnectingBridges = std::move(centre);
      made.leftConnectingBridges = std::move(ends);
    });
  }
  static Ptr<BuildConnectorForIsometric> PortOf(Ptr<ShipDisplayForIsometric> display, Uid uid) {
    const Weak<SceneObject>* shown = display->EntityMap().Find(uid);
    return shown && *shown ? shown->Get()->FindInChildren<BuildConnectorForIsometric>(Inactive::Include) : nullptr;
  }
  static std::vector<Vec3> Positions(const std::vector<Weak<SceneObject>>& pieces) {
    std::vector<Vec3> positions;
    for (const Weak<SceneObject>& piece : pieces) positions.push_back(piece->GetTransform()->Position());
    return positions;
  }

  engine::TempContent content;
  Ptr<SceneObject> root;
};

TEST_F(ShipBridges, FacingConnectorsAcrossAGapGetARightCentreAndLeftPieceThatStayOnRebuild) {
  // Five cells apart along one diagonal: the bridge covers them less the upper connector's depth.
  const Ref<Entity> bow = Part("Bow"), stern = Part("Stern", {-5, 2.5f, 0});
  const auto display = Display();
  int changes = 0;
  int64_t firstPass = 0;  // the clock's ticks when the first pass ended, in the frame that laid the bridge
  const Subscription changed = display->OnBridgeChangeEvent.Subscribe([&] {
    if (changes++ == 0) firstPass = Clock::LocalTicks();
  });
  Settle();
  ASSERT_TRUE(display->ConnectingBridgeLoadOver());
  const Ptr<BuildConnectorForIsometric> up = PortOf(display, bow->Uid()), down = PortOf(display, stern->Uid());
  ASSERT_TRUE(up && down);
  EXPECT_TRUE(display->ExistBridge(up));
  EXPECT_TRUE(display->ExistBridge(down));
  const std::vector<Weak<SceneObject>> pieces = display->BridgePieces(up);
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0]->Name().substr(0, 5), "right");
  EXPECT_EQ(pieces[1]->Name().substr(0, 7), "centre1") << "the longest centre piece that fits";
  EXPECT_EQ(pieces[2]->Name().substr(0, 4), "left");
  // From the lower connector's far point (-1, 0.5), less the footprint's offset, one piece length at a time.
  const std::vector<Vec3> laid{{-1.5f, 0.25f, 0}, {-3.5f, 1.25f, 0}, {-4.5f, 1.75f, 0}};
  EXPECT_EQ(Positions(pieces), laid);
  EXPECT_GT(pieces[0]->GetTransform()->LocalScale().x, 0) << "bridges along y are not mirrored";
  EXPECT_FALSE(pieces[0]->FindInChildren<ShipMultipleGridForIsometric>(Inactive::Include)->Owner()->ActiveSelf())
      << "pieces show no grid";
  const std::string key = ShipDisplayForIsometric::BridgeSeedKey(stern->Uid(), 90);
  EXPECT_EQ(key, Format("ShipDisplayForIsometric.{0}.90", stern->Uid()));
  ASSERT_TRUE(Preferences::Has(key));
  const int32_t seed = Preferences::GetInt(key);
  EXPECT_EQ(seed, Random(static_cast<uint64_t>(firstPass % 2147483647)).Int32(1, 2147483647))
      << "first drawn by a generator seeded by the clock";
  const int before = changes;
  EXPECT_GE(before, 1);

  display->RebuildBridge();
  Settle();
  EXPECT_EQ(changes, before + 1) << "once per pass";
  const std::vector<Weak<SceneObject>> again = display->BridgePieces(up);
  ASSERT_EQ(again.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(again[i].Is(pieces[i].Get())) << "piece " << i << " is kept";
  EXPECT_EQ(Positions(again), laid) << "laid again from the right end, as at first";
  EXPECT_EQ(Preferences::GetInt(key), seed);

  // A piece destroyed elsewhere is made again, and the bridge holds the new one.
  DestroyNow(again[1].Get());
  display->RebuildBridge();
  Settle();
  const std::vector<Weak<SceneObject>> mended = display->BridgePieces(up);
  ASSERT_EQ(mended.size(), 3u);
  ASSERT_TRUE(mended[1]);
  EXPECT_EQ(mended[1]->Name().substr(0, 7), "centre1");
  EXPECT_EQ(Positions(mended), laid);
  // So is each piece of a bridge whose pieces are all gone.
  for (const Weak<SceneObject>& piece : mended) DestroyNow(piece.Get());
  display->RebuildBridge();
  Settle();
  const std::vector<Weak<SceneObject>> remade = display->BridgePieces(up);
  ASSERT_EQ(remade.size(), 3u);
  for (const Weak<SceneObject>& piece : remade) ASSERT_TRUE(piece);
  EXPECT_EQ(Positions(remade), laid);

  // A module standing on the cells between them blocks the bridge, and the old one goes.
  const Ref<Entity> crate = Part("Crate", {-2, 1, 0});
  Settle();
  ASSERT_TRUE(display->EntityMap().Find(crate->Uid()));
  EXPECT_FALSE(display->ExistBridge(up));
  EXPECT_FALSE(display->ExistBridge(down));
  for (const Weak<SceneObject>& piece : remade) EXPECT_FALSE(piece);
}

// A module shown while the ship's scene is put aside still has its uid written into its storage: the wait for the
// storage's value runs on the shared host, not on the display.
TEST_F(ShipBridges, AModuleShownWhileTheDisplayIsHiddenLearnsItsUid) {
  const auto display = Display();
  Settle();
  root->SetActive(false);
  const Ref<Entity> bow = Part("Bow");
  Settle();
  root->SetActive(true);
  Settle();
  const Ptr<BuildConnectorForIsometric> up = PortOf(display, bow->Uid());
  ASSERT_TRUE(up);
  const Ptr<binding::DPStorageForInt64> storage = up->Owner()->Parent()->FindComponent<binding::DPStorageForInt64>();
  ASSERT_TRUE(storage);
  EXPECT_EQ(ValueOf(Cast<Int64>(storage->Value())), bow->Uid());
}

TEST_F(ShipBridges, NarrowerPartnersAndAbuttingOnesGetNoBridge) {
  content.Write("stern.template", Module("Down", 1, 1));
  const Ref<Entity> bow = Part("Bow"), narrow = Part("Stern", {-5, 2.5f, 0});
  const auto display = Display();
  Settle();
  Vec2i p1, p2;
  const Ptr<BuildConnectorForIsometric> up = PortOf(display, bow->Uid()), down = PortOf(display, narrow->Uid());
  ASSERT_TRUE(up && down);
  EXPECT_FALSE(ShipDisplayForIsometric::BridgeCanConnect(up, down, p1, p2)) << "widths differ";
  EXPECT_FALSE(display->ExistBridge(up));
  down->size = {2, 1};
  EXPECT_TRUE(ShipDisplayForIsometric::BridgeCanConnect(up, down, p1, p2));
  EXPECT_EQ(p1, (Vec2i{0, 1}));
  EXPECT_EQ(p2, (Vec2i{-5, 6}));
  EXPECT_TRUE(ShipDisplayForIsometric::BridgeCanConnect(down, up, p1, p2)) << "either way";
  down->GetTransform()->SetPosition({-1, 0.5f, 0});  // right against the other's depth: docked distance
  EXPECT_FALSE(ShipDisplayForIsometric::BridgeCanConnect(up, down, p1, p2));
  EXPECT_FALSE(ShipDisplayForIsometric::BridgeCanConnect(down, up, p1, p2));
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(ShipBridges, SideConnectorsAcrossAGapConnectEitherWayButAbuttingOnesDoNot) {
  const Ref<Entity> port = Part("Port"), starboard = Part("Starboard", {5, 2.5f, 0});
  const auto display = Display();
  Settle();
  const Ptr<BuildConnectorForIsometric> right = PortOf(display, port->Uid()), left = PortOf(display, starboard->Uid());
  ASSERT_TRUE(right && left);
  Vec2i p1, p2;
  EXPECT_TRUE(ShipDisplayForIsometric::BridgeCanConnect(right, left, p1, p2));
  EXPECT_TRUE(ShipDisplayForIsometric::BridgeCanConnect(left, right, p1, p2));
  EXPECT_EQ(p1 - p2, (Vec2i{5, 5}));
  left->GetTransform()->SetPosition(right->GetTransform()->Position() + Vec3{1, 0.5f, 0});
  EXPECT_FALSE(ShipDisplayForIsometric::BridgeCanConnect(right, left, p1, p2)) << "abutting";
  EXPECT_FALSE(ShipDisplayForIsometric::BridgeCanConnect(left, right, p1, p2)) << "abutting";
  EXPECT_EQ(p1 - p2, (Vec2i{1, 1}));
  // Standing in one cell they still face each other: only the abutting distance is excluded.
  left->GetTransform()->SetPosition(right->GetTransform()->Position());
  EXPECT_TRUE(ShipDisplayForIsometric::BridgeCanConnect(right, left, p1, p2)) << "one cell";
  EXPECT_TRUE(ShipDisplayForIsometric::BridgeCanConnect(left, right, p1, p2)) << "one cell";
  EXPECT_EQ(p1, p2);
  log.Clear();
}

TEST_F(ShipBridges, AConnectorThatItsModuleListsAsDockedGetsNoBridge) {
  const Ref<Entity> bow = Part("Bow"), stern = Part("Stern", {-5, 2.5f, 0});
  const auto display = Display();
  Settle();
  const Ptr<BuildConnectorForIsometric> up = PortOf(display, bow->Uid());
  ASSERT_TRUE(up);
  ASSERT_TRUE(display->ExistBridge(up));
  // The bow's pairing, as its dock would write it: its connector 90 is joined to the stern's.
  using Counts = Dictionary<int64_t, Int64>;
  const auto storage = [](Ref<Counts> entries) {
    const auto made = binding::AddBound<binding::DPStorageForDictionary>(
        "DPStorageForDictionary", {{"typeName", "orvanta|" + TypeOf<Counts>().FullName()}});
    made->SetValue(entries);
    return made;
  };
  const Ref<Counts> own = Counts::New(), joined = Counts::New();
  own->SetItem(90, Int64::New(90));
  joined->SetItem(90, Int64::New(stern->Uid()));
  const Ptr<binding::DPStorageForDictionary> connectors = storage(own), partners = storage(joined);
  const auto dock = up->Owner()->Parent()->AddComponent<BuildConnectorAndInfoForIsometric>(
      [&](BuildConnectorAndInfoForIsometric& made) {
        made.connectTid = 91;
        made.connectors = connectors;
      });
  display->RebuildBridge();
  Settle();
  EXPECT_TRUE(display->ExistBridge(up)) << "a pairing without its partners docks nothing";
  dock->connectorsForEntityUid = partners;
  display->RebuildBridge();
  Settle();
  EXPECT_FALSE(display->ExistBridge(up));
  // Joined to a module that is not shown here, the bow's connector is still taken.
  joined->SetItem(90, Int64::New(stern->Uid() + 1000));
  display->RebuildBridge();
  Settle();
  EXPECT_FALSE(display->ExistBridge(up));
}

// A kept bridge's pieces are laid again piece by piece as they were chosen at first, its right end first, even where a
// left and a centre piece would cover the length differently.
TEST_F(ShipBridges, AKeptBridgeIsLaidAgainAsItWasFirstLaid) {
  content.Write("right.template", Piece(2, 3));
  const Ref<Entity> bow = Part("Bow"), stern = Part("Stern", {-5, 2.5f, 0});
  const auto display = Display();
  Settle();
  const Ptr<BuildConnectorForIsometric> up = PortOf(display, bow->Uid());
  ASSERT_TRUE(up);
  const std::vector<Weak<SceneObject>> pieces = display->BridgePieces(up);
  ASSERT_EQ(pieces.size(), 2u) << "a right end of 3 and a left end of 1";
  const std::vector<Vec3> laid = Positions(pieces);
  display->RebuildBridge();
  Settle();
  const std::vector<Weak<SceneObject>> again = display->BridgePieces(up);
  ASSERT_EQ(again.size(), 2u) << "no piece more";
  for (size_t i = 0; i < 2; ++i) EXPECT_TRUE(again[i].Is(pieces[i].Get())) << "piece " << i << " is kept";
  EXPECT_EQ(Positions(again), laid);
}

// A kept bridge whose far module has moved three cells farther needs a piece more than it holds: the bridge holds it
// too, so that the piece goes with the bridge.
TEST_F(ShipBridges, AKeptBridgeThatGrowsLongerHoldsEachPieceLaid) {
  const Ref<Entity> bow = Part("Bow"), stern = Part("Stern", {-5, 2.5f, 0});
  const auto display = Display();
  Settle();
  const Ptr<BuildConnectorForIsometric> up = PortOf(display, bow->Uid()), down = PortOf(display, stern->Uid());
  ASSERT_TRUE(up && down);
  ASSERT_EQ(display->BridgePieces(up).size(), 3u);
  down->Owner()->GetTransform()->SetPosition({-8, 4, 0});
  down->Owner()->BroadcastTransformChanged();
  display->RebuildBridge();
  Settle();
  const std::vector<Weak<SceneObject>> pieces = display->BridgePieces(up);
  ASSERT_EQ(pieces.size(), 4u);
  for (const Weak<SceneObject>& piece : pieces) EXPECT_TRUE(piece);
  EXPECT_EQ(pieces.back()->GetTransform()->Position(), (Vec3{-7.5f, 3.25f, 0}));
}

// The pairs are taken in the order of their modules: a later pair whose bridge would cross one laid before it in the
// same pass gets none, and loses the one it had.
TEST_F(ShipBridges, APairWhoseBridgeWouldCrossAnEarlierOneLosesItsOwn) {
  const Ref<Entity> bow = Part("Bow"), stern = Part("Stern", {-5, 3.5f, 0});  // off the bow's diagonal
  const Ref<Entity> port = Part("Port", {-5, 0, 0}), starboard = Part("Starboard", {0, 2.5f, 0});
  const auto display = Display();
  Settle();
  const Ptr<BuildConnectorForIsometric> up = PortOf(display, bow->Uid()), down = PortOf(display, stern->Uid());
  const Ptr<BuildConnectorForIsometric> right = PortOf(display, port->Uid());
  ASSERT_TRUE(up && down && right);
  EXPECT_FALSE(display->ExistBridge(up));
  const std::vector<Weak<SceneObject>> side = display->BridgePieces(right);
  ASSERT_FALSE(side.empty()) << "alone, the side pair is bridged";

  down->Owner()->GetTransform()->SetPosition({-5, 2.5f, 0});
  down->Owner()->BroadcastTransformChanged();
  display->RebuildBridge();
  Settle();
  EXPECT_TRUE(display->ExistBridge(up)) << "the bow's pair comes first";
  EXPECT_FALSE(display->ExistBridge(right));
  for (const Weak<SceneObject>& piece : side) EXPECT_FALSE(piece) << "destroyed with the bridge";

  // Kept in the next pass, the bow's bridge still bars the side pair's.
  display->RebuildBridge();
  Settle();
  EXPECT_TRUE(display->ExistBridge(up));
  EXPECT_FALSE(display->ExistBridge(right)) << "a kept bridge is crossed as a new one is";
}

TEST_F(ShipBridges, SideBridgesAreMirroredAndALengthNoPieceFitsIsLogged) {
  const Ref<Entity> port = Part("Port"), starboard = Part("Starboard", {5, 2.5f, 0});
  content.Write("right.template", Piece(2, 1));
  const auto display = Display({"centre2"}, {});  // no left end: the last cell finds nothing
  Settle();
  const Ptr<BuildConnectorForIsometric> right = PortOf(display, port->Uid());
  ASSERT_TRUE(right);
  const std::vector<Weak<SceneObject>> pieces = display->BridgePieces(right);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_LT(pieces[0]->GetTransform()->LocalScale().x, 0);
  EXPECT_EQ(pieces[0]->GetTransform()->Position(), (Vec3{1.5f, 0.25f, 0}));
  const std::vector<std::string> errors = log.Errors();
  ASSERT_FALSE(errors.empty());
  for (const std::string& error : errors)
    EXPECT_NE(error.find("连接桥中没有配置[2X1]大小的连接桥！"), std::string::npos) << error;
  log.Clear();
}

TEST_F(ShipBridges, APieceWithoutFootprintIsNamedInTheErrorCountsAsArrivedAndIsNotUsed) {
  const Ref<Entity> bow = Part("Bow"), stern = Part("Stern", {-5, 2.5f, 0});
  content.Write("bare.template", R"({"children": {"Plank": {}}})");
  const auto display = Display({"centre1", "bare", "centre2"});
  Settle();
  EXPECT_TRUE(display->ConnectingBridgeLoadOver());
  const std::vector<std::string> errors = log.Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("[bare]"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("footprint cells"), std::string::npos) << errors[0];
  log.Clear();
  EXPECT_EQ(display->BridgePieces(PortOf(display, bow->Uid())).size(), 3u);
}

TEST_F(ShipBridges, WithNoPiecesNamedTheTemplatesHaveArrivedAndNothingRetries) {
  const Ref<Entity> bow = Part("Bow"), stern = Part("Stern", {-5, 2.5f, 0});
  const auto display = root->AddComponent<ShipDisplayForIsometric>([&](ShipDisplayForIsometric& made) {
    made.entityTid = kBridgeShipKind;
    made.shipDynamicPropertyId = DynamicPropertyCode::F_SHIP_TID;
    made.stateDynamicPropertyId = DynamicPropertyCode::F_SHIP_STATE;
  });
  Settle();
  EXPECT_TRUE(display->ConnectingBridgeLoadOver());
  EXPECT_FALSE(display->ExistBridge(PortOf(display, bow->Uid())));
  EXPECT_TRUE(Waiting::Report().find("RebuildBridge") == std::string::npos) << Waiting::Report();
}

// A connection point is used where the connector of its own tid has a bridge; the dock's point, without one, is free.
TEST_F(ShipBridges, AConnectionPointIsUsedWhereTheConnectorOfItsTidHasABridge) {
  const Ref<Entity> bow = Part("Bow"), stern = Part("Stern", {-5, 2.5f, 0});
  const auto display = Display();
  const auto point = [&](int64_t tid) {
    const Ptr<SceneObject> object = SceneObject::Create("Point", root);
    const Ptr<SpriteRenderer> renderer = object->AddComponent<SpriteRenderer>();
    const Ptr<Collider> collider = object->AddComponent<BoxCollider>();
    object->AddComponent<ShipConnectionInfo>([&](ShipConnectionInfo& made) {
      made.tid = tid;
      made.renderer = renderer;
      made.collider = collider;
    });
    return collider;
  };
  const Ptr<Collider> dock = point(5), bridged = point(90);
  binding::AddListening("DRShipConnectionShow",
                        {{"dataProvider", binding::Given(Dictionary<int64_t, Int64>::New())},
                         {"inBuildDataProvider", binding::Given(Boolean::New(false))},
                         {"root", root->GetTransform()}},
                        SceneObject::Create("Points", root));
  Settle();
  ASSERT_TRUE(display->ExistBridge(PortOf(display, bow->Uid())));
  EXPECT_FALSE(bridged->Enabled()) << "its connectors are bridged";
  EXPECT_TRUE(dock->Enabled());
}

}  // namespace
}  // namespace project
