/*
 * Sends events through the reporters and compares the exact JSON that reaches the recorded
 * analytics, so a change in a property's name, order or type shows here. It covers the base
 * sender's checks, the table lookups and conversions of single reporters, the soda reporter's
 * search through the player's tasks, and the driver that prepares and sends. Whether an event goes
 * out hangs on the static Initialized flag, which one test turns off.
 */
#include "project/zendik_sdk/reporter/farming_reporters.h"
#include "project/zendik_sdk/reporter/progress_reporters.h"
#include "project/zendik_sdk/reporter/reporter_drivers.h"
#include "project/zendik_sdk/reporter/soda_reporters.h"
#include "project/zendik_sdk/reporter/system_reporters.h"
#include "support/project/game_logic_test.h"
#include "support/project/recorded_analytics.h"

namespace project {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class ReporterTest : public GameLogicTest {
 protected:
  const std::shared_ptr<RecordedAnalytics> analytics = RecordedAnalytics::Start();
};

// Opens the base's Send to the tests, so that they can pass names and properties that the typed
// reporters would not.
struct OpenReporter : EventReporterBase {
  using EventReporterBase::Send;
};

TEST_F(ReporterTest, BadNamesAreLoggedAndNothingGoesOutBeforeTheSdkIsUp) {
  OpenReporter::Send("", {});
  // The first value of a repeated name stays and the event still goes out, so a is 1. A property
  // without a value is left out, while an empty string counts as a value and is sent.
  OpenReporter::Send("twice", {{"a", 1}, {"a", 2}, {"absent", std::nullopt}, {"empty", std::string()}});
  EXPECT_THAT(TakeErrors(), ElementsAre("上报属性名称不应为空！", HasSubstr("在事件[twice]中添加上报属性[a]出错：")));
  InitializerForZendikSdk::Initialized = false;
  OpenReporter::Send("early", {});
  EXPECT_THAT(analytics->Take(), ElementsAre(R"(twice {"a":1,"empty":""})"));
}

TEST_F(ReporterTest, PropertiesAreLookedUpAndConverted) {
  // Insect 1 has no type besides INSECT, so its record lacks bettle_type. Insect 2 has two, 901
  // and 902: that is logged as an error and the first is sent.
  Install("table ResourceTable\n  1  type=[ResourceTypeCode.INSECT]\n  2  type=[ResourceTypeCode.INSECT, 901, 902]");
  // The middle number goes out as mach_id and the last as bettle_id.
  InsectEventReporter::ReportEvent({InsectEventReporter::EventType::Get, 0, 1});
  InsectEventReporter::ReportEvent({InsectEventReporter::EventType::Use, 5, 2});
  // Fields left unset still go out, as 0, "0" or an empty list.
  ResourceEventReporter::ReportEvent({.num = 50, .balance = 150});
  PlantingEventReporter::ReportEvent({PlantingEventReporter::EventType::Harvest, 4, true});
  ButtonClickEventReporter::ReportEvent({ButtonClickEventReporter::ButtonType::Letter, "3"});
  EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("昆虫类型[2]超过1种")));
  EXPECT_THAT(
      analytics->Take(),
      ElementsAre(
          R"(bettle {"bettle_action":1,"bettle_id":1,"mach_id":0})",
          R"(bettle {"bettle_type":901,"bettle_action":2,"bettle_id":2,"mach_id":5})",
          R"(resource_change {"resource_id":0,"resource_num":"0","resource_type":[],"nums":50,"balance_total":150,"container":0,"balance_container":0,"change_way":0})",
          R"(agr {"agr_type":2,"crop_id":4,"isgiant":1})",
          R"(button_click {"button_type":"邮件","button_id":"3","trace_id":""})"));
}

TEST_F(ReporterTest, ASodaIsWantedOnlyByTasksThatStillAwaitIt) {
  Install(R"(
    table ResourcePackageTable
      30  resource=[8] count=[1]
    table TaskTable  input=30 counter=[Catches] counter_value=[3]
      1  type=TaskTypeCode.ORDER
      2  type=TaskTypeCode.MAIN
  )");
  // Both tasks take package 30, which holds soda 8. Task 1 is an ORDER under way and sets
  // is_pelican_order; task 2 is a MAIN one that is over, so is_mssion_order stays 0. No package
  // holds soda 9, so both of its flags are 0.
  LogIn({}, {MakeTask(1, TaskState::Start, 1), MakeTask(2, TaskState::Over)});
  // A static that both reports below pick up, hence enter_way 3 in each.
  SodaEventReporter::EnterWay = SodaEventReporter::Way::Sell;
  SodaEventReporter::ReportEvent({SodaEventReporter::EventType::Produce, 8});
  SodaEventReporter::ReportEvent({SodaEventReporter::EventType::Sell, 9});
  EXPECT_THAT(
      analytics->Take(),
      ElementsAre(R"(soda {"soda_action":1,"soda_id":8,"is_pelican_order":1,"is_mssion_order":0,"enter_way":3})",
                  R"(soda {"soda_action":2,"soda_id":9,"is_pelican_order":0,"is_mssion_order":0,"enter_way":3})"));
}

class LevelDriver : public DRReporterDriverBase1<ShipUpgradeEventReporter> {
  REFLECTED(LevelDriver);

  void PrepareData() override { DataStack.push_back({.level = std::ssize(DataStack) + 1}); }
};

TEST_F(ReporterTest, ADriverSendsOnlyTheLatestPreparedRecord) {
  const Ptr<LevelDriver> preparing = SceneObject::Create("a")->AddComponent<LevelDriver>();
  const Ptr<LevelDriver> sending = SceneObject::Create("b")->AddComponent<LevelDriver>();
  preparing->prepareDataOnly = true;
  // The two preparing runs stack levels 1 and 2. The first sending run reports 2 and drops 1 with
  // it, so the second finds nothing to send.
  for (const Ptr<LevelDriver> driver : {preparing, preparing, sending, sending}) driver->Do();
  EXPECT_THAT(analytics->Take(), ElementsAre(R"(main_ship {"ship_lv":2})"));
}

}  // namespace
}  // namespace project
