#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>

#include "base/system/this_thread.h"
#include "support/figure.h"

namespace bench {
namespace {

constexpr double kShortestSample = 0.002;
constexpr size_t kLeastRounds = 5;
constexpr size_t kMostRounds = 401;
constexpr double kPatience = 5;

double Best(const std::vector<double>& samples) { return std::ranges::min(samples); }

}  // namespace

bool OnceEach() {
  static const bool once = std::getenv("ISLAND_BENCH_ONCE") != nullptr;
  return once;
}

namespace {

/// With ISLAND_BENCH_SAMPLES set, each side's samples go to the error stream in the order taken, for a look at how
/// they spread.
void ShowSamples(const char* side, const std::vector<double>& samples) {
  static const bool shown = std::getenv("ISLAND_BENCH_SAMPLES") != nullptr;
  if (!shown) return;
  std::fprintf(stderr, "%s", side);
  for (const double sample : samples) std::fprintf(stderr, " %.6g", sample);
  std::fputc('\n', stderr);
}

/// Returns a function that gives the seconds of one call of `work`.
std::function<double()> Sampler(const std::function<void()>& work) {
  const auto batch = [&work](int calls) {
    return RunningSeconds([&] {
      for (int i = 0; i < calls; ++i) work();
    });
  };
  work();
  int calls = 1;
  while (!OnceEach() && batch(calls) < kShortestSample) calls *= 2;
  return [=] { return batch(calls) / calls; };
}

/// The nanoseconds that a thread has waited, runnable, for a processor since it began, from a file of the scheduler's
/// statistics: the second of its three numbers. Each read from its start is fresh.
std::optional<double> ReadWaits(int file) {
  char text[128];
  const ssize_t length = file < 0 ? -1 : pread(file, text, sizeof text - 1, 0);
  if (length <= 0) return std::nullopt;
  text[length] = 0;
  unsigned long long running = 0, waiting = 0;
  if (std::sscanf(text, "%llu %llu", &running, &waiting) != 2) return std::nullopt;
  return static_cast<double>(waiting);
}

/// The waits of every other thread of the process, by thread: those that end meanwhile drop out, and those that start
/// count from their start.
std::map<pid_t, double> OthersWaits() {
  std::map<pid_t, double> waits;
  const pid_t self = gettid();
  std::error_code missing;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", missing)) {
    const pid_t thread = std::atoi(task.path().filename().c_str());
    if (thread == self) continue;
    const int file = open((task.path() / "schedstat").c_str(), O_RDONLY | O_CLOEXEC);
    if (const std::optional<double> waited = ReadWaits(file)) waits[thread] = *waited;
    if (file >= 0) close(file);
  }
  return waits;
}

double ClockSeconds(clockid_t clock) {
  timespec time{};
  clock_gettime(clock, &time);
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

/// The seconds that the calling thread has run: the scheduler's statistics are brought up to date only now and then
/// while it runs, its clock at once.
double RanSeconds() { return ClockSeconds(CLOCK_THREAD_CPUTIME_ID); }

}  // namespace

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double WaitedSeconds() {
  const std::optional<double> waits = base::ThisThread::SecondsWaitingForAProcessor();
  if (!waits) throw base::Error("The scheduler's statistics cannot be read");
  return *waits;
}

double ProcessorSeconds(const std::function<void()>& work) {
  const double start = ClockSeconds(CLOCK_PROCESS_CPUTIME_ID);
  work();
  return ClockSeconds(CLOCK_PROCESS_CPUTIME_ID) - start;
}

double RunningSeconds(const std::function<void()>& work) {
  // The other threads are read outside the span, as reading them takes a while; the calling thread's readings lie
  // within it, so that a wait of its own just before or after it is not taken off it.
  const std::map<pid_t, double> othersBefore = OthersWaits();
  const auto start = std::chrono::steady_clock::now();
  const double waitedBefore = WaitedSeconds(), ranBefore = RanSeconds();
  work();
  const double ran = RanSeconds() - ranBefore, waited = WaitedSeconds() - waitedBefore;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  double othersWaited = 0;
  for (const auto& [thread, nanoseconds] : OthersWaits()) {
    const auto earlier = othersBefore.find(thread);
    othersWaited += (nanoseconds - (earlier == othersBefore.end() ? 0 : earlier->second)) * 1e-9;
  }
  // What the others waited for a processor held the calling thread up only while it slept, waiting for them.
  return seconds - waited - std::clamp(othersWaited, 0.0, std::max(0.0, seconds - ran - waited));
}

Bests BestsOfTimes(const std::function<double()>& work, const std::function<double()>& baseline, double share) {
  if (OnceEach()) return {work(), baseline()};
  // A first round of each, untimed as in `Sampler`: it alone meets a heap that nothing has been freed into yet, laid
  // out in the order of its making, which no later round of the same work sees again.
  work();
  baseline();
  const auto mostRounds = std::max(kLeastRounds, static_cast<size_t>(static_cast<double>(kMostRounds) * share));
  std::vector<double> workTimes, baselineTimes;
  double spent = 0;
  while (workTimes.size() < kLeastRounds || (workTimes.size() < mostRounds && spent < kPatience * share)) {
    spent += Seconds([&] {
      workTimes.push_back(work());
      baselineTimes.push_back(baseline());
    });
  }
  ShowSamples("work", workTimes);
  ShowSamples("baseline", baselineTimes);
  return {Best(workTimes), Best(baselineTimes)};
}

void Bests::Include(const Bests& other) {
  work = std::min(work, other.work);
  baseline = std::min(baseline, other.baseline);
}

double RatioOfTimes(const std::function<double()>& work, const std::function<double()>& baseline) {
  return BestsOfTimes(work, baseline).Ratio();
}

double Ratio(const std::function<void()>& work, const std::function<void()>& baseline) {
  return RatioOfTimes(Sampler(work), Sampler(baseline));
}

}  // namespace bench
