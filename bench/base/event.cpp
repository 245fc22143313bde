#include <thread>

#include "support/figure.h"

namespace base {
namespace {

constexpr int kRaisesPerSample = 1000;

struct RaiseCounter : RefCounted {
  void Count(int amount) { total += amount; }
  int total = 0;
};

FIGURE("event.raise", 3) {
  // The C library's locks cost next to nothing until a process has had a second thread, and the game always has.
  std::thread([] {}).join();

  const Ref<RaiseCounter> counter = Make<RaiseCounter>();
  Event<int> event;
  event.Add(counter, &RaiseCounter::Count);
  std::mutex mutex;
  std::function<void(int)> function = [&](int amount) { counter->Count(amount); };
  Keep(function);

  const auto raise = [&] {
    for (int i = 0; i < kRaisesPerSample; ++i) event.Raise(i);
  };
  const auto call = [&] {
    for (int i = 0; i < kRaisesPerSample; ++i) {
      const std::scoped_lock lock(mutex);
      function(i);
    }
  };
  return Ratio(raise, call);
}

}  // namespace
}  // namespace base
