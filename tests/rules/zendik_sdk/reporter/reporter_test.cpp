/*
 * Sends records through the event reporters and compares the text that reaches a recording
 * analytics service. ReportEvent takes a record, lets the reporter's OnReport add properties, and
 * hands the event on under its name. Take returns the events as name and JSON, in the order of
 * sending and with the properties in the order of adding, so the expected strings depend on both.
 * Mistakes in a record are checked through the logged errors.
 */
#include "rules/common.h"
#include "rules/network/network_manager.h"
#include "rules/zendik_sdk/reporter/farming_reporters.h"
#include "rules/zendik_sdk/reporter/progress_reporters.h"
#include "rules/zendik_sdk/reporter/soda_reporters.h"
#include "rules/zendik_sdk/reporter/system_reporters.h"
#include "support/rules/game_logic_test.h"
#include "support/rules/recorded_analytics.h"

namespace rules {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class ReporterTest : public GameLogicTest {
 protected:
  // Started as a member, hence before SetUp runs.
  const std::shared_ptr<RecordedAnalytics> analytics = RecordedAnalytics::Start();
};

// The optional fields let one report leave out what another sends; twice makes OnReport add
// "number" a second time.
struct TestRecord {
  std::optional<std::string> text;
  std::optional<int64_t> number;
  std::optional<std::vector<int64_t>> list;
  bool twice = false;
};

/// Sends the record's values as they are, under the name that it is given.
struct TestReporter : EventReporterBase<TestRecord> {
  explicit TestReporter(std::string name = "test") : name(std::move(name)) {}

  std::string name;
  int reports = 0;

 private:
  std::string EventName() const override { return name; }
  void OnReport() override {
    ++reports;
    AddProperty("text", Event.text);
    AddProperty("number", Event.number);
    AddProperty("list", Event.list);
    // Neither this null nor the empty ratio below ever shows in an event, while flag shows in each
    // one.
    AddNullProperty("nothing");
    AddProperty("flag", std::optional<bool>(true));
    AddProperty("ratio", std::optional<float>());
    if (Event.twice) AddProperty("number", int64_t{99});
  }
};

TEST_F(ReporterTest, ValuesWithoutAValueAreLeftOutAndADuplicateKeepsTheFirst) {
  TestReporter reporter;
  // An empty text and an empty list are values and go out; only an absent value is left out. The
  // second "number", 99, is refused with an error and 7 stays.
  reporter.ReportEvent({.text = "", .number = 7, .list = std::vector<int64_t>(), .twice = true});
  EXPECT_THAT(TakeErrors(), ElementsAre("在事件[test]中添加上报属性[number]出错：The key is already present"));
  // The second report carries only its own properties.
  reporter.ReportEvent({.list = std::vector<int64_t>{1, 2}});
  EXPECT_THAT(analytics->Take(), ElementsAre(R"(test {"text":"","number":7,"list":[],"flag":true})",
                                             R"(test {"list":[1,2],"flag":true})"));
}

TEST_F(ReporterTest, ANamelessReporterMakesNoPropertiesAndNothingGoesOutBeforeTheSdkIsUp) {
  TestReporter nameless("");
  nameless.ReportEvent({.number = 1});
  // Without a name OnReport is not even called.
  EXPECT_EQ(nameless.reports, 0);
  EXPECT_THAT(TakeErrors(), ElementsAre("上报属性名称不应为空！"));

  InitializerForZendikSdk::Initialized = false;
  TestReporter early;
  early.ReportEvent({.number = 1});
  // Here the properties are still gathered; the event is then dropped without an error.
  EXPECT_EQ(early.reports, 1);
  EXPECT_THAT(analytics->Take(), ElementsAre());
  EXPECT_THAT(TakeErrors(), ElementsAre());
}

TEST_F(ReporterTest, PropertiesAreLookedUpAndConverted) {
  // The insect's kind is the type listed beside INSECT. Resource 1 has none, so its event lacks
  // bettle_type; resource 2 has two, so 901, the first, is sent and an error is logged.
  Install("table ResourceTable\n  1  type=[ResourceTypeCode.INSECT]\n  2  type=[ResourceTypeCode.INSECT, 901, 902]");
  InsectEventReporter::Reporter.ReportEvent({InsectEventReporter::EventType::Get, 0, 1});
  InsectEventReporter::Reporter.ReportEvent({InsectEventReporter::EventType::Use, 5, 2});
  // The fields that are not set go out as zeros, and the resource 0, which has no row, gives an
  // empty resource_type.
  ResourceEventReporter().ReportEvent({.num = 50, .balance = 150});
  PlantingEventReporter::Reporter.ReportEvent({PlantingEventReporter::EventType::Harvest, 4, true});
  ButtonClickEventReporter().ReportEvent({ButtonClickEventReporter::ButtonType::Letter, "3"});
  EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("昆虫类型[2]超过1种")));
  // Event types go out as numbers and the giant flag as 1, but the button's type goes out as a
  // Chinese word.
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
  // Both tasks take soda 8 as input. The order has only started and still wants it, so
  // is_pelican_order is 1; the main task is over, so is_mssion_order is 0. Soda 9 is in no input
  // and gets 0 for both.
  LogIn({}, {MakeTask(1, TaskState::Start, 1), MakeTask(2, TaskState::Over)});
  // The way of entry is static, not part of the record, so both events below carry the same 3.
  SodaEventReporter::EnterWay = SodaEventReporter::Way::Sell;
  SodaEventReporter::Reporter.ReportEvent({SodaEventReporter::EventType::Produce, 8});
  SodaEventReporter::Reporter.ReportEvent({SodaEventReporter::EventType::Sell, 9});
  EXPECT_THAT(
      analytics->Take(),
      ElementsAre(R"(soda {"soda_action":1,"soda_id":8,"is_pelican_order":1,"is_mssion_order":0,"enter_way":3})",
                  R"(soda {"soda_action":2,"soda_id":9,"is_pelican_order":0,"is_mssion_order":0,"enter_way":3})"));
}

TEST_F(ReporterTest, TheConnectionsFaultsGoOutAsNetworkErrors) {
  // The network code reports through this hook, which the test does not set itself; stopping here
  // avoids a call through an empty one.
  ASSERT_NE(NetworkManager::ReportToAnalytics, nullptr);
  NetworkManager::ReportToAnalytics({NetworkFault::EventType::Timeout, NetworkFault::Action::Game, 1201});
  // Timeout is sent as 1 and Game as 2; the request's number passes unchanged.
  EXPECT_THAT(analytics->Take(), ElementsAre(R"(network_error {"error_type":1,"scene":2,"request_type":1201})"));
}

}  // namespace
}  // namespace rules
