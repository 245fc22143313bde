/*
 * Works out the distance from the rectangle's anchors, pivot and size, without regard to rotation.
 */
#include "project/ui/layout/rect_transform_extension.h"

namespace project {

Vec2 RectTransformExtension::GetEdgeDistance(Ptr<const RectTransform> rectTransform, Edge edge, bool ignoreScale) {
  const Ptr<RectTransform> parent = rectTransform ? rectTransform->ParentRect() : nullptr;
  if (!parent) return {};

  const Vec3 scale = ignoreScale ? Vec3::One() : rectTransform->LocalScale();
  const Vec2 size = rectTransform->Size() * Vec2{scale.x, scale.y};
  const Vec2 anchor = (rectTransform->AnchorMin() + rectTransform->AnchorMax()) / 2;
  // With parent width 100, anchor 0.5, position 10, width 20 and pivot 0.5, near.x is 50 + 10 - 10
  // = 50 and far.x is 100 - 50 - 20 = 30.
  const Vec2 near = parent->Size() * anchor + rectTransform->AnchoredPosition() - size * rectTransform->Pivot();
  const Vec2 far = parent->Size() - near - size;
  const auto sides = static_cast<int32_t>(edge);
  return {sides & 1 ? far.x : near.x, sides & 2 ? far.y : near.y};
}

}  // namespace project
