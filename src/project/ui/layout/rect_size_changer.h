#pragma once

#include "display/ui/rect_transform.h"
#include "project/common.h"

namespace project {

/// Announces its rectangle, in its first frame and after every change.
class RectSizeChanger : public UIComponent {
  REFLECTED(RectSizeChanger);

 public:
  Event<Rect> OnSizeChanged;

 private:
  void OnFirstFrame() override { OnRectChanged(); }
  void OnRectChanged() override { OnSizeChanged(GetRectTransform()->LocalRect()); }
};

}  // namespace project
