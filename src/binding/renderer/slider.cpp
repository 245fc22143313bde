#include "binding/renderer/slider.h"

#include "display/ui/widgets/slider.h"
#include "orvanta/utility/routine_utility.h"

namespace binding {

DESCRIBE(DRSlider, "Tarnwick.DataRenderer").With(Requires<Slider>()).Field(FIELD(targetSlider));

void DRSlider::RegisterFilledCallback(Action callback) {
  if (callback && std::ranges::count(m_FilledCallback, callback) == 0) m_FilledCallback.push_back(std::move(callback));
}

void DRSlider::OnCreated() {
  if (targetSlider) targetSlider->SetValue(0);
}

void DRSlider::Initialize() {
  m_Value = kNothingPending;
  ValueRenderer::Initialize();
}

void DRSlider::Execute() {
  if (m_Value < 0) RoutineUtility::DelayOneFrame(this, &Self::OnSliderValueChange, "DRSlider.Execute");
  m_Value = static_cast<float>(*dataProvider);
  targetSlider->SetValue(m_Value);
}

void DRSlider::OnSliderValueChange() {
  constexpr float kLeastChange = 1e-5f;
  constexpr float kNearlyFull = 0.99999f;
  const float value = std::exchange(m_Value, kNothingPending);
  if (!(value >= 0 && std::abs(value - m_OldValue) > kLeastChange)) return;
  if (std::exchange(m_OldValue, value) >= kNearlyFull || value < 1) return;
  std::for_each(m_FilledCallback.rbegin(), m_FilledCallback.rend(), [this](const Action& callback) {
    RoutineUtility::DelayOneFrame(this, callback, "DRSlider.OnSliderValueChange");
  });
}

}  // namespace binding
