#include <numeric>

#include "base/system/clock.h"
#include "base/system/random.h"
#include "binding/common.h"
#include "binding/provider/provider_test.h"

namespace binding {
namespace {

using RandomElementDraws = BindingTest;

/// Each draw seeds a generator of its own with the local clock's 100-nanosecond ticks, modulo 2147483647: two random
/// elements drawn in one tick are the same one, and a draw does not move the game's shared generator.
TEST_F(RandomElementDraws, DrawsOfOneTickAreEqual) {
  Numbers numbers(1000);
  std::iota(numbers.begin(), numbers.end(), 0);
  const Ref<List<Int64>> list = NumberList(numbers);
  const auto draw = [&] {
    return Shown<Int64>(AddBound("DPListElementByRandom",
                                 {{"dataProvider", Given(list)}, {"stateDataProvider", Given(Boolean::New())}}));
  };
  const auto seeded = [] { return Random(static_cast<uint64_t>(Clock::LocalTicks() % 2147483647)).Int32(0, 1000); };

  const int64_t first = draw();
  EXPECT_EQ(draw(), first);
  EXPECT_EQ(first, seeded());
  Clock::Advance(100e-9);
  EXPECT_EQ(draw(), seeded());
}

}  // namespace
}  // namespace binding
