#include "project/bound/tasks/task_waiter.h"
#include "project/common.h"

#include "support/common.h"

namespace project {
namespace {

TEST(LevelWalk, ATotalReachesEachThresholdItEqualsAndStandsInsideTheNextLevel) {
  constexpr int64_t kThresholds[] = {10, 30, 60};
  struct Case {
    int64_t total;
    int64_t level, inLevel, span;
    bool top;
  };
  for (const Case& each : {Case{0, 0, 0, 10, false}, Case{9, 0, 9, 10, false}, Case{10, 1, 0, 20, false},
                           Case{45, 2, 15, 30, false}, Case{60, 3, 1, 1, true}, Case{99, 3, 1, 1, true}}) {
    const LevelReached reached = WalkLevels(kThresholds, each.total);
    EXPECT_EQ((std::vector<int64_t>{reached.level, reached.inLevel, reached.span}),
              (std::vector<int64_t>{each.level, each.inLevel, each.span}))
        << each.total;
    EXPECT_EQ(reached.top, each.top) << each.total;
  }
}

}  // namespace
}  // namespace project
