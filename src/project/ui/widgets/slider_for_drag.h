#pragma once

#include "display/ui/widgets/slider.h"
#include "project/common.h"

namespace project {

/// A slider that moves only when it is dragged, and reports the pointer's doings with its value.
class SliderForDrag : public Slider, public IBeginDrag, public IEndDrag {
  REFLECTED(SliderForDrag);

 public:
  void OnPointerDown(PointerEvent&) override { PointDownEvent(Value()); }
  void OnBeginDrag(PointerEvent&) override { DragBeginEvent(Value()); }
  void OnEndDrag(PointerEvent&) override { DragEndEvent(Value()); }

  Event<float> PointDownEvent, DragBeginEvent, DragEndEvent;
};

}  // namespace project
