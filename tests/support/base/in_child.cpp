#include "support/base/in_child.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace base {

testing::AssertionResult InChild(const std::function<int()>& body, int seconds) {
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
