#include "display/ui/widgets/button.h"

namespace engine {

DESCRIBE(Button, "Engine");

void Button::OnPointerClick(PointerEvent& event) {
  if (IsUsable()) OnClick.Raise();
}

}  // namespace engine
