/*
 * Checks the user interface twice over: by the pixel that a drawn frame shows and by the object
 * that a raycast hits at the same point. The fixture supplies a canvas, helpers that add coloured
 * images, and both probes, measured from the centre of the screen. Tests change a canvas, a group,
 * a mask or an image and compare the two answers, which agree in some cases and differ on purpose
 * in others. A few look at the collected draw list or at IsShown instead.
 */
#include "base/system/fresh_start.h"
#include "display/common.h"
#include "display/render/frame_renderer.h"
#include "display/render/screen.h"
#include "display/ui/canvas_group.h"
#include "display/ui/canvas_raycaster.h"
#include "display/ui/ui_update.h"
#include "support/display/drawing_test.h"
#include "support/display/ui_test.h"

namespace display {
namespace {

// Black is what a pixel shows where nothing has been drawn.
constexpr Rgba32 kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};

// Refuses every point. Placed on a parent, it keeps the pointer from the image below without
// hiding it.
class RaycastVeto : public Component, public IRaycastFilter {
  REFLECTED(RaycastVeto);
  bool AcceptsRaycast(Vec2) const override { return false; }
};

/// A screen of 200 by 100.
class CanvasTest : public DrawingTest {
 protected:
  static Ptr<Image> Paint(Ptr<SceneItem> parent, std::string name, Rgba32 color, Vec2 size = {40, 40}) {
    const Ptr<Image> image = AddImage(parent, std::move(name), {}, size);
    image->SetColor(color.ToRgba());
    return image;
  }

  /// Counted from the screen's centre.
  static Rgba32 PixelAt(int x = 0, int y = 0) { return DrawFrame().Pixel(100 + x, 50 + y); }
  // The front hit comes first in the list, and an empty name stands for no hit. It draws no frame
  // itself, so the tests call PixelAt or Flush after a change and before this.
  static std::string HitAt(float x = 0, float y = 0) {
    const std::vector<RaycastHit> hits = Raycaster::CastAll({100 + x, 50 + y});
    return hits.empty() ? "" : hits.front().object->Name();
  }

  const Weak<Canvas> canvas = AddCanvas();
};

TEST_F(CanvasTest, TheRootKeepsItsOriginAtTheCentreAndAUnitToADesignUnit) {
  const auto scaler = canvas->Owner()->AddComponent<CanvasScaler>();
  const auto corner = AddRect(canvas, "corner");
  corner->SetAnchors({1, 1}, {1, 1});
  const struct {
    CanvasScaler::Mode mode;
    float match;
    // Half the canvas in design units. The numbers fit a design size of 1280 by 720: matching the
    // height scales by 1080 / 720 = 1.5, so 2400 / 1.5 / 2 = 800, while matching the width scales
    // by 1.875 and gives 640. Expand takes the smaller scale, and Constant keeps a unit to a
    // pixel.
    Vec2 corner;
  } cases[] = {{CanvasScaler::Mode::MatchWidthOrHeight, 1, {800, 360}},
               {CanvasScaler::Mode::MatchWidthOrHeight, 0, {640, 288}},
               {CanvasScaler::Mode::Expand, 0, {800, 360}},
               {CanvasScaler::Mode::Constant, 0, {1200, 540}}};
  canvas->GetRectTransform()->SetPivot({0, 0});  // a screen's canvas is centred on its origin all the same
  Screen::SetSize(2400, 1080);
  for (const auto& each : cases) {
    scaler->mode = each.mode;
    scaler->match = each.match;
    UIUpdate::Flush();
    EXPECT_EQ(corner->Position().XY(), each.corner);
    // Whatever the scale, the corner must land on the last pixel of the screen.
    EXPECT_EQ(corner->LocalToScreen({}), (Vec2{2400, 1080}));
  }
}

TEST_F(CanvasTest, AScreensCanvasStaysCentredAndUprightWhereverItsObjectIsPut) {
  AddImage(canvas, "image", {50, 0}, {40, 40})->SetColor(kRed.ToRgba());
  const Ptr<Transform> placed = canvas->GetTransform();
  placed->SetPosition({30, 50, 0});
  placed->SetAngles({0, 0, 90});
  placed->SetLocalScale({2, 2, 1});
  UIUpdate::Flush();
  // The image covers 30 to 70 to the right of the centre. Had the canvas followed the move, the
  // turn and the doubled scale, this point would be empty.
  EXPECT_EQ(PixelAt(50, 0), kRed);
  EXPECT_EQ(HitAt(50, 0), "image");
}

TEST_F(CanvasTest, WhatIsDrawnLastIsHitFirst) {
  const auto first = Paint(canvas, "first", kRed);
  Paint(canvas, "second", kGreen);
  auto expectInFront = [](const char* name, Rgba32 color) {
    EXPECT_EQ(PixelAt(), color) << name;
    EXPECT_EQ(HitAt(), name);
  };
  expectInFront("second", kGreen);

  // Adding the raycaster also brings a Canvas, which the next lines look up. A nested canvas
  // doesn't change the order until it overrides the sorting.
  first->Owner()->AddComponent<CanvasRaycaster>();
  expectInFront("second", kGreen);
  first->FindComponent<Canvas>()->overrideSorting = true;
  first->FindComponent<Canvas>()->sortingOrder = 1;
  expectInFront("first", kRed);

  const auto later = AddCanvas();
  // Equal to the order of the nested canvas; in a tie the canvas made later is in front.
  later->sortingOrder = 1;
  Paint(later, "later", kBlue);
  expectInFront("later", kBlue);
}

TEST_F(CanvasTest, EachWayOfHidingActsOnTheEyeAndThePointerAsDocumented) {
  // Seeing and hitting are separate. A clear colour or a group faded to zero hides the image but
  // leaves it in the pointer's way, while a filter, a group that doesn't block or a nested canvas
  // without a raycaster does the opposite. A flat z scale of 0 or a mirrored x does neither.
  const struct {
    const char* what;
    std::function<void(SceneObject& parent, Image& image)> apply;
    bool seen, hit;
  } cases[] = {
      {"nothing", [](auto&, auto&) {}, true, true},
      {"clear colour", [](auto&, auto& image) { image.SetColor({}); }, false, true},
      {"culled", [](auto&, auto& image) { image.SetCulled(true); }, false, false},
      {"no target", [](auto&, auto& image) { image.SetRaycastTarget(false); }, true, false},
      {"scaled to nothing", [](auto& parent, auto&) { parent.GetTransform()->SetLocalScale({0, 1, 1}); }, false, false},
      {"scale not a number", [](auto& parent, auto&) { parent.GetTransform()->SetLocalScale({NAN, 1, 1}); }, false,
       false},
      {"mirrored, flat", [](auto& parent, auto&) { parent.GetTransform()->SetLocalScale({-1, 1, 0}); }, true, true},
      {"faded", [](SceneObject& parent, auto&) { parent.AddComponent<CanvasGroup>()->SetAlpha(0); }, false, true},
      {"not blocking", [](SceneObject& parent, auto&) { parent.AddComponent<CanvasGroup>()->SetBlocksRaycasts(false); },
       true, false},
      {"filter", [](SceneObject& parent, auto&) { parent.AddComponent<RaycastVeto>(); }, true, false},
      {"no raycaster", [](SceneObject& parent, auto&) { parent.AddComponent<Canvas>(); }, true, false},
      {"canvas off",
       [](SceneObject& parent, auto&) {
         parent.AddComponent<CanvasRaycaster>()->FindComponent<Canvas>()->SetEnabled(false);
       },
       false, false},
  };
  for (const auto& each : cases) {
    const Ptr<SceneObject> parent = AddRect(canvas, "parent")->Owner();
    const Ptr<Image> image = Paint(parent, "image", kRed);
    each.apply(*parent, *image);
    EXPECT_EQ(PixelAt(), each.seen ? kRed : kBlack) << each.what;
    EXPECT_EQ(HitAt(), each.hit ? "image" : "") << each.what;
    // None of these ways of hiding may stop the component itself.
    EXPECT_TRUE(image->IsRunning());
    // Removed at once, as an image left from this case would be seen and hit in the next.
    DestroyNow(parent);
  }
}

// Only a group faded all the way hides what is under it from those who ask; a faint one still shows it.
TEST_F(CanvasTest, AGraphicIsShownUntilAGroupAboveFadesItOutAltogether) {
  const Ptr<CanvasGroup> group = AddRect(canvas, "group")->Owner()->AddComponent<CanvasGroup>();
  const Ptr<Image> image = Paint(group, "image", kRed);
  std::vector<bool> shown;
  for (const float alpha : {1.0f, 0.01f, 0.0f}) {
    group->SetAlpha(alpha);
    shown.push_back(image->IsShown());
  }
  // A disabled group no longer counts, so the image is shown although the alpha is still 0.
  group->SetEnabled(false);
  shown.push_back(image->IsShown());
  EXPECT_THAT(shown, testing::ElementsAre(true, true, false, true));
}

TEST_F(CanvasTest, MasksIntersectAndCullWhatIsOutside) {
  const auto wide = AddRect(canvas, "wide", {}, {60, 20})->Owner()->AddComponent<RectMask>();
  const auto tall = AddRect(wide, "tall", {}, {20, 60})->Owner()->AddComponent<RectMask>();
  const auto image = Paint(tall, "image", kRed, {80, 80});
  // Together the masks leave 20 by 20, which is offsets -10 to 9 from the centre. So -10 is still
  // red, while 10 and -11 are outside.
  EXPECT_EQ(PixelAt(9, -10), kRed);
  EXPECT_EQ(PixelAt(10, 0), kBlack);
  EXPECT_EQ(PixelAt(0, -11), kBlack);
  EXPECT_EQ(HitAt(9, 9), "image");
  EXPECT_EQ(HitAt(11, 0), "");

  // The image now covers 15 to 95, still on the screen but clear of the masks, which end at 10.
  // What culls it is therefore the mask and not the screen's edge.
  image->GetRectTransform()->SetAnchoredPosition({55, 0});
  DrawList list;
  FrameRenderer::Collect(FrameRenderer::OverlayView(), list);
  EXPECT_TRUE(list.Corners().empty());
  EXPECT_FALSE(image->IsShown());
}

TEST_F(CanvasTest, NeitherAGraphicTintedTransparentNorOneOutOfViewIsDrawn) {
  Paint(canvas, "faded", kRed)->SetTint(Rgba(1, 1, 1, 0));
  Paint(canvas, "far", kRed)->GetRectTransform()->SetAnchoredPosition({5'000, 0});
  const auto corners = [] {
    StepFrames();
    DrawList list;
    FrameRenderer::Collect(FrameRenderer::OverlayView(), list);
    return list.Corners().size();
  };
  EXPECT_EQ(corners(), 0u);
  Paint(canvas, "shown", kRed);
  // One rectangle has four corners. This also shows that the zero before it came from the two
  // hidden images and not from a view that collects nothing.
  EXPECT_EQ(corners(), 4u);
}

TEST_F(CanvasTest, ACameraCanvasIgnoresWhereItsCameraIsAndAWorldCanvasDoesNot) {
  const Ptr<Camera> camera = AddPixelCamera();
  Paint(canvas, "image", kRed);
  canvas->SetCamera(camera);
  canvas->SetMode(CanvasMode::Camera);
  EXPECT_EQ(PixelAt(), kRed);
  EXPECT_EQ(canvas->Mode(), CanvasMode::Camera);
  EXPECT_EQ(HitAt(), "image");

  canvas->SetMode(CanvasMode::World);
  // In world mode the position counts: the image leaves the centre and shows 70 to the left, at x
  // 30 of the 200.
  canvas->GetTransform()->SetPosition({30, 50, 0});
  EXPECT_EQ(PixelAt(), kBlack);
  EXPECT_EQ(PixelAt(-70, 0), kRed);
  EXPECT_EQ(HitAt(-70, 0), "image");

  // A camera that shows no layers takes the canvas away from the pointer as well as from the
  // picture.
  camera->cullingMask = 0;
  EXPECT_EQ(PixelAt(-70, 0), kBlack);
  EXPECT_EQ(HitAt(-70, 0), "");
  // Only a camera canvas without a camera is an overlay.
  canvas->SetCamera(nullptr);
  EXPECT_EQ(canvas->Mode(), CanvasMode::World);
}

// A colour given while the image is off is the one that it shows once it is on again.
TEST_F(CanvasTest, AGraphicTurnedOnAgainShowsWhatChangedWhileItWasOff) {
  const auto image = Paint(canvas, "image", kRed);
  EXPECT_EQ(PixelAt(), kRed);
  image->SetEnabled(false);
  image->SetColor(kGreen.ToRgba());
  EXPECT_EQ(PixelAt(), kBlack);
  image->SetEnabled(true);
  EXPECT_EQ(PixelAt(), kGreen);
}

// A fresh start comes between a change and the next frame, as a mask is cleared when the login is lost.
TEST_F(CanvasTest, AGraphicChangedAsTheGameStartsAfreshShowsThatChangeAndEachAfter) {
  const auto image = Paint(canvas, "image", kRed);
  EXPECT_EQ(PixelAt(), kRed);
  image->SetColor(kGreen.ToRgba());
  // The green is still waiting to be drawn at this point and must survive. The blue afterwards
  // shows that the image can still pass on later changes.
  base::FreshStart::Raise();
  EXPECT_EQ(PixelAt(), kGreen);
  image->SetColor(kBlue.ToRgba());
  EXPECT_EQ(PixelAt(), kBlue);
}

}  // namespace
}  // namespace display
