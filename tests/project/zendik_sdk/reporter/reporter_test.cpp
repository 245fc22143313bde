/*
 * Checks that reporter drivers of one type share a stack of prepared records: one driver fills it
 * without sending, and another sends the newest record and leaves the stack empty.
 */
#include "project/common.h"
#include "project/zendik_sdk/reporter/reporter_drivers.h"

#include "rules/zendik_sdk/reporter/progress_reporters.h"
#include "support/rules/game_logic_test.h"
#include "support/rules/recorded_analytics.h"

namespace project {
namespace {

using testing::ElementsAre;

class ReporterTest : public GameLogicTest {
 protected:
  const std::shared_ptr<RecordedAnalytics> analytics = RecordedAnalytics::Start();
};

class LevelDriver : public DRReporterDriverBase1<ShipUpgradeEventReporter, ShipUpgradeEventReporter::EventInfo> {
  REFLECTED(LevelDriver);

  // The level is the stack's size before the push plus one, so three runs give 1, 2 and 3. A
  // sending driver that prepared a record as well would report 4.
  void PrepareData() override { DataStack.push_back({.level = std::ssize(DataStack) + 1}); }
};

TEST_F(ReporterTest, ADriverSendsOnlyTheLatestPreparedRecord) {
  const Ptr<LevelDriver> preparing = SceneObject::Create("a")->AddComponent<LevelDriver>();
  const Ptr<LevelDriver> sending = SceneObject::Create("b")->AddComponent<LevelDriver>();
  preparing->prepareDataOnly = true;
  // Three records, then a report of the last and none, as the stack is empty again.
  for (const Ptr<LevelDriver> driver : {preparing, preparing, preparing, sending, sending}) driver->Do();
  EXPECT_THAT(analytics->Take(), ElementsAre(R"(main_ship {"ship_lv":3})"));
}

}  // namespace
}  // namespace project
