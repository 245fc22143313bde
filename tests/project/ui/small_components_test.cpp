/*
 * Checks small helpers that each react to one event: splitting text into elements, resetting on
 * disable, numbering item views, fitting images to their sprites, measuring edges and refreshing
 * layouts. The component tests build a screen from a template text, trigger the event and read the
 * result from the neighbouring component. Some effects are due at once and others only in the next
 * frame, so where a frame is stepped is part of what is tested. Two small components stand in here
 * for a sprite source and a layout group.
 */
#include "display/render/bitmap.h"
#include "display/render/texture.h"
#include "display/ui/canvas_group.h"
#include "display/ui/graphics/image.h"
#include "display/ui/graphics/raw_image.h"
#include "display/ui/layout/layout_group.h"
#include "display/ui/ui_text.h"
#include "project/common.h"
#include "project/ui/layout/image_fitters.h"
#include "project/ui/layout/rect_transform_extension.h"
#include "project/ui/widgets/raw_image_scroller.h"
#include "project/ui/widgets/string_extension.h"
#include "support/binding/screen_test.h"

namespace project {
namespace {

TEST(StringExtension, ABaseLetterAndItsMarkAreOneElement) {
  std::vector<std::string> elements;
  // The text has four code points. The combining accent U+0301 joins the letter before it, which
  // leaves three elements.
  const auto children = StringExtension::ChildString("e\u0301a😀");
  for (const auto element : children) elements.emplace_back(element);
  EXPECT_THAT(elements, testing::ElementsAre("e\u0301", "a", "😀"));
  elements.clear();
  for (const auto element : children) elements.emplace_back(element);
  EXPECT_EQ(elements.size(), 3u) << "a second walk starts afresh";
}

class SmallComponents : public ScreenTest {};

TEST_F(SmallComponents, DisablingResetsAlphaAndTheScrolledPicture) {
  Show(R"("Fade": {"components": {"CanvasGroup": {"alpha": 0.3}, "CanvasGroupResetOnDisable": {"defaultAlpha": 0.8}}},
    "Sky": {"components": {"RectTransform": {"sizeDelta": [200, 100]}, "RawImage": {},
      "RawImageScroller": {"rawImage": ".", "originalUV": [0, 0, 1, 1], "scrollSpeed": 100}}},
    "Cover": {"components": {"RectTransform": {}, "RectTransformAsLastSibling": {}}}, "Later": {})");
  Node("Fade")->SetActive(false);
  EXPECT_FLOAT_EQ(Part<CanvasGroup>("Fade").Alpha(), 0.8f);

  // Cover is third of four objects in the template and has moved itself behind Later, to index 3.
  EXPECT_EQ(Node("Cover")->SiblingIndex(), 3);

  auto& scroller = Part<RawImageScroller>("Sky");
  const auto& sky = Part<RawImage>("Sky");
  // Scrolling starts only with this call, not with enabling.
  scroller.Scroll();
  StepSeconds(1);
  EXPECT_GT(sky.UvRect().x, 0.4f);
  // Switching the component off and on restores originalUV and also ends the scrolling, so the
  // half second below must leave x at 0.
  scroller.SetEnabled(false);
  scroller.SetEnabled(true);
  EXPECT_EQ(sky.UvRect(), (Rect{0, 0, 1, 1}));
  StepSeconds(0.5);
  EXPECT_EQ(sky.UvRect().x, 0) << "it waits to be told";
}

TEST_F(SmallComponents, ItemViewsAreNumberedAmongTheActiveOnesInTheNextFrame) {
  // The views need not be direct children of the list: Inner lies one level deeper and is numbered
  // in the order of the tree, between A and C.
  Show(R"("List": {"components": {"UiPar": {}}, "children": {
      "A": {"components": {"DPItemViewIndex": {"uiPar": "/List"}}},
      "B": {"children": {"Inner": {"components": {"DPItemViewIndex": {"uiPar": "/List"}}}}},
      "C": {"components": {"DPItemViewIndex": {"uiPar": "/List"}}},
      "Other": {"components": {"DPItemViewIndex": {}}}}})");
  const auto numbers = [&] {
    std::vector<int64_t> shown;
    for (const char* path : {"List/A", "List/B/Inner", "List/C"}) shown.push_back(Stored<Int64>(path));
    return shown;
  };
  EXPECT_THAT(numbers(), testing::ElementsAre(0, 1, 2));
  EXPECT_FALSE(Part<DataProvider>("List/Other").Value()) << "a view of no list has no number";
  // The remaining views close the gap, but not at once. Until the next frame the old numbers 0, 1,
  // 2 stand, then Inner becomes 0 and C becomes 1.
  Node("List/A")->SetActive(false);
  EXPECT_THAT(numbers(), testing::ElementsAre(0, 1, 2)) << "not before the next frame";
  Step();
  EXPECT_EQ(Stored<Int64>("List/B/Inner"), 0);
  EXPECT_EQ(Stored<Int64>("List/C"), 1);
}

/// Puts a sprite into the image on its object, as the image renderer does.
class TestSpriteSetter : public Component, public IImageSpriteSetter {
  REFLECTED(TestSpriteSetter);

 public:
  void Put(int width, int height) {
    const Ptr<Image> image = Owner()->FindComponent<Image>();
    // At one pixel per unit the sprite measures as many units as the bitmap has pixels. It is set
    // before the event is raised, so listeners already find it on the image.
    image->SetSprite(Make<Sprite>(Make<Texture>(Bitmap(width, height)), Sprite::Shape{.pixelsPerUnit = 1}));
    OnSpriteSet.Raise(image);
  }
};

// Registers the type, so that the template below can make it by its name.
DESCRIBE(TestSpriteSetter, "Test");

TEST_F(SmallComponents, ImagesFitTheSpritesPutIntoThem) {
  const std::string image = R"("RectTransform": {"sizeDelta": [100, 50]}, "Image": {}, "TestSpriteSetter": {})";
  // The shared components are pasted in as an argument, so their braces stay single, while those
  // of the pattern itself are doubled.
  Show(Format(R"("Wide": {{"components": {{{0}, "ImageAspectRatioFitter": {{}}}}}},
    "Tall": {{"components": {{{0}, "ImageAspectRatioFitter": {{"type": "KeepWidth"}}}}}},
    "Kept": {{"components": {{{0}, "ImagePreserveAspect": {{}}}}}},
    "Own": {{"components": {{{0}, "ImageUserSpriteSize": {{}}}}}})",
              image));
  const struct {
    const char* path;
    Vec2 size;
  } cases[] = {{"Wide", {200, 50}}, {"Tall", {100, 25}}, {"Kept", {100, 50}}, {"Own", {40, 10}}};
  for (const auto& [path, size] : cases) {
    Part<TestSpriteSetter>(path).Put(40, 10);
    // No frame is stepped, so the fitters have to resize while the event is being raised.
    EXPECT_EQ(Node(path)->FindComponent<RectTransform>()->Size(), size) << path;
  }
  EXPECT_TRUE(Part<Image>("Kept").PreserveAspect());
  EXPECT_FALSE(Part<Image>("Wide").PreserveAspect());
}

/// From each corner of the parent to the same corner of the child, inward, with and without the child's scale.
TEST_F(SmallComponents, EdgeDistancesRunFromTheParentsCornerToTheChilds) {
  Show(R"("Box": {"components": {"RectTransform": {"sizeDelta": [200, 100]}}, "children": {
      "Item": {"scale": [2, 3, 1], "components": {"RectTransform": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
        "pivot": [0.25, 0.75], "anchoredPosition": [10, -5], "sizeDelta": [40, 20]}}},
      "Corner": {"components": {"RectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
        "anchoredPosition": [5, 7], "sizeDelta": [10, 10]}}}}},
    "Loose": {"children": {"Inside": {"components": {"RectTransform": {}}}}})");
  using Edge = RectTransformExtension::Edge;
  const struct {
    const char* path;
    Edge edge;
    bool ignoreScale;
    Vec2 distance;
  } cases[] = {
      {"Box/Item", Edge::LeftButton, false, {90, 0}},  {"Box/Item", Edge::LeftButton, true, {100, 30}},
      {"Box/Item", Edge::RightButton, false, {30, 0}}, {"Box/Item", Edge::RightButton, true, {60, 30}},
      {"Box/Item", Edge::LeftTop, false, {90, 40}},    {"Box/Item", Edge::RightTop, true, {60, 50}},
      {"Box/Corner", Edge::LeftButton, false, {5, 7}}, {"Loose/Inside", Edge::RightTop, false, {0, 0}},
  };
  for (const auto& [path, edge, ignoreScale, distance] : cases) {
    EXPECT_EQ(RectTransformExtension::GetEdgeDistance(Node(path)->FindComponent<RectTransform>(), edge, ignoreScale),
              distance)
        << path << " " << static_cast<int>(edge) << " " << ignoreScale;
  }
  EXPECT_EQ(RectTransformExtension::GetEdgeDistance(nullptr, Edge::LeftTop, false), (Vec2{0, 0}));
}

/// A layout group that only notes when it is asked to lay out.
class NotingGroup : public LayoutGroup {
  REFLECTED(NotingGroup);

 public:
  LayoutSizes MeasureLayout(Axis) override { return {}; }
  void ApplyLayout(Axis axis) override { applied.push_back(axis); }
  bool Reconsider(RectTransform&, Axis) override { return false; }

  // Holds the axes in the order of the calls, so a test sees both how often and in which order the
  // layout ran.
  std::vector<Axis> applied;
};

DESCRIBE(NotingGroup, "Test");

TEST_F(SmallComponents, TheLayoutIsRefreshedAFrameAfterEnablingAndWhenAChildsTextChanges) {
  Show(R"("Row": {"components": {"RectTransform": {}, "NotingGroup": {}, "LayoutGroupRefreshOnNextFrame": {}},
    "children": {"Label": {"components": {"RectTransform": {}, "UIText": {}}},
      "Box": {"components": {"RectTransform": {}}, "children": {"Deeper": {"components": {"UIText": {}}}}}}})");
  // Lets the refresh caused by the first enabling pass, so that it is not mistaken for one of
  // those below.
  Step();
  auto& group = Part<NotingGroup>("Row");
  // The refresher is looked up by its registered name, and the test handles it as a plain
  // component.
  const auto refresher = Node("Row")->FindComponent(*TypeRegistry::Find("Project.UI.LayoutGroupRefreshOnNextFrame"));
  const std::vector<Axis> refreshed{Axis::Horizontal, Axis::Vertical};

  group.applied.clear();
  refresher->SetEnabled(false);
  refresher->SetEnabled(true);
  EXPECT_TRUE(group.applied.empty()) << "not before the next frame";
  Step();
  EXPECT_EQ(group.applied, refreshed);

  group.applied.clear();
  // A change of text refreshes at once, unlike enabling, and no frame is stepped before the check.
  Part<UIText>("Row/Label").OnLayoutDirty.Raise();
  EXPECT_EQ(group.applied, refreshed);
  group.applied.clear();
  Part<UIText>("Row/Box/Deeper").OnLayoutDirty.Raise();
  EXPECT_TRUE(group.applied.empty()) << "only the texts of its own children";
}

TEST_F(SmallComponents, AnObjectTakesOneLayoutRefresher) {
  Show(R"("Row": {"components": {"HorizontalGroup": {}, "LayoutGroupRefreshOnNextFrame": {}}})");
  // The template has already given Row its refresher, so adding a second one must throw.
  EXPECT_THROW(Node("Row")->AddComponent(*TypeRegistry::Find("Project.UI.LayoutGroupRefreshOnNextFrame")), Error);
}

}  // namespace
}  // namespace project
