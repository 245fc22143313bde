#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "support/figure.h"

namespace bench {
namespace {

constexpr double kShortestSample = 0.002;
constexpr size_t kLeastRounds = 5;
constexpr size_t kMostRounds = 41;
constexpr double kPatience = 5;

double Best(const std::vector<double>& samples) { return std::ranges::min(samples); }

/// Returns a function that gives the seconds of one call of `work`.
std::function<double()> Sampler(const std::function<void()>& work) {
  const auto batch = [&work](int calls) {
    return RunningSeconds([&] {
      for (int i = 0; i < calls; ++i) work();
    });
  };
  work();
  int calls = 1;
  while (batch(calls) < kShortestSample) calls *= 2;
  return [=] { return batch(calls) / calls; };
}

}  // namespace

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double WaitedSeconds() {
  // The file describes the thread that opened it, and each read from its start is fresh: a read costs about a
  // microsecond, an opening ten.
  struct Stats {
    const int file = open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    ~Stats() {
      if (file >= 0) close(file);
    }
  };
  thread_local const Stats stats;
  char text[128];
  const ssize_t length = stats.file < 0 ? -1 : pread(stats.file, text, sizeof text - 1, 0);
  unsigned long long running = 0, waiting = 0;
  if (length > 0) text[length] = 0;
  // The second of the three numbers is the nanoseconds that the thread has waited, runnable, for a processor.
  if (length <= 0 || std::sscanf(text, "%llu %llu", &running, &waiting) != 2)
    throw base::Error("The scheduler's statistics cannot be read");
  return static_cast<double>(waiting) * 1e-9;
}

double RunningSeconds(const std::function<void()>& work) {
  // Both readings lie within the span that is timed, so that a wait just before or after it is not taken off it.
  const auto start = std::chrono::steady_clock::now();
  const double before = WaitedSeconds();
  work();
  const double waited = WaitedSeconds() - before;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() - waited;
}

double RatioOfTimes(const std::function<double()>& work, const std::function<double()>& baseline) {
  std::vector<double> workTimes, baselineTimes;
  double spent = 0;
  while (workTimes.size() < kLeastRounds || (workTimes.size() < kMostRounds && spent < kPatience)) {
    spent += Seconds([&] {
      workTimes.push_back(work());
      baselineTimes.push_back(baseline());
    });
  }
  return Best(workTimes) / Best(baselineTimes);
}

double Ratio(const std::function<void()>& work, const std::function<void()>& baseline) {
  return RatioOfTimes(Sampler(work), Sampler(baseline));
}

}  // namespace bench
