#include "rules/logic/probability_ensure.h"
#include "base/system/random.h"
#include "rules/common.h"
#include "support/base/clock_seeded.h"
#include "support/orvanta/runtime_fixture.h"
#include "support/rules/tables.h"

namespace rules {
namespace {

class ProbabilityEnsure : public RuntimeTest {
 protected:
  ProbabilityEnsure() {
    InstallGameContent(R"(
table EnsureTable
  1  ensure_against=2 ensure=3 probability=0 increasing_probability=0
  2  ensure_against=0 ensure=1
  3  ensure_against=1 ensure=4 probability=1_000_000
  4  ensure_against=0 ensure=0 probability=300_000 increasing_probability=100_000)");
  }

  /// The hits, and the counter afterwards.
  static std::pair<int, int64_t> Roll(int64_t tid, int64_t counter, uint32_t count) {
    const Ref<Int64> property = Int64::New(counter);
    int hits = 0;
    TarnwickProbabilityEnsure::CalcEnsure(property, tid, count, [&] { ++hits; });
    return {hits, property->Value()};
  }
};

TEST_F(ProbabilityEnsure, TheLastTryOfACycleAlwaysHits) {
  const std::tuple<int64_t, int64_t, uint32_t, std::pair<int, int64_t>> cases[] = {
      {1, 0, 5, {1, 0}},
      {1, 4, 1, {1, 0}},
      {1, 3, 0, {0, 3}},
      {2, 7, 3, {3, 0}},
      {3, 0, 5, {4, 0}},
      {9, 4, 3, {0, 4}},
      {1, INT64_MAX, 1, {0, INT64_MAX % 5}},  // a counter that a sync set at its largest stays there, not below 0
  };
  for (const auto& [tid, counter, count, expected] : cases) {
    EXPECT_EQ(Roll(tid, counter, count), expected) << "rule " << tid << " from " << counter;
  }
}

TEST_F(ProbabilityEnsure, WithoutACycleTheDrawAloneDecides) {
  // Chances 30%, 40% and 50% for the tries at 0, 1 and 2, all drawn from one generator seeded with the clock's ticks:
  // the clock is moved to a tick whose draws fall as wanted, and the shared generator, scripted the other way, has no
  // say.
  const auto draws = [](Random& random) {
    std::vector<int64_t> drawn;
    for (int i = 0; i < 3; ++i) drawn.push_back(random.Int64(0, TarnwickProbabilityEnsure::PROBABILITY_BASE));
    return drawn;
  };
  MoveClockUntil([&](Random& random) {
    const auto drawn = draws(random);
    return drawn[0] < 300'000 && drawn[1] >= 400'000 && drawn[2] < 500'000;
  });
  Random::Script({0.9, 0.1, 0.9});
  EXPECT_EQ(Roll(4, 0, 3), (std::pair<int, int64_t>{2, 3}));
  MoveClockUntil([&](Random& random) {
    const auto drawn = draws(random);
    return drawn[0] >= 300'000 && drawn[1] >= 400'000 && drawn[2] >= 500'000;
  });
  Random::Script({0.0, 0.0, 0.0});
  EXPECT_EQ(Roll(4, 0, 3), (std::pair<int, int64_t>{0, 3}));
  Random::Script({});
}

}  // namespace
}  // namespace rules
