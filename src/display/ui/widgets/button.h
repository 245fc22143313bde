/*
 * A selectable widget that answers pointer clicks with one event for others to subscribe to.
 */
#pragma once

#include "display/common.h"
#include "display/ui/widgets/selectable.h"

namespace display {

class Button : public Selectable, public IPointerClick {
  REFLECTED(Button);

 public:
  Event<> OnClick;

  void OnPointerClick(PointerEvent& event) override;
};

}  // namespace display
