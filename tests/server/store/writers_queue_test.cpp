// The turns at writing the shared file: who waits, for how long, and what a turn left by a holder that is gone becomes.
#include "server/store/writers_queue.h"

#include <unistd.h>

#include <latch>
#include <thread>

#include "base/system/clock.h"
#include "support/base/in_child.h"
#include "support/base/temp_folder.h"

namespace server {
namespace {

using std::chrono::milliseconds;

TEST(WritersQueues, AWriterWaitsForTheTurnUntilItsPatienceIsOverAndTheTurnThenPassesOn) {
  const TempFolder folder;
  const Path file = folder / "shared.sqlite-writers";
  WritersQueue mine(file);
  std::latch holding(1), done(1);
  std::jthread other([&] {
    WritersQueue theirs(file);
    const WritersQueue::Turn turn = theirs.Take(milliseconds(1000));
    EXPECT_TRUE(turn);
    holding.count_down();
    done.wait();
  });
  holding.wait();
  double start = Clock::Seconds();
  EXPECT_FALSE(mine.Take(milliseconds(200)));
  EXPECT_GE(Clock::Seconds() - start, 0.19);
  done.count_down();
  other.join();
  start = Clock::Seconds();
  const WritersQueue::Turn turn = mine.Take(milliseconds(1000));
  EXPECT_TRUE(turn);
  EXPECT_LT(Clock::Seconds() - start, 0.1);

  // One that this thread holds already, through another connection to the file, it is told of at once.
  WritersQueue again(file);
  start = Clock::Seconds();
  EXPECT_FALSE(again.Take(milliseconds(1000)));
  EXPECT_LT(Clock::Seconds() - start, 0.1);
}

TEST(WritersQueues, TheTurnOfAProcessThatEndedInItPassesOnAtOnce) {
  const TempFolder folder;
  const Path file = folder / "shared.sqlite-writers";
  WritersQueue mine(file);
  EXPECT_TRUE(base::InChild([&]() -> int {
    WritersQueue theirs(file);
    const WritersQueue::Turn turn = theirs.Take(milliseconds(1000));
    // Ended with the turn held.
    _exit(turn ? 0 : 1);
  }));
  const double start = Clock::Seconds();
  const WritersQueue::Turn turn = mine.Take(milliseconds(2000));
  EXPECT_TRUE(turn);
  EXPECT_LT(Clock::Seconds() - start, 0.5);
}

TEST(WritersQueues, AFileLeftByAnotherBootOrDamagedIsMadeAnew) {
  const TempFolder folder;
  const Path file = folder / "shared.sqlite-writers";
  std::string held;
  {
    WritersQueue first(file);
    const WritersQueue::Turn turn = first.Take(milliseconds(1000));
    held = ReadFile(file);
  }
  // As a holder of another boot left it, which nobody would ever let go: the boot's name follows the file's mark.
  std::string otherBoot = held;
  std::string boot(40, '\0');
  boot.replace(0, 12, "another boot");
  otherBoot.replace(8, boot.size(), boot);
  for (const std::string& left : {otherBoot, std::string("turns"), std::string()}) {
    folder.Write("shared.sqlite-writers", left);
    WritersQueue queue(file);
    const double start = Clock::Seconds();
    const WritersQueue::Turn turn = queue.Take(milliseconds(1000));
    EXPECT_TRUE(turn) << left.size();
    EXPECT_LT(Clock::Seconds() - start, 0.1) << left.size();
  }
}

}  // namespace
}  // namespace server
