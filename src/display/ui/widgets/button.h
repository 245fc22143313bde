#pragma once

#include "display/ui/widgets/selectable.h"

namespace engine {

class Button : public Selectable, public IPointerClick {
  REFLECTED(Button);

 public:
  Event<> OnClick;

  void OnPointerClick(PointerEvent& event) override;
};

}  // namespace engine
