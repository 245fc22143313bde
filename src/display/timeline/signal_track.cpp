/*
 * Calls methods at set times. On loading, the track resolves each signal's text to a class and a
 * method and sorts the signals by time, which both End and the mixer rely on. The mixer walks its
 * own copy with one index, so each playing starts again from the first signal.
 */
#include "base/text/text.h"
#include "display/animation/reading.h"
#include "display/timeline/timeline.h"
#include "engine/assets/field_reader.h"

namespace display {
namespace {

struct TimelineSignal {
  RECORD(TimelineSignal);

  double time = 0;
  /// "Class:Method"
  std::string call;

  // Filled in by OnLoaded, not read from the file; Send uses both without a check.
  const TypeInfo* receiver = nullptr;
  const MethodInfo* method = nullptr;
};
DESCRIBE(TimelineSignal, "Engine").Field(FIELD(time)).Field(FIELD(call));

class SignalMixer : public TimelineMixer {
 public:
  explicit SignalMixer(std::vector<TimelineSignal> signals) : m_Signals(std::move(signals)) {}

 private:
  void OnFrame() override {
    // One frame may send several: a step from 0.9 to 1.2 sends those at 1 and 1.1. If a called
    // method stops the director, the rest are not sent.
    while (m_Next < m_Signals.size() && m_Signals[m_Next].time <= Time() && !HasStopped()) {
      // The index moves on before the call, so a signal that throws is not sent again.
      Guarded([this] { Send(m_Signals[m_Next++]); });
    }
  }

  void Send(const TimelineSignal& signal) const {
    Ptr<SceneItem> receiver = Bound<SceneItem>();
    if (receiver && !signal.receiver->IsInstance(receiver.Get())) receiver = receiver->FindComponent(*signal.receiver);
    if (!receiver) return Log::Error("Nothing is bound that can receive the signal {0}", signal.call);
    signal.method->Call(receiver);
  }

  std::vector<TimelineSignal> m_Signals;
  size_t m_Next = 0;
};

/// Calls described methods of the bound object's components, each once as its time comes.
class SignalTrack : public TimelineTrack {
  REFLECTED(SignalTrack);

  std::vector<TimelineSignal> signals;

  double End() const override { return signals.empty() ? 0 : signals.back().time; }
  std::vector<const TypeInfo*> ClipTypes() const override { return {}; }
  Ref<TimelineMixer> CreateMixer() override { return Make<SignalMixer>(signals); }

  void OnLoaded() override {
    for (TimelineSignal& signal : signals) {
      RequireAmount("time", signal.time);
      const auto [className, methodName] = SplitOnce(signal.call, ':');
      signal.receiver = &FindClass(className, TypeOf<Component>());
      signal.method = signal.receiver->FindMethod(methodName);
      if (signal.method && signal.method->parameters.empty()) continue;
      throw ContentError(Format("{0} has no method \"{1}\" without parameters", className, methodName));
    }
    // Stable, so signals with equal times go out in the order in which they are written.
    std::ranges::stable_sort(signals, {}, &TimelineSignal::time);
  }
};
DESCRIBE(SignalTrack, "Engine").Field(FIELD(signals));

}  // namespace
}  // namespace display
