#pragma once

#include "binding/common.h"
#include "binding/renderer/renderer.h"

namespace display {
class Slider;
}  // namespace display

namespace binding {

/// Shows a number on a slider, and reports when it reaches 1. Only a frame's last value counts for that.
class DRSlider : public RendererOf<Double> {
  REFLECTED(DRSlider);

 public:
  Weak<Slider> targetSlider;

  /// Callbacks run two frames after the write, the newest first. One that is there already is ignored.
  void RegisterFilledCallback(Action callback);
  void UnRegisterFilledCallback(const Action& callback) { std::erase(m_FilledCallback, callback); }

 protected:
  void Initialize() override;
  void Execute() override;

 private:
  static constexpr float kNothingPending = -1;

  void OnCreated() override;
  void OnSliderValueChange();

  float m_Value = kNothingPending;
  float m_OldValue = 0;
  std::vector<Action> m_FilledCallback;
};

}  // namespace binding
