/*
 * Builds canvases, rects and images for UI tests and acts on them through screen positions, as a
 * player would. ScreenCenterOf turns an item into a pixel and IsReachable casts a ray there; Click
 * and the drags check that first, so a covered item fails the test instead of handing the input to
 * whatever covers it.
 */
#include "support/display/ui_test.h"
#include "display/common.h"

#include "display/render/components/camera.h"
#include "display/ui/canvas_raycaster.h"
#include "display/ui/ui_update.h"

namespace display {

Ptr<Canvas> AddCanvas(std::string name) {
  // Made only if there is no current one, so further canvases share the first one's event system.
  if (!EventSystem::Current()) SceneObject::Create("EventSystem")->AddComponent<EventSystem>();
  return SceneObject::Create(std::move(name))->AddComponent<CanvasRaycaster>()->FindComponent<Canvas>();
}

Ptr<RectTransform> AddRect(Ptr<SceneItem> parent, std::string name, Vec2 position, Vec2 size) {
  const Ptr<RectTransform> rect = SceneObject::Create(std::move(name), parent->Owner())->AddComponent<RectTransform>();
  rect->SetAnchoredPosition(position);
  rect->SetSizeDelta(size);
  return rect;
}

Ptr<Image> AddImage(Ptr<SceneItem> parent, std::string name, Vec2 position, Vec2 size) {
  return AddRect(parent, std::move(name), position, size)->Owner()->AddComponent<Image>();
}

Vec2 ScreenCenterOf(Ptr<SceneItem> item) {
  // Flushed first, so that the rect is read after pending UI updates. An item without a
  // RectTransform is placed through the main camera, which must then exist.
  UIUpdate::Flush();
  if (Ptr<RectTransform> rect = RectTransform::Of(item)) return rect->LocalToScreen(rect->LocalRect().Center());
  return Camera::Main()->WorldToScreen(item->GetTransform()->Position()).XY();
}

testing::AssertionResult IsReachable(Ptr<SceneItem> item) {
  const std::vector<RaycastHit> hits = Raycaster::CastAll(ScreenCenterOf(item));
  if (hits.empty()) return testing::AssertionFailure() << "nothing is hit at " << item->Owner()->Path();
  // Only the front hit counts, but it may be a descendant of the item, such as the label on a
  // button.
  if (hits.front().object->IsWithin(item->Owner())) return testing::AssertionSuccess();
  return testing::AssertionFailure() << hits.front().object->Path() << " is hit, not " << item->Owner()->Path();
}

void Click(Ptr<SceneItem> item) {
  // A failed ASSERT returns from this function alone: nothing is clicked, but the calling test
  // goes on.
  ASSERT_TRUE(IsReachable(item));
  ClickAt(ScreenCenterOf(item));
}

void DragBy(Ptr<SceneItem> item, Vec2 distance, int steps) {
  ASSERT_TRUE(IsReachable(item));
  DragBetween(ScreenCenterOf(item), ScreenCenterOf(item) + distance, steps);
}

void DragTo(Ptr<SceneItem> item, Ptr<SceneItem> destination, int steps) {
  // Both centres are measured before the press. From (100, 100) to (300, 150) the distance is
  // (200, 50); a destination that moves during the drag is not followed.
  DragBy(item, ScreenCenterOf(destination) - ScreenCenterOf(item), steps);
}

}  // namespace display
