#pragma once

#include "display/ui/rect_transform.h"
#include "forms/common.h"

namespace forms {

/// These set the size delta: what the rectangle has beyond the span of its anchors.
struct RectTransformExtension {
  static void SetWidth(Ptr<RectTransform> rt, float width) { SetSize(rt, width, rt->SizeDelta().y); }
  static void SetHeight(Ptr<RectTransform> rt, float height) { SetSize(rt, rt->SizeDelta().x, height); }
  static void SetSize(Ptr<RectTransform> rt, float width, float height) { rt->SetSizeDelta({width, height}); }
};

}  // namespace forms
