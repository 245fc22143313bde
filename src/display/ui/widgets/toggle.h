#pragma once

#include "display/common.h"
#include "display/ui/widgets/selectable.h"

namespace display {

/// A switch that a click turns over.
class Toggle : public Selectable, public IPointerClick {
  REFLECTED(Toggle);

 public:
  bool IsOn() const { return m_IsOn; }
  void SetOn(bool on);
  /// For every change, by click or by code.
  Event<bool> OnValueChanged;

  void OnPointerClick(PointerEvent& event) override;

  /// Seen only while the toggle is on.
  Weak<Graphic> checkmark;

 private:
  void ShowValue() override;

  bool m_IsOn = false;
};

}  // namespace display
