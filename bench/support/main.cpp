// Usage: bench_<library> [PREFIX]. Fails when a figure misses its limit or cannot be measured.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/system/log.h"
#include "support/base/sandbox.h"
#include "support/figure.h"

namespace bench {
namespace {

struct Figure {
  double limit;
  double (*measure)();
};

constexpr int kMissed = 3;
constexpr int kHighestPriority = -20;

/// Takes the highest priority that this process may, before any thread starts, so that the figures' threads (which
/// inherit it) share their processors with a busy machine's other work as little as the system allows: what another
/// process's turn costs a side is not only its wait, which `RunningSeconds` takes off, but the caches it refills.
/// Says so once where the figures have to run as they were started.
void TakeHighestPriority() {
  if (setpriority(PRIO_PROCESS, 0, kHighestPriority) == 0) return;
  rlimit limit{};
  // Without the right to raise it at will, the soft limit of RLIMIT_NICE says how far a process may: 20 - limit.
  if (getrlimit(RLIMIT_NICE, &limit) == 0 && limit.rlim_cur > 20 && limit.rlim_cur <= 40 &&
      setpriority(PRIO_PROCESS, 0, 20 - static_cast<int>(limit.rlim_cur)) == 0)
    return;
  std::fputs("The figures run at the priority they were started with: on a busy machine they may move with its load.\n",
             stderr);
}

std::map<std::string, Figure>& Figures() {
  static std::map<std::string, Figure> figures;
  return figures;
}

int Measure(const std::string& name, const Figure& figure) {
  base::EnterSandbox();
  base::Log::SetEcho(false);
  if (std::getenv("ISLAND_BENCH_SAMPLES")) std::fprintf(stderr, "figure %s\n", name.c_str());
  const double value = figure.measure();
  const bool ok = OnceEach() || value <= figure.limit;
  // A small figure shows two more decimals, or one step of its last would be a fifth of it.
  const char* shown = std::abs(value) >= 0.1 || value == 0 ? "{0} {1:0.###} {2} {3}" : "{0} {1:0.#####} {2} {3}";
  std::puts(base::Format(shown, name, value, figure.limit, ok ? "ok" : "MISS").c_str());
  return ok ? 0 : kMissed;
}

bool MeasureInChild(const std::string& name, const Figure& figure) {
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) std::exit(Measure(name, figure));
  int status = 0;
  const bool exited = child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status);
  if (exited && WEXITSTATUS(status) == 0) return true;
  if (!exited || WEXITSTATUS(status) != kMissed)
    std::puts(base::Format("{0} crashed {1} MISS", name, figure.limit).c_str());
  return false;
}

}  // namespace

bool RegisterFigure(const char* name, double limit, double (*measure)()) {
  if (!Figures().try_emplace(name, Figure{limit, measure}).second)
    throw base::Error(base::Format("Two figures are named {0}", name));
  return true;
}

}  // namespace bench

int main(int argc, char** argv) {
  bench::TakeHighestPriority();
  bool allOk = true;
  for (const auto& [name, figure] : bench::Figures()) {
    if (name.starts_with(argc > 1 ? argv[1] : "")) allOk &= bench::MeasureInChild(name, figure);
  }
  return allOk ? 0 : 1;
}
