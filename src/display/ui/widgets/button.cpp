/*
 * Passes a pointer click on as OnClick while the button is usable.
 */
#include "display/ui/widgets/button.h"

namespace display {

DESCRIBE(Button, "Engine");

void Button::OnPointerClick(PointerEvent& event) {
  if (IsUsable()) OnClick.Raise();
}

}  // namespace display
