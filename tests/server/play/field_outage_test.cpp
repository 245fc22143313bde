// An automated field whose insect harvests while the player is away: the replay's crops reach the storage once, or not
// at all, whatever happens to the connection or the server.
#include "orvanta/resource/resource_manager.h"
#include "project/bound/automation/automation_task_manager.h"
#include "project/bound/automation/entities/entity_automation_state.h"
#include "project/common.h"
#include "rules/base/data_sync_manager.h"
#include "rules/logic/properties.schema.h"
#include "rules/network/commands.h"
#include "rules/table/automation.schema.h"
#include "support/server/cutting_proxy.h"
#include "support/server/served_client.h"
#include "support/server/wire_client.h"
#include "support/whole/chaos_run.h"
#include "tarnwick/runtime/flow_request.h"
#include "tarnwick/runtime/tarnwick_manager.h"
#include "tarnwick/table/compute_unit_code.schema.h"

namespace server {
using namespace ::project;
namespace {

using logic::DynamicPropertyCode;

constexpr Tid kField = 700, kPlace = 702, kHarvest = 703, kAnt = 2011, kBerry = 2013;

/// A berry field that stays ripe: each harvest of its ant, a tenth of a second's work, puts one berry in the barn.
std::string GameWithAField() {
  return SmallGameWithAutomation() + R"(
table StartupTable
  3  flowTid=Field.Create
properties OnTheField = 4
  PLANTING_STATE
  PLANTING_SEED_TID
  AUTOMATION_RES_TID_LIST
  AUTOMATION_RES_CONTAINER_TID_LIST
  AUTOMATION_LAST_EXECUTE_TIME
  AUTOMATION_WORK_EXECUTE_COUNT_MAP
  AUTOMATION_DISTANCE_TEMP
properties OfTheCrew = 5  target=Group
  G_AUTOMATION_LAST_TASK_EXECUTE_TIME
  G_AUTOMATION_BUBBLE_CURRENT
  G_AUTOMATION_WORKING_INSECT_COUNT
  G_AUTOMATION_MAX_WORK_INSECT_COUNT
table AutomationFixedValueTable
  AutomationFixedValueCode.FREE_AVAILABLE_TIME_S  float_value=1
  AutomationFixedValueCode.OFFLINE_CALC_MAX_TASK_EXECUTE_COUNT  float_value=2000
table ResourceContainerTable  type=ResourceContainerTypeCode.RESOURCE
  ResourceContainerCode.INSECT_PACK  base_capacity=10
  Barn = 40  base_capacity=1_000
table ResourceDBTypeTable
  8  container=ResourceContainerCode.INSECT_PACK repeat_num=1
  9  container=Barn repeat_num=1_000
table ResourceTable  type=[ResourceTypeCode.MATERIAL] icon="item"
  Ant = 2011  db_type=8
  BerrySeed = 2012  db_type=9 type=[ResourceTypeCode.SEED]
  Berry = 2013  db_type=9
table ResourcePackageTable
  OneAnt = 3011  resource=[Ant] count=[1]
  OneBerry = 3013  resource=[Berry] count=[1]
table ResourcePropertyTable
  ResourcePropertyCode.INSECT_DATA  structure=DataStructureCode.DS_INSECT_DATA
table InsectTable  bubble_consumption=1 work_efficiency_range=1 move_speed_min=1 move_speed_max=1
  Ant
table InsectWorkEfficiencyRangeTable
  1  work_place=[AutomationWorkPlaceCode.FIELD] min=[2] max=[2]
table InsectBubbleConsumptionTable
  1  speed=1
table AutomationEntityWorkplaceQueueTable
  Field  workplace=AutomationWorkPlaceCode.FIELD
table AutomationWorkPlaceTable
  AutomationWorkPlaceCode.FIELD  entity_list=[Field] default_task=200_001_000   # the field's work selector
table AutomationTaskFlowTable
  AutomationTaskTypeCode.ENTITY_FIELD_HARVEST  entity=[Field] flow=[Field.Harvest]
table WorkSpentInfoTable
  AutomationTaskTypeCode.ENTITY_FIELD_HARVEST  work_point_for_res_level=[0.2]
table EntityLockoutTable
  EntityLockoutCode.ERROR
  EntityLockoutCode.FLOW_EXECUTE_FAILED
  EntityLockoutCode.NO_ENOUGH_AUTOMATION_BUBBLE
  EntityLockoutCode.STORAGE_NO_SPACE

entity Field = 700
  static HarvestWork = 0.2
  flow Create = 701  allowClientExecute=false
    UPGRADE
    HANDLE_VALUE_INT64_SETTING  VALUE=PlantStateCode.RIPENING on=PLANTING_STATE
    HANDLE_VALUE_INT64_SETTING  VALUE=BerrySeed on=PLANTING_SEED_TID
    HANDLE_VALUE_INT_LIST_ADD  VALUE=BerrySeed on=AUTOMATION_RES_TID_LIST
    HANDLE_VALUE_INT_LIST_ADD  VALUE=Barn on=AUTOMATION_RES_CONTAINER_TID_LIST
    now = NOW_TIME
    HANDLE_VALUE_INT64_SETTING_FOR_MEMORY  VALUE=now on=AUTOMATION_LAST_EXECUTE_TIME
    HANDLE_VALUE_INT64_SETTING  VALUE=1_000 on=G_AUTOMATION_BUBBLE_CURRENT
    HANDLE_VALUE_INT64_SETTING  VALUE=1 on=G_AUTOMATION_MAX_WORK_INSECT_COUNT
    ant = RESOURCE_PACKAGE_PARSE_FOR_RESOURCE_ONLY_ONE  PACKAGE_ID=OneAnt
    F_INSECTBOX_INIT_INSECT  INSECT=ant
    RESOURCE_HANDLE_OUTPUT  CONTAINER=0
  flow Place = 702
    insect = CLIENT_PARAM_RESOURCE_UID
    here = CLIENT_PARAM_INT64
    F_AUTOMATION_SET_INSECT_ENTITY_UID  INSECT_UID=insect ENTITY_UID=here
  flow Harvest = 703
    crew = F_AUTOMATION_WORK_INSECT_UID_LIST
    ASSERT_VALUE_INT64_EQUAL  VALUE=PlantStateCode.RIPENING on=PLANTING_STATE
    work = STATIC_PROPERTY_FOR_DOUBLE  DOUBLE=HarvestWork
    # A harvest begins once the last one is done, so a batch that comes twice is refused.
    since = DYNAMIC_PROPERTY_FOR_INT64  on=AUTOMATION_LAST_EXECUTE_TIME
    F_AUTOMATION_CHECK_ENTITY_EXECUTE_TIME  WORK_TID=AutomationTaskTypeCode.ENTITY_FIELD_HARVEST INSECT_UID_LIST=crew
      WORK_POINT=work EARLIEST_START_TIME=since
    F_AUTOMATION_UPDATE_DISTANCE_TEMP
    barn = CLIENT_PARAM_RESOURCE_CONTAINER_TID
    RESOURCE_PACKAGE_PARSE  PACKAGE_ID=OneBerry
    RESOURCE_HANDLE_OUTPUT_FOR_MEMORY  CONTAINER=barn
)";
}

class FieldOutages : public ServedClientTest, public testing::WithParamInterface<int> {
 protected:
  /// The replay's window: the free second, a harvest every tenth of a second.
  static constexpr int64_t kMostReplayed = 10;

  FieldOutages() : ServedClientTest(GameWithAField()) {}

  void SetUp() override {
    WireClient(localServer.Port()).LogIn("ann");
    StartClient(proxy.Port(), {&TypeOf<AutomationTaskManager>(), &TypeOf<EntityAutomationState>()});
  }
  void TearDown() override {
    ServedClientTest::TearDown();
    TakeErrors();  // of the failed connections and requests
  }

  static Uid FieldUid() {
    const auto fields = TarnwickManager::Instance()->EntitiesOfKind(kField);
    return fields.empty() ? 0 : fields.front()->Uid();
  }
  /// The field's harvests, as the client knows them.
  static int64_t Harvests() {
    const auto counts =
        TarnwickManager::Instance()
            ->GetEntity(FieldUid())
            ->GetDynamicProperty<Dictionary<int64_t, Int64>>(DynamicPropertyCode::AUTOMATION_WORK_EXECUTE_COUNT_MAP);
    const Ref<Int64> count = counts ? counts->GetItem(AutomationTaskTypeCode::ENTITY_FIELD_HARVEST) : nullptr;
    return count ? count->Value() : 0;
  }

  /// Frames at the pace of the clock, so that the game's time keeps up with the server's and runs no further ahead.
  void RunFor(double seconds) {
    for (double left = seconds; left > 0; left -= 0.05) {
      usleep(50'000);
      StepSeconds(0.04);
    }
  }

  /// The player logs in, puts the ant on the field and sees it harvest; then another device takes the role over and
  /// leaves it, and the player is away for a second and a half.
  void PutTheAntOnTheField() {
    ASSERT_TRUE(LogIn());
    ASSERT_TRUE(WaitUntil([] { return DataSyncManager::Instance()->LoginSuccess(); }));
    const Ref<Resource> ant = ResourceManager::Instance()->GetResourceByTid(kAnt);
    ASSERT_TRUE(ant);
    RequestParams params;
    AddRequestParam(params, tarnwick::table::ComputeUnitCode::CLIENT_PARAM_RESOURCE_UID, Int64::New(ant->Uid()));
    AddRequestParam(params, tarnwick::table::ComputeUnitCode::CLIENT_PARAM_INT64, Int64::New(FieldUid()));
    std::optional<bool> placed;
    TarnwickManager::Instance()->Do(FieldUid(), kPlace, [&](Uid, Tid, bool state) { placed = state; }, params);
    ASSERT_TRUE(WaitUntil([&] { return placed.has_value(); }));
    ASSERT_TRUE(*placed);
  }

  void HarvestAndGoAway() {
    ASSERT_NO_FATAL_FAILURE(PutTheAntOnTheField());
    RunFor(0.5);
    ASSERT_GT(Owned(kBerry), 0) << "a live harvest";
    EXPECT_EQ(Harvests(), Owned(kBerry));
    // What the server has when it is taken over: the live harvests.
    liveBerries = Held(WireClient(localServer.Port()).LogIn("ann"), kBerry);
    ASSERT_TRUE(WaitUntil([] { return !IsLoggedIn(); })) << "taken over";
    RunFor(1.5);
  }

  /// What the server keeps, read by a reconnect, which owes nothing. It takes the role over from the client.
  std::pair<int64_t, bool> ServerBerriesAndReplay() const {
    const RoleState saved = WireClient(localServer.Port()).LogIn("ann", /*reconnect=*/true);
    const auto& properties = saved.logic.dynamic_property_map();
    const auto state = properties.find(DynamicPropertyCode::G_OFFLINE_CALCULATION_STATE);
    return {Held(saved, kBerry), state != properties.end() && state->second.bool_value()};
  }

  /// After the login that follows the absence: the replay's berries came once or not at all, the count of harvests
  /// agrees, the replay is over, and the server has the same.
  void ExpectTheReplayOnceOrNotAtAll() {
    ASSERT_TRUE(WaitUntil([] { return DataSyncManager::Instance()->LoginSuccess(); }));
    // Live harvests start once the replay has ended, so what came on top of the live ones now is the replay's.
    const int64_t replayed = Owned(kBerry) - liveBerries;
    EXPECT_GE(replayed, 0);
    EXPECT_LE(replayed, kMostReplayed) << "a window replayed twice";
    EXPECT_FALSE(AutomationTaskManager::OfflineCalcState());
    AwaitSync();
    const int64_t berries = Owned(kBerry);
    EXPECT_EQ(Harvests(), berries);
    EXPECT_THAT(ServerBerriesAndReplay(), testing::Pair(berries, false));
  }

  Random random{static_cast<uint64_t>(GetParam())};
  /// Before the proxy, which it watches until the proxy has gone.
  ConfirmedReplies replies;
  CuttingProxy proxy{localServer.Port(), random.Bits()};
  int64_t liveBerries = 0;
};

TEST_P(FieldOutages, TheAntHarvestsLiveAndTheAbsenceIsReplayedOnce) {
  HarvestAndGoAway();
  ASSERT_TRUE(LogIn());
  // The replay's batch is answered before the login ends.
  ASSERT_TRUE(WaitUntil([] { return DataSyncManager::Instance()->LoginSuccess(); }));
  EXPECT_GT(Owned(kBerry), liveBerries);
  EXPECT_EQ(Harvests(), Owned(kBerry));
  ExpectTheReplayOnceOrNotAtAll();
}

TEST_P(FieldOutages, ACutInTheLoginOrTheReplaysBatchLeavesItsCropsOnceOrNotAtAll) {
  HarvestAndGoAway();
  proxy.CutWithin(random.Int64(0, 2'500));
  bool reached = false;
  for (int attempt = 0; attempt < 5 && !reached; ++attempt) reached = LogIn();
  ASSERT_TRUE(reached);
  ASSERT_TRUE(WaitUntil([&] { return proxy.Cuts() > 0 || DataSyncManager::Instance()->LoginSuccess(); }));
  proxy.StopCutting();
  if (!IsLoggedIn()) ASSERT_TRUE(LogIn());
  ExpectTheReplayOnceOrNotAtAll();
}

TEST_P(FieldOutages, AServerKilledAfterACutInTheReplaysBatchKeepsItsCropsOnceOrNotAtAll) {
  HarvestAndGoAway();
  proxy.CutWithin(random.Int64(0, 2'500));
  bool reached = false;
  for (int attempt = 0; attempt < 5 && !reached; ++attempt) reached = LogIn();
  ASSERT_TRUE(reached);
  ASSERT_TRUE(WaitUntil([&] { return proxy.Cuts() > 0 || DataSyncManager::Instance()->LoginSuccess(); }));
  GetParam() % 2 == 0 ? localServer.Process().Kill() : localServer.Process().KillLeader();
  proxy.StopCutting();
  localServer.Start();
  ASSERT_TRUE(WaitUntil([] { return DataSyncManager::Instance()->LoginSuccess() || !IsLoggedIn(); }));
  if (!IsLoggedIn()) ASSERT_TRUE(LogIn());
  ExpectTheReplayOnceOrNotAtAll();
}

INSTANTIATE_TEST_SUITE_P(Seeds, FieldOutages, testing::Values(1, 2, 3, 4, 5, 6));

using LiveHarvestCut = FieldOutages;

TEST_P(LiveHarvestCut, AHarvestThatTheServerDidBeforeTheCutOfItsReplyIsCountedOnTheDevice) {
  replies.Follow(proxy);
  replies.CutAfterRequest(Cmd::TarnwickDo.id, 1, kHarvest);
  ASSERT_NO_FATAL_FAILURE(PutTheAntOnTheField());
  ASSERT_TRUE(WaitUntil([&] { return proxy.Cuts() > 0; }));
  ASSERT_TRUE(WaitUntil([] { return DataSyncManager::Instance()->LoginSuccess(); })) << "the reconnect";
  RunFor(0.5);
  AwaitSync();
  // What the screen shows is the device's own count; the server's record and the barn say what was done.
  const auto onTheDevice = [] {
    return EntityAutomationState::GetExecuteCount(FieldUid(), AutomationTaskTypeCode::ENTITY_FIELD_HARVEST);
  };
  ASSERT_GT(Harvests(), 0);
  // A harvest under way has its crop and record before the device counts it.
  for (int frame = 0; frame < 200 && (onTheDevice() != Harvests() || Harvests() != Owned(kBerry)); ++frame) Step();
  EXPECT_EQ(onTheDevice(), Harvests());
  EXPECT_EQ(Harvests(), Owned(kBerry));
}

INSTANTIATE_TEST_SUITE_P(Seeds, LiveHarvestCut, testing::Values(1, 2));

}  // namespace
}  // namespace server
