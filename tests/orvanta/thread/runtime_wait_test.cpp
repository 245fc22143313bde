#include <gtest/gtest-spi.h>

#include <ctime>
#include <thread>

#include "support/orvanta/runtime_fixture.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;

double ThreadSeconds() {
  timespec time{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

class RuntimeWaitTest : public RuntimeTest {
 protected:
  RuntimeWaitTest() {
    Start();
    GiveUpAfter(40, 0.1);
  }

  /// Steps until `condition`, which is asked once a frame; the error it gave up with, or "".
  std::string StepUntilGivenUp(const Condition& condition) {
    testing::TestPartResultArray failures;
    std::string error;
    {
      testing::ScopedFakeTestPartResultReporter reporter(
          testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
      try {
        StepUntil(condition), line = __LINE__;
      } catch (const Error& given) {
        error = given.what();
      }
    }
    if (error.empty()) return "";
    // The failure names the wait that gave up.
    EXPECT_EQ(failures.size(), 1);
    if (failures.size() == 1) {
      EXPECT_EQ(failures.GetTestPartResult(0).line_number(), line);
      EXPECT_STREQ(failures.GetTestPartResult(0).file_name(), __FILE__);
    }
    return error;
  }

  int line = 0;
  int asked = 0;
};

TEST_F(RuntimeWaitTest, ASlowWaitThatMovesDoesNotGiveUpAndAStuckOneDoes) {
  // Asleep between frames, as a busy machine leaves the process: five times the processor time the wait may take.
  EXPECT_EQ(StepUntilGivenUp([&] {
              std::this_thread::sleep_for(50ms);
              return ++asked == 10;
            }),
            "");
  EXPECT_EQ(asked, 10);

  // No frame brings it closer.
  asked = 0;
  EXPECT_EQ(StepUntilGivenUp([&] { return ++asked, false; }), "The test gave up waiting");
  EXPECT_EQ(asked, 41);

  // A thread that runs without end, in fewer frames than the limit.
  asked = 0;
  EXPECT_EQ(StepUntilGivenUp([&] {
              ++asked;
              for (const double start = ThreadSeconds(); ThreadSeconds() - start < 0.02;) {
              }
              return false;
            }),
            "The test gave up waiting");
  EXPECT_GE(asked, 5);
  EXPECT_LT(asked, 40);
}

}  // namespace
}  // namespace orvanta
