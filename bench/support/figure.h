// Speed limits. A figure is a ratio of two times taken in the same run, or a count, so that it means the same on any
// machine. Lower is better.
//
//     FIGURE("text.join", 13) {
//       const std::vector<int> few(1'000), many(10'000);
//       return Ratio([&] { Keep(Join(many, ",")); }, [&] { Keep(Join(few, ",")); });
//     }
#pragma once

#include <cstdint>
#include <functional>
#include <limits>

namespace bench {

/// The best time of `work` over that of `baseline`, each less what the thread waited for a processor. The two take
/// turns, so that a busy machine slows both alike, and the best of each is the one that a busy machine disturbed
/// least: what it adds only ever adds. Quick ones are repeated until the clock can time them; a call costs about
/// 2 ns, so loop inside where that would show.
///
/// With ISLAND_BENCH_SAMPLES set, each side's samples are printed on the error stream, in the order taken.
double Ratio(const std::function<void()>& work, const std::function<void()>& baseline);

/// The same for work that needs untimed preparation: each function returns the seconds that count, from `Seconds`.
/// The first call of each is not counted.
double RatioOfTimes(const std::function<double()>& work, const std::function<double()>& baseline);

/// Each side's best, for a figure whose state is made anew several times: where how one state happens to lie in memory,
/// or where its threads happen to run, sets the floor of both its sides, the best of each side over several states
/// does not hang on one of them. The turns of one state are taken as in `RatioOfTimes`, with `share` of its patience.
struct Bests {
  double work = std::numeric_limits<double>::infinity(), baseline = std::numeric_limits<double>::infinity();
  /// The better of each side.
  void Include(const Bests& other);
  double Ratio() const { return work / baseline; }
};
Bests BestsOfTimes(const std::function<double()>& work, const std::function<double()>& baseline, double share = 1);
double Seconds(const std::function<void()>& work);
/// The same, less the time that the calling thread waited for a processor while it could have run, and what the
/// process's other threads waited for one while it slept, as far as it slept: what a busy machine's preemptions add to
/// it, on its own thread or on one that it waits for, is left out, while the work and the waits count.
double RunningSeconds(const std::function<void()>& work);
/// The processor time of all the process's threads while `work` runs: for work that its threads hand to each other,
/// one waiting while another works, so that a wait for a processor, on whichever thread it falls, is no part of it.
double ProcessorSeconds(const std::function<void()>& work);
/// The seconds that the calling thread has waited, runnable, for a processor since it began: for a span that starts
/// and ends on another thread than the one that measures.
double WaitedSeconds();

/// How often `work` calls `operator new`, on any thread.
double Allocations(const std::function<void()>& work);
/// How many bytes it asks for in all.
double AllocatedBytes(const std::function<void()>& work);

/// With ISLAND_BENCH_ONCE set, each side runs once and no figure is held to its limit: a run that only shows that every
/// figure can still be taken, as the content and the code it measures change, in any build.
bool OnceEach();

/// Keeps the optimiser from dropping the computation of `value`.
template <class T>
void Keep(const T& value) {
  asm volatile("" : : "r"(&value) : "memory");
}

bool RegisterFigure(const char* name, double limit, double (*measure)());

}  // namespace bench

/// Each figure is measured in a process of its own.
#define FIGURE(name, limit) FIGURE_NUMBERED(name, limit, __COUNTER__)
#define FIGURE_NUMBERED(name, limit, number) FIGURE_DEFINED(name, limit, number)
#define FIGURE_DEFINED(name, limit, number)                                                                 \
  using namespace ::bench;                                                                                  \
  static double MeasureFigure##number();                                                                    \
  [[maybe_unused]] static const bool kFigure##number = RegisterFigure(name, limit, &MeasureFigure##number); \
  static double MeasureFigure##number()
