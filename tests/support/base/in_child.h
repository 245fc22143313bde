#pragma once

#include <functional>

namespace base {

/// Runs `body` in a forked child and gives its answer: the exit code, so that a child that stops short of its end
/// fails the test on that rather than hanging it. A child still running after `seconds` is killed, and fails.
[[nodiscard]] testing::AssertionResult InChild(const std::function<int()>& body, int seconds = 30);

}  // namespace base
