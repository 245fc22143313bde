/*
 * Flips a flag on a click, shows it through the checkmark's alpha and reports it.
 */
#include "display/ui/widgets/toggle.h"

namespace display {

DESCRIBE(Toggle, "Engine").Field(FIELD_AS(m_IsOn, "isOn")).Field(FIELD(checkmark));

void Toggle::SetOn(bool on) {
  // Setting the same state again is silent, so handlers may echo it.
  if (std::exchange(m_IsOn, on) == on) return;
  ShowValue();
  OnValueChanged.Raise(on);
}

void Toggle::OnPointerClick(PointerEvent& event) {
  if (IsUsable()) SetOn(!m_IsOn);
}

void Toggle::ShowValue() {
  if (checkmark) checkmark->SetTint(Rgba::White().WithAlpha(m_IsOn ? 1 : 0));
}

}  // namespace display
