/*
 * Feeds point totals through one rank control and reads back the rank row, the points within the
 * rank, the points that the rank spans and the full flag from the storages it writes.
 */
#include "project/common.h"
#include "support/binding/screen_test.h"
#include "support/rules/tables.h"

namespace project {
namespace {

using ManagementScaleControls = ScreenTest;

TEST_F(ManagementScaleControls, TheRankOfATotalAndThePointsWithinIt) {
  InstallGameContent(R"(
table ManagementScaleRankTable
  1  rank_point=10
  2  rank_point=100
  3  rank_point=300)");
  std::string stores;
  for (const char* name : {"Points", "Tid", "In", "Up"})
    stores += Format(R"("{0}": {{"components": {{"DPStorageForInt64": {{}}}}}}, )", name);
  Show(stores + R"("Full": {"components": {"DPStorageForBool": {}}},
      "Rank": {"components": {"DCManagementScaleRank": {"pointDataProvider": "/Points", "tidStorage": "/Tid",
        "inRankPointStorage": "/In", "rankUpPointStorage": "/Up", "fullLevelStateStorage": "/Full"}}})");
  // A rank starts at its own rank_point: 150 lies in row 2, 150-100=50 points in, of 300-100=200.
  // Below the first row the tid is 0 and the span is 10. In the last row both figures are 1.
  const std::tuple<int64_t, int64_t, int64_t, int64_t, bool> cases[] = {
      {150, 2, 50, 200, false}, {300, 3, 1, 1, true}, {99, 1, 89, 90, false},
      {5, 0, 5, 10, false},     {400, 3, 1, 1, true}, {10, 1, 0, 90, false},
  };
  for (const auto& [total, tid, in, up, full] : cases) {
    Store("Points", total);
    EXPECT_EQ(std::tuple(Stored<Int64>("Tid"), Stored<Int64>("In"), Stored<Int64>("Up"), Stored<Boolean>("Full")),
              std::tuple(tid, in, up, full))
        << total;
  }
}

}  // namespace
}  // namespace project
