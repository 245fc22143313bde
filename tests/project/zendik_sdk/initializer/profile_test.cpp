/*
 * Checks the player profile that InitializerForZendikSdk sends to analytics: the whole of it at
 * Login, then just the properties whose source has changed. SetUp builds a small game state with
 * known answers and clears the record. Tests change that state through the logic or raise a task
 * event, let things settle, and read what was sent. The order of the entries is checked as well as
 * their content.
 */
#include "orvanta/resource/resource_manager.h"
#include "orvanta/task/counter/task_counter_manager.h"
#include "orvanta/task/handle/task_handle_auto_complete.h"
#include "project/base/dp_role_uid.h"
#include "project/common.h"
#include "project/zendik_sdk/initializer/initializer_for_zendik_sdk.h"
#include "project/zendik_sdk/store_login.h"
#include "rules/logic/properties.schema.h"
#include "rules/table/counters.schema.h"
#include "support/base/log_capture.h"
#include "support/rules/game_logic_test.h"
#include "support/rules/recorded_analytics.h"

namespace project {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Profile = zendik_sdk::InitializerForZendikSdk;

/// Sea area 1 waits for task 51; 2 is open and holds island 13; 3 has no transfer island. Island area 21 (island 13)
/// is open and leads to 22, open by task 61, which leads to 23, still shut by task 62.
class ProfileTest : public GameLogicTest {
 protected:
  std::string BaseContent() const override {
    // Adds to the base tables. Vase and Rug are stored alike, but here only the Vase has a comfort
    // value, 5 each.
    return GameLogicTest::BaseContent().append(R"(
table ResourceContainerTable  type=ResourceContainerTypeCode.RESOURCE
  2001  base_capacity=10
table ResourceDBTypeTable
  4  container=2001 repeat_num=1
table ResourceTable
  Vase = 801  db_type=4
  Rug = 802  db_type=4
  Coin = 803  db_type=1
table DecorationInfoTable
  801  comfort_value=5
table CounterTypeTable
  CounterTypeCode.MANAGEMENT_SCALE_RANK
table CounterTable
  Rank = 7300  type=CounterTypeCode.MANAGEMENT_SCALE_RANK
table TaskTable  type=TaskTypeCode.MAIN
  51
  52
  61
  62
table TaskInfoTable  sub_task=[]
  51
  52
  61
  62
table IslandTable  type=IslandTypeCode.TRANSFER
  11  sea_area=1 unlock_condition=51
  12  sea_area=2 unlock_condition=52
  13  type=IslandTypeCode.STORY sea_area=2
table SeaAreaTable
  1  islands=[11]
  2  islands=[12, 13]
  3
table IslandAreaTable
  21  islands=[13] next=22
  22  unlock_task=61 next=23
  23  unlock_task=62
)");
  }

  void SetUp() override {
    GameLogicTest::SetUp();
    // A static flag that the last test turns off, so it has to be set again for each test.
    Profile::m_Initialized = true;
    DRLoginForZendikSdk::AccountId = "acc";
    DPRoleUid::SetRoleUid(42);
    // Tasks 52 and 61 are over, which opens sea area 2 and island area 22; 51 and 62 are not,
    // which keeps sea area 1 and island area 23 shut. Rank 4 becomes the level.
    LogIn({{"Vase", 2}, {"Rug", 1}},
          {MakeTask(51), MakeTask(52, TaskState::Over), MakeTask(61, TaskState::Over), MakeTask(62)}, {{"Rank", 4}});
    OnWorker([] {
      // Puts the player on island 13, which belongs to sea area 2 and island area 21.
      TarnwickManager::Instance()->GetDynamicProperties()->SetItem(logic::DynamicPropertyCode::G_ISLAND,
                                                                   Int64::New(13));
    });
    Settle();
    // Discards what the setup itself caused, so that a test sees its own entries only.
    analytics->TakeProperties();
  }

  // Raises the rank from 4 to 5.
  void RaiseRank() {
    Run([] { TaskCounterManager::Instance()->Add(CounterTypeCode::MANAGEMENT_SCALE_RANK, 1); });
  }
  /// A change of the logic, made and settled.
  void Run(std::function<void()> change) {
    // The change runs as a step of the logic, not directly in the test, and the step reports
    // success once it is done.
    script = [change = std::move(change)](ComputeUnitParam&) {
      change();
      return ComputeUnit::Success;
    };
    EXPECT_TRUE(RunSteps("Script"));
    Settle();
  }

  const std::shared_ptr<RecordedAnalytics> analytics = RecordedAnalytics::Start();
};

// Follows from SetUp: two vases at 5 give 10 comforts, the rug adds nothing, and there are no
// coins yet.
constexpr const char* kProfile =
    R"({"acc_id":"acc","uid":42,"lv":4,"top_ocean":2,"top_area":22,"cur_ocean":2,"cur_area":21,"cur_island":13,)"
    R"("banlance_coins":0,"comforts":10})";

TEST_F(ProfileTest, TheWholeProfileGoesToBothServicesThenEachChangeAlone) {
  const LogCapture log;
  Profile::Login();
  EXPECT_THAT(log.Infos(), testing::Contains("[SDK]: 默认参数设置: {acc_id: acc, uid: 42, lv: 4, top_ocean: 2, "
                                             "top_area: 22, cur_ocean: 2, cur_area: 21, cur_island: 13, "
                                             "banlance_coins: 0, comforts: 10}"));
  // Both sets hold the same profile, but the common one must be in place before auto track is
  // turned on, and the super one comes after.
  EXPECT_THAT(analytics->TakeProperties(), ElementsAre(R"(user acc {"role_id":42})", std::string("common ") + kProfile,
                                                       "auto track", std::string("super ") + kProfile));

  Profile::Login();  // a reconnect: the same again, and still one follower per source
  EXPECT_EQ(analytics->TakeProperties().size(), 4);
  RaiseRank();
  // A second Login that followed the sources again would make these three entries appear twice.
  EXPECT_THAT(analytics->TakeProperties(), ElementsAre("clear lv", R"(common {"lv":5})", R"(super {"lv":5})"));

  // Task 62 opens island area 23, the one after 22.
  TaskHandleAutoComplete::TaskStateChangeEvent.Raise(MakeTask(62, TaskState::Over), TaskState::Start, TaskState::Over);
  EXPECT_THAT(analytics->TakeProperties(),
              ElementsAre("clear top_area", R"(common {"top_area":23})", R"(super {"top_area":23})"));
  // Neither event may send anything: the top area is already 23, and a task that leaves Over opens
  // nothing.
  TaskHandleAutoComplete::TaskStateChangeEvent.Raise(MakeTask(62, TaskState::Over), TaskState::Start, TaskState::Over);
  TaskHandleAutoComplete::TaskStateChangeEvent.Raise(MakeTask(51, TaskState::Start), TaskState::Over, TaskState::Start);
  EXPECT_THAT(analytics->TakeProperties(), IsEmpty());
}

TEST_F(ProfileTest, ASeaAreaOpenedSinceTheLoginBecomesTheTopOcean) {
  Profile::Login();
  analytics->TakeProperties();
  // The area opened last wins, not the highest number: 2 gives way to 1.
  TaskHandleAutoComplete::TaskStateChangeEvent.Raise(MakeTask(51, TaskState::Over), TaskState::Start, TaskState::Over);
  EXPECT_THAT(analytics->TakeProperties(),
              ElementsAre("clear top_ocean", R"(common {"top_ocean":1})", R"(super {"top_ocean":1})"));
}

// Coins and comforts go again as one property each; a move to another island sends its three places anew.
TEST_F(ProfileTest, CoinsDecorationsAndTheCurrentIslandAreSentAgainWhenTheyChange) {
  Profile::Login();
  analytics->TakeProperties();
  // The entries for one changed property: it is cleared, then set in both services. The doubled
  // braces print as single ones, so comforts and 15 give {"comforts":15}.
  const auto one = [](const std::string& name, int64_t value) {
    const std::string json = Format(R"({{"{0}":{1}}})", name, value);
    return std::vector<std::string>{"clear " + name, "common " + json, "super " + json};
  };
  // The steps share one inventory and depend on their order: vases go from 2 to 3 and back to 2,
  // so comforts are 15 and then 10.
  const struct {
    std::function<void(ResourceManager&)> change;
    std::vector<std::string> sent;
  } steps[] = {
      {[this](ResourceManager& inventory) { inventory.Change(0, {.addList = inventory.Create(Id("Coin"), 30)}); },
       one("banlance_coins", 30)},
      {[this](ResourceManager& inventory) { inventory.Change(0, {.addList = inventory.Create(Id("Vase"), 1)}); },
       one("comforts", 15)},
      {[this](ResourceManager& inventory) { inventory.Change(0, {.subTidMap = {{Id("Vase"), 1}}}); },
       one("comforts", 10)},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    Run([&] { steps[i].change(*ResourceManager::Instance()); });
    EXPECT_EQ(analytics->TakeProperties(), steps[i].sent) << i;
  }

  OnWorker([] {
    // Island 11 is in sea area 1 and in no island area, so cur_area becomes 0. The entries come
    // grouped: three clears, then the common values, then the super ones.
    TarnwickManager::Instance()->GetDynamicProperty<Int64>(logic::DynamicPropertyCode::G_ISLAND)->SetValue(11);
  });
  Settle();
  EXPECT_THAT(analytics->TakeProperties(),
              ElementsAre("clear cur_ocean", "clear cur_area", "clear cur_island", R"(common {"cur_ocean":1})",
                          R"(common {"cur_area":0})", R"(common {"cur_island":11})", R"(super {"cur_ocean":1})",
                          R"(super {"cur_area":0})", R"(super {"cur_island":11})"));
}

TEST_F(ProfileTest, ASourceThatTheLoginLacksCountsZero) {
  // Removes the current island altogether, so the three places derived from it have nothing to
  // start from and fall back to 0.
  OnWorker([] { TarnwickManager::Instance()->GetDynamicProperties()->DelItem(logic::DynamicPropertyCode::G_ISLAND); });
  Settle();
  Profile::Login();
  // Entry 0 is the user, entry 1 the common properties.
  EXPECT_THAT(analytics->TakeProperties().at(1), testing::HasSubstr(R"("cur_ocean":0,"cur_area":0,"cur_island":0,)"));
}

// With the flag off, neither the login nor a later change of rank may send anything.
TEST_F(ProfileTest, NothingGoesOutBeforeTheAgreement) {
  Profile::m_Initialized = false;
  Profile::Login();
  RaiseRank();
  EXPECT_THAT(analytics->TakeProperties(), IsEmpty());
}

}  // namespace
}  // namespace project
