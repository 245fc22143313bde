#include "base/system/fresh_start.h"
#include "binding/provider/storage/storage.h"
#include "project/common.h"
#include "project/isometric/display/build_connector_for_isometric.h"
#include "project/isometric/display/ship_display.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/ships.schema.h"
#include "support/binding/binding_test.h"
#include "support/project/scene_world.h"
#include "support/project/singleton_fixture.h"
#include "support/tarnwick/tables.h"

namespace project {

/// Shows given objects for given uids, as the display does once it has placed them.
class ShownShipForConnectors : public ShipDisplayForIsometric {
  REFLECTED(ShownShipForConnectors);

 public:
  void Show(Uid uid, Ptr<SceneObject> ship) { m_EntityMap.Add(uid, ship); }
};

DESCRIBE(ShownShipForConnectors, "Tests.Ship");

namespace {

constexpr Tid kMainShip = 500, kModule = 501;
constexpr int64_t kMainType = 10101;

class ShipConnectors : public SingletonTest {
 protected:
  void SetUp() override {
    SingletonTest::SetUp();
    StartSingletons(R"(
table ShipInfoTable
  500  type=[10101]
  501  type=[10102]
)");
    const auto ship = [](Tid tid) { return Properties{{logic::DynamicPropertyCode::F_SHIP_TID, Int64::New(tid)}}; };
    LoggedInEntity(20, kMainShip, ship(kMainShip));
    for (const Uid module : {21, 22, 23, 24, 25}) LoggedInEntity(module, kModule, ship(kModule));
    LogIn();
    Step(2);
  }

  /// A module's state, from its uid and the uids that its connectors hold.
  Ptr<DataProvider> StateOf(Uid module, std::vector<Uid> joined) {
    const Ref<Dictionary<int64_t, Int64>> connectors = Dictionary<int64_t, Int64>::New();
    for (size_t i = 0; i < joined.size(); ++i) connectors->SetItem(static_cast<int64_t>(i + 1), Int64::New(joined[i]));
    maps.push_back(connectors);
    return AddBound("Project.Tarnwick.DataProvider.DPShipConnectorState",
                    {{"entityUidDataProvider", Given(Int64::New(module))},
                     {"connectorsForEntityUidDataProvider", Given(connectors)},
                     {"shipTypeMain", kMainType}});
  }

  std::vector<Ref<Dictionary<int64_t, Int64>>> maps;
};

TEST_F(ShipConnectors, AModuleReachesTheMainShipThroughTheModulesProviders) {
  const Ptr<DataProvider> direct = StateOf(21, {20});
  const Ptr<DataProvider> throughMiddle = StateOf(22, {21});
  const Ptr<DataProvider> pair = StateOf(23, {24});
  const Ptr<DataProvider> other = StateOf(24, {23});
  const Ptr<DataProvider> none = StateOf(24, {});
  EXPECT_TRUE(Shown<Boolean>(direct));
  EXPECT_TRUE(Shown<Boolean>(throughMiddle));
  EXPECT_FALSE(Shown<Boolean>(pair));
  EXPECT_FALSE(Shown<Boolean>(other));
  EXPECT_FALSE(Shown<Boolean>(none));
  // 25 has no state of its own, and no ship is shown whose parts could lead on from it.
  EXPECT_FALSE(Shown<Boolean>(StateOf(26, {25})));

  // An entry added later is watched from then on.
  maps[4]->SetItem(1, Int64::New(23));
  Step();
  EXPECT_FALSE(Shown<Boolean>(none));
  maps[4]->GetItem(1)->SetValue(20);
  Step();
  EXPECT_TRUE(Shown<Boolean>(none));

  int assigned = 0;
  const Subscription sets = Boolean::OnSetEvent.Subscribe(
      [&](Ptr<ObjectOf<bool>> target, bool, bool) { assigned += Same(target, none->Value()); });
  maps[4]->SetItem(2, Int64::New(21));
  maps[4]->SetItem(3, Int64::New(22));
  maps[4]->DelItem(3);
  Step();
  EXPECT_EQ(assigned, 3) << "each entry added or removed writes the state";
}

// The providers that outlive a fresh start still lead a later one to the main ship.
TEST_F(ShipConnectors, AFreshStartKeepsTheLiveProviders) {
  StateOf(21, {20});
  StateOf(22, {21});
  base::FreshStart::Raise();
  EXPECT_TRUE(Shown<Boolean>(StateOf(23, {22})));
}

// An entry taken out of the map is no longer heard: its value object may change later, as any other may.
TEST_F(ShipConnectors, ARemovedEntryIsNoLongerHeard) {
  const Ptr<DataProvider> state = StateOf(24, {25, 23});
  EXPECT_FALSE(Shown<Boolean>(state));
  const Ref<Int64> removed = maps[0]->GetItem(2);
  maps[0]->DelItem(2);
  Step();
  // A ship's tid is not heard either: the state follows its own inputs alone.
  TarnwickManager::Instance()
      ->GetEntity(25)
      ->GetDynamicProperty<Int64>(logic::DynamicPropertyCode::F_SHIP_TID)
      ->SetValue(kMainShip);
  Step();
  EXPECT_FALSE(Shown<Boolean>(state));
  removed->SetValue(99);
  Step();
  EXPECT_FALSE(Shown<Boolean>(state)) << "the removed value's change leaves the state as it was";
  maps[0]->GetItem(1)->SetValue(20);
  Step();
  EXPECT_TRUE(Shown<Boolean>(state));
}

/// Aboard: the main ship 100 and the modules 101 to 103, all on board; the player's ship display shows only what each
/// case gives it.
class ShipConnectorsAboard : public SceneWorldTest {
 protected:
  static constexpr Uid kMainUid = 100, kTarget = 101, kNeighbour = 102, kAsker = 103;
  static constexpr Tid kMainTid = 600, kModuleTid = 601;

  void SetUp() override {
    SceneWorldTest::SetUp();
    InstallTable<ShipInfoTable>(Format(R"({{"{0}": {{"tid": {0}, "type": [{2}]}}, "{1}": {{"tid": {1}}}}})", kMainTid,
                                       kModuleTid, static_cast<int64_t>(ShipTypeCode::MAIN)));
    for (const Uid uid : {kMainUid, kTarget, kNeighbour, kAsker}) {
      const Tid ship = uid == kMainUid ? kMainTid : kModuleTid;
      pb::entity& entity = (*saved.logic.mutable_entity_map())[uid];
      entity.set_uid(uid), entity.set_tid(ship), entity.set_index(uid);
      (*entity.mutable_dynamic_property())[logic::DynamicPropertyCode::F_SHIP_TID] = Encoded(Int64::New(ship));
      (*entity.mutable_dynamic_property())[logic::DynamicPropertyCode::F_SHIP_STATE] = Encoded(Boolean::New(true));
    }
  }
  /// A part of the display for that entity, whose module connector is joined to the given entities.
  static void ShowPart(Ptr<ShownShipForConnectors> display, Uid uid, const std::vector<Uid>& joined) {
    const Ptr<SceneObject> part = SceneObject::Create("Part", display->Owner());
    const Ptr<BuildConnectorAndInfoForIsometric> connector =
        SceneObject::Create("Connector", part)->AddComponent<BuildConnectorAndInfoForIsometric>([&](auto& made) {
          made.entityUidDataProvider = binding::Given(Int64::New(static_cast<int64_t>(uid)));
          made.connectors = Cast<binding::DPStorageForDictionary>(Joints());
          made.connectorsForEntityUid = Cast<binding::DPStorageForDictionary>(Joints());
        });
    const auto map = Cast<Dictionary<int64_t, Int64>>(binding::ProvidedValue(connector->connectorsForEntityUid.Get()));
    for (size_t i = 0; i < joined.size(); ++i)
      map->SetItem(static_cast<int64_t>(i + 1), Int64::New(static_cast<int64_t>(joined[i])));
    display->Show(uid, part);
  }
  static Ptr<binding::DataProvider> Joints() {
    return binding::AddBound("DPStorageForDictionary",
                             {{"typeName", "orvanta|" + TypeOf<Dictionary<int64_t, Int64>>().FullName()}});
  }
};

// A target without a state or a part of its own still reaches the main ship through a part that is joined to it.
TEST_F(ShipConnectorsAboard, APartJoinedToTheTargetLeadsOnThroughItsOtherNeighbours) {
  Boot();
  Settle(SceneCode::SHIP);
  const Ptr<Component> hero = PlayerOf("ship.scene");
  ASSERT_TRUE(hero);
  const Ptr<ShownShipForConnectors> display =
      SceneObject::Create("Ship display", hero->GetScene()->Roots()[0])->AddComponent<ShownShipForConnectors>();
  ShowPart(display, kNeighbour, {kTarget, kMainUid});
  Step(2);
  const Ref<Dictionary<int64_t, Int64>> joined = Dictionary<int64_t, Int64>::New();
  joined->SetItem(1, Int64::New(static_cast<int64_t>(kTarget)));
  const auto state = binding::AddBound("Project.Tarnwick.DataProvider.DPShipConnectorState",
                                       {{"entityUidDataProvider", binding::Given(Int64::New(kAsker))},
                                        {"connectorsForEntityUidDataProvider", binding::Given(joined)},
                                        {"shipTypeMain", static_cast<int64_t>(ShipTypeCode::MAIN)}});
  EXPECT_TRUE(binding::Shown<Boolean>(state));
}

}  // namespace
}  // namespace project
