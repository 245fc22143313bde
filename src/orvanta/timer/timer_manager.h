#pragma once

#include "orvanta/base/deferred_call.h"
#include "orvanta/base/singleton.h"
#include "orvanta/common.h"

namespace orvanta {

/// Runs actions on the main thread after a delay, on a grain of 50 ms of real time. Any thread may call it.
class TimerManager : public SingletonOf<TimerManager> {
  REFLECTED(TimerManager);

 public:
  /// May take the tick's time, in milliseconds since the application started.
  using TimerAction = Callback<void(uint32_t tick)>;

  /// Runs `action` `start` ms after the last tick, then every `interval` ms: `repeat` times in all, or for ever when
  /// that is 0 or less. Runs missed in a long frame are skipped, and count. The timer ends with its owner (see
  /// deferred_call.h). Returns its id; 0 when there is no timer yet, or a repeating timer has no interval.
  static uint32_t Add(const auto& owner, uint32_t start, uint32_t interval, int32_t repeat, auto action,
                      ProfilerTag profilerTag) {
    return Schedule(deferred::OwnerOf(owner), start, interval, repeat, deferred::Bind(owner, std::move(action)),
                    profilerTag);
  }
  /// A timer that the tick in progress has already collected still runs in that tick.
  static void Remove(uint32_t timeId);
  static bool IsRunning(uint32_t timeId);

  int32_t Priority() const override { return kFirstPriority; }

 protected:
  void Initialize() override;
  void Shutdown() override;

 private:
  static uint32_t Schedule(RefCounted* owner, uint32_t start, uint32_t interval, int32_t repeat, TimerAction action,
                           ProfilerTag profilerTag);
};

}  // namespace orvanta
