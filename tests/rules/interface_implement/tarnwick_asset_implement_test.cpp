#include "rules/interface_implement/tarnwick_asset_implement.h"

#include <latch>

#include "rules/common.h"
#include "rules/table/container.schema.h"
#include "rules/table/resource.schema.h"
#include "startup/startup.h"
#include "support/rules/recorded_analytics.h"
#include "support/rules/table_loader_test.h"

namespace rules {
namespace {

using startup::Startup;
using testing::ElementsAre;

using TarnwickAssetTest = TableLoaderTest;

TEST_F(TarnwickAssetTest, LoadsARowTypeOnceAtATimeAndNeedsNoThreadManager) {
  std::atomic<int> first = 0, second = 0;
  const ColumnType& rowType = BagTable::s_Table.RowType();
  loader->LoadTableData("a/Bag.txt", rowType, [&](DecodedTable rows) { first += rows.Rows().size(); });
  loader->LoadTableData("a/Bag.txt", rowType, [&](DecodedTable) { ++second; });
  TarnwickAssetImplement::AddTaskOver();
  EXPECT_FALSE(TarnwickAssetImplement::LoadOver());

  // Each round finds the threads of the one before ended, or about to end.
  Startup::Tables().Add("Bag.txt", R"({"1": {}})");
  for (int round = 1; round <= 20; ++round) {
    while (!TarnwickAssetImplement::LoadOver()) std::this_thread::yield();
    ASSERT_EQ(first, round);
    loader->LoadTableData("a/Bag.txt", rowType, [&](DecodedTable) { ++first; });
  }
  loader->Shutdown();
  EXPECT_EQ(second, 0);
}

TEST_F(TarnwickAssetTest, AMissingTableIsDeliveredEmptyAndAMalformedOneNotAtAll) {
  std::atomic<int> missingRows = -1, malformed = 0;
  loader->LoadTableData("a/Resource.txt", ResourceTable::s_Table.RowType(),
                        [&](DecodedTable rows) { missingRows = static_cast<int>(rows.Rows().size()); });
  loader->LoadTableData("a/Bag.txt", BagTable::s_Table.RowType(), [&](DecodedTable) { ++malformed; });
  Startup::Tables().Add("Bag.txt", R"({"1": {"skin": 3}})");
  Startup::Tables().Finish();
  TarnwickAssetImplement::AddTaskOver();
  WaitUntil(&TarnwickAssetImplement::LoadOver);
  loader->Shutdown();
  EXPECT_EQ(missingRows, 0);
  EXPECT_EQ(malformed, 0);
  EXPECT_THAT(TakeErrors(), testing::UnorderedElementsAre("表格资源不存在: Resource.txt",
                                                          testing::HasSubstr("Bag.txt: row 1, column skin")));
}

TEST_F(TarnwickAssetTest, ACallbackThatThrowsAnythingStillEndsItsLoad) {
  loader->LoadTableData("a/Bag.txt", BagTable::s_Table.RowType(), [](DecodedTable) { throw 7; });
  Startup::Tables().Add("Bag.txt", R"({"1": {}})");
  TarnwickAssetImplement::AddTaskOver();
  WaitUntil(&TarnwickAssetImplement::LoadOver);
  loader->Shutdown();
  EXPECT_EQ(TakeErrors().size(), 1u);
}

TEST_F(TarnwickAssetTest, ATextThatComesAfterTheShutdownIsDropped) {
  // One table's text arrives after the loader was shut down, the other's never does and is answered by the end of
  // the archive: neither reaches its callback, and neither counts as loading any more.
  std::atomic<int> delivered = 0;
  loader->LoadTableData("a/Bag.txt", BagTable::s_Table.RowType(), [&](DecodedTable) { ++delivered; });
  loader->LoadTableData("a/Resource.txt", ResourceTable::s_Table.RowType(), [&](DecodedTable) { ++delivered; });
  loader->Shutdown();
  Startup::Tables().Add("Bag.txt", R"({"1": {}})");
  Startup::Tables().Finish();
  TarnwickAssetImplement::AddTaskOver();
  WaitUntil(&TarnwickAssetImplement::LoadOver);
  loader->Shutdown();  // joins whatever the late text might have started
  EXPECT_EQ(delivered, 0);
  EXPECT_THAT(TakeErrors(), testing::IsEmpty());
}

TEST_F(TarnwickAssetTest, TheEndOfTheLoadsIsToldOnceThoughTwoChecksComeAfterIt) {
  Start();
  const std::shared_ptr<RecordedAnalytics> analytics = RecordedAnalytics::Start();
  // The worker is kept busy until both checks wait behind it: that of the last load, and that of the last request.
  std::latch started(1), release(1);
  ThreadManager::Instance()->DoEmergency(
      nullptr,
      [&] {
        started.count_down();
        release.wait();
      },
      "TarnwickAssetTest.Hold");
  started.wait();
  Startup::Tables().Add("Bag.txt", R"({"1": {}})");
  std::atomic<bool> delivered = false;
  loader->LoadTableData("a/Bag.txt", BagTable::s_Table.RowType(), [&](DecodedTable) { delivered = true; });
  while (!delivered) std::this_thread::yield();
  loader->Shutdown();  // its threads have ended, so the load's check is queued
  TarnwickAssetImplement::AddTaskOver();
  release.count_down();
  WaitUntil(&TarnwickAssetImplement::LoadOver);
  Settle();
  EXPECT_THAT(analytics->Take(), ElementsAre(R"(loading {"stepId":2})"));
}

// The end of the loads is told once a process, so this runs in a process of its own.
class TarnwickAssetTestInItsOwnProcess : public TarnwickAssetTest {};

TEST_F(TarnwickAssetTestInItsOwnProcess, WithNothingAskedForTheLoadsAreOverAtOnceAndForgetStartsThemOver) {
  Start();
  const std::shared_ptr<RecordedAnalytics> analytics = RecordedAnalytics::Start();
  TarnwickAssetImplement::AddTaskOver();
  EXPECT_TRUE(TarnwickAssetImplement::LoadOver());  // before the queued check has run
  Settle();
  EXPECT_THAT(analytics->Take(), ElementsAre(R"(loading {"stepId":2})"));

  // Content that starts over waits for its own tables, and its end is told again.
  TarnwickAssetImplement::Forget();
  EXPECT_FALSE(TarnwickAssetImplement::LoadOver());
  TarnwickAssetImplement::AddTaskOver();
  Settle();
  EXPECT_THAT(analytics->Take(), ElementsAre(R"(loading {"stepId":2})"));
}

}  // namespace
}  // namespace rules
