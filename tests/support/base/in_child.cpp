#include "support/base/in_child.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ISLAND_IN_CHILD_SANITIZED
#endif
#endif

namespace base {

testing::AssertionResult InChild(const std::function<int()>& body, int seconds) {
#ifdef ISLAND_IN_CHILD_SANITIZED
  // The thread sanitizer ends a child forked from a process with threads as soon as the child starts one, and fails
  // one that exits with a thread still at work, as a child that is cut short does: what it would tell is the
  // sanitizer's, so the other builds tell it.
  GTEST_MESSAGE_("not run in a forked child under the thread sanitizer", testing::TestPartResult::kSkip);
  return testing::AssertionSuccess();
#endif
  const pid_t child = fork();
  if (child < 0) return testing::AssertionFailure() << "cannot fork";
  if (child == 0) _exit(body());
  int status = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return testing::AssertionFailure() << "the child still runs after " << seconds << " s";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!WIFEXITED(status)) return testing::AssertionFailure() << "the child ended by signal " << WTERMSIG(status);
  if (WEXITSTATUS(status) != 0) return testing::AssertionFailure() << "the child answered " << WEXITSTATUS(status);
  return testing::AssertionSuccess();
}

}  // namespace base
