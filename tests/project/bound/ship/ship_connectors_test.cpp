#include "project/common.h"
#include "rules/logic/properties.schema.h"
#include "support/binding/binding_test.h"
#include "support/project/singleton_fixture.h"

namespace project {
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

}  // namespace
}  // namespace project
