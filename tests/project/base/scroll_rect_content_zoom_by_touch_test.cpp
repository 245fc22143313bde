/*
 * Checks how a two-finger pinch scales the content of a scroll rect. The fixture loads the gesture
 * recognizers, then a map whose 200 by 200 chart is the zoomed content. The test holds one finger
 * still, slides the other, and reads the chart's scale after each move.
 */
#include "project/common.h"
#include "support/forms/form_fixture.h"
#include "toolkit/gesture/touch_gestures_manager.h"

namespace project {
namespace {

class PinchZoom : public FormTest {
 protected:
  void SetUp() override {
    content.Write("gestures.template", R"({"components": {
        "TapRecognizer": {}, "SwipeRecognizer": {}, "LongPressRecognizer": {}, "PinchRecognizer": {}}})");
    AssetManager::InstantiateAsset("gestures");
    StartForms<TouchGesturesManager>();
    content.Write("map.template", R"({"components": {"RectTransform": {}}, "children": {
        "Map": {"components": {"UI.ScrollRect": {"content": "Chart"},
                               "ScrollRectContentZoomByTouch": {"scrollRect": ".", "zoomFactor": -0.05}},
                "children": {"Chart": {"components": {"RectTransform": {"sizeDelta": [200, 200]}}}}}}})");
    m_All = AssetManager::InstantiateAsset("map", root);
    Step();
  }
  Ptr<SceneObject> Find(std::string_view path) const { return m_All->FindChild(path); }
  Ptr<Transform> Pose(std::string_view path) const { return Find(path)->GetTransform(); }

 private:
  Weak<SceneObject> m_All;
};

TEST_F(PinchZoom, APinchZoomsBetweenFillingTheViewAndTheAuthoredScale) {
  PressAt({100, 100}, 1);
  PressAt({500, 100}, 2);
  // Finger 1 stays at x = 100, so the gap between the fingers is x - 100 while finger 2 is to its
  // right.
  const auto scaleWithFingerAt = [&](float x) {
    MoveTo({x, 100}, 2);
    return Pose("Map/Chart")->LocalScale().x;
  };
  const float before = scaleWithFingerAt(490);
  // The gap shrinks from 390 to 370 pixels: 20 pixels at 0.01 each take 0.2 off the scale.
  EXPECT_NEAR(scaleWithFingerAt(470), before - 0.2, 1e-4);
  EXPECT_EQ(scaleWithFingerAt(900), 1);
  // The lower stop: at 0.5 the 200-unit chart is 100 units wide.
  EXPECT_EQ(scaleWithFingerAt(150), 0.5);
  Find("Map")->SetActive(false);
  // Deactivating the map undoes the zoom, which stood at 0.5 just before.
  EXPECT_EQ(Pose("Map/Chart")->LocalScale(), Vec3::One());

  // The authored factor is per five pixels: waking turns it into the factor per pixel, once.
  const Ptr<Component> zoom =
      Find("Map")->FindComponent(*TypeRegistry::Find("Project.Base.ScrollRectContentZoomByTouch"));
  EXPECT_FLOAT_EQ(*static_cast<const float*>(zoom->GetTypeInfo().FindField("zoomFactor")->In(*zoom)), -0.01f);
}

}  // namespace
}  // namespace project
