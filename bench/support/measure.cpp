#include <chrono>
#include <fstream>

#include "support/figure.h"

namespace bench {
namespace {

constexpr double kShortestSample = 0.002;
constexpr size_t kLeastRounds = 5;
constexpr size_t kMostRounds = 41;
constexpr double kPatience = 5;

double Median(std::vector<double> samples) {
  std::ranges::sort(samples);
  return samples[samples.size() / 2];
}

/// Returns a function that gives the seconds of one call of `work`.
std::function<double()> Sampler(const std::function<void()>& work) {
  const auto batch = [&work](int calls) {
    return Seconds([&] {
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
  // The second of the three numbers is the nanoseconds that the thread has waited, runnable, for a processor.
  std::ifstream stats("/proc/thread-self/schedstat");
  uint64_t running = 0, waiting = 0;
  if (!(stats >> running >> waiting)) throw base::Error("The scheduler's statistics cannot be read");
  return static_cast<double>(waiting) * 1e-9;
}

double RunningSeconds(const std::function<void()>& work) {
  const double before = WaitedSeconds();
  const double seconds = Seconds(work);
  return seconds - (WaitedSeconds() - before);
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
  return Median(workTimes) / Median(baselineTimes);
}

double Ratio(const std::function<void()>& work, const std::function<void()>& baseline) {
  return RatioOfTimes(Sampler(work), Sampler(baseline));
}

}  // namespace bench
