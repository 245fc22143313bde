/*
 * Checks that making a decoration is reported to analytics when its flow succeeds and dropped when
 * the flow fails.
 */
#include "rules/common.h"
#include "support/rules/game_logic_test.h"
#include "support/rules/recorded_analytics.h"

namespace rules::logic {
namespace {

TEST_F(GameLogicTest, ADecorationIsReportedOnceAndOnlyIfItsFlowSucceeds) {
  const auto analytics = RecordedAnalytics::Start();
  Install("table TwResourceComposeStaticTable\n  1  target=7\ntable DecorationInfoTable\n  7");
  Give({1, 2});
  // The second step makes this run fail after the report was asked for, so nothing may be sent.
  EXPECT_FALSE(RunSteps("F_DECORATE_PRODUCE_FOR_SDK FORMULA_TID=given.1\nCLIENT_PARAM_INT64"));
  // Formula 2 has no row: the flow succeeds without a report.
  EXPECT_TRUE(RunSteps("F_DECORATE_PRODUCE_FOR_SDK FORMULA_TID=given.2"));
  EXPECT_TRUE(RunSteps("F_DECORATE_PRODUCE_FOR_SDK FORMULA_TID=given.1"));
  Settle();
  const std::vector<std::string> events = analytics->Take();
  ASSERT_EQ(events.size(), 1u);
  // The id sent is the formula's target, 7, not the formula's own.
  EXPECT_TRUE(events[0].starts_with(R"(furnit_make {"funit_id":7)")) << events[0];
}

}  // namespace
}  // namespace rules::logic
