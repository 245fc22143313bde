/*
 * Checks graphics at two levels. The ImageTest cases count mesh indices and layout notifications
 * without looking at a picture, while the PaintedImages cases draw a frame and compare single
 * pixels. In both, a property is set on a component in the scene and the derived state is read
 * back: the mesh, the size asked of a layout, or the colour on screen. The counts matter as much
 * as the results, since a setter given the value it already holds must cause no new work.
 */
#include "display/common.h"
#include "display/ui/canvas_group.h"
#include "display/ui/graphics/image.h"
#include "display/ui/graphics/shadow.h"
#include "display/ui/layout/size_fitter.h"
#include "display/ui/ui_text.h"
#include "display/ui/ui_update.h"
#include "support/display/drawing_test.h"
#include "support/display/ui_test.h"

namespace display {
namespace {

constexpr Rgba32 kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};

using ImageTest = UITest;

TEST_F(ImageTest, AnotherSpriteOrKindRedoesTheMeshAndTheLayoutAndTheSameOneNothing) {
  const Ptr<Image> image = AddImage(canvas, "frame", {}, {100, 60});
  StepFrames();
  int layouts = 0;
  // Subscribed after the first frame, so what adding the image reported is not in the count.
  const Subscription heard = image->OnLayoutDirty.Subscribe([&] { ++layouts; });
  const Ref<Sprite> framed =
      Make<Sprite>(Make<Texture>(Bitmap::Filled(12, 12, Rgba32::White())), Sprite::Shape{.border = {4, 4, 4, 4}});
  image->SetSprite(framed);
  EXPECT_EQ(layouts, 1);
  image->SetSprite(framed);
  EXPECT_EQ(layouts, 1);
  // Six indices are two triangles, one quad: a simple image takes no notice of the sprite's
  // border.
  EXPECT_EQ(image->GetMesh().indices.size(), 6u);
  // Taken while the image is still simple, to compare with what it asks for once it is sliced.
  const float native = image->MeasureLayout(Axis::Horizontal).preferred;

  image->SetType(ImageType::Sliced);
  EXPECT_EQ(layouts, 2);
  image->SetType(ImageType::Sliced);
  EXPECT_EQ(layouts, 2);
  EXPECT_EQ(image->GetMesh().indices.size(), 9 * 6u);  // the corners, the edges and the middle
  // A sliced image asks for no more than its border.
  EXPECT_LT(image->MeasureLayout(Axis::Horizontal).preferred, native);

  // Without a top or bottom border the nine pieces become one row of three: left, middle and
  // right.
  image->SetSprite(Make<Sprite>(framed->GetTexture(), Sprite::Shape{.border = {4, 0, 4, 0}}));
  EXPECT_EQ(image->GetMesh().indices.size(), 3 * 6u) << "a border at the sides alone makes no empty pieces";
}

// An animation, or a scene as it is read, writes the sprite's field and then says that fields changed: a rectangle
// fitted to the image still takes the new sprite's size.
TEST_F(ImageTest, ASpriteWrittenAsAFieldResizesWhatIsFittedToIt) {
  const Ptr<Image> image = AddImage(canvas, "icon", {}, {100, 60});
  const Ptr<SizeFitter> fitter = image->Owner()->AddComponent<SizeFitter>();
  for (const Axis axis : kAxes) fitter->SetFit(axis, Fit::Preferred);
  image->SetSprite(SolidSprite(kRed, 10, 10, 100));
  StepFrames();
  ASSERT_EQ(image->GetRectTransform()->Size(), (Vec2{10, 10}));

  *static_cast<Ref<Sprite>*>(image->GetTypeInfo().FindField("sprite")->In(*image)) = SolidSprite(kRed, 30, 20, 100);
  // The write above goes through the reflected field and runs no setter, so this call is what
  // tells the image that its sprite, and with it its preferred size, is another.
  image->NotifyFieldsChanged();
  StepFrames();
  EXPECT_EQ(image->GetRectTransform()->Size(), (Vec2{30, 20}));
}

// A sector is cut where it passes a corner of its square: a fill that ends on a corner makes no empty piece there.
TEST_F(ImageTest, AFilledSectorIsOnePieceForEachCornerItPasses) {
  const Ptr<Image> image = AddImage(canvas, "gauge", {}, {40, 40});
  image->SetType(ImageType::Filled);
  for (const FillMethod method : {FillMethod::Clockwise, FillMethod::CounterClockwise}) {
    image->SetFillMethod(method);
    // The sector opens from the middle of the top edge, so it meets corners at 1/8, 3/8, 5/8 and
    // 7/8 of the turn, and each piece is one triangle. 0.125 ends on the first corner and stays
    // one piece; 0.375 passes one and ends on the second, which makes two; 0.4 has passed two,
    // which makes three; 0.9 has passed all four, which makes five.
    for (const auto& [amount, pieces] : {std::pair{0.1f, 1u}, {0.125f, 1u}, {0.375f, 2u}, {0.4f, 3u}, {0.9f, 5u}}) {
      image->SetFillAmount(amount);
      EXPECT_EQ(image->GetMesh().indices.size(), 3 * pieces) << EnumName(method) << " " << amount;
    }
  }
}

TEST_F(ImageTest, ATextRedoesItsMeshForAChangeThatKeepsItsLayout) {
  const Ptr<UIText> text = AddRect(canvas, "label", {}, {300, 60})->Owner()->AddComponent<UIText>();
  text->SetText("four");
  const size_t whole = text->GetMesh().indices.size();
  ASSERT_GT(whole, 0u);
  text->SetVisibleCharacters(1);
  // The text has four letters and no space, each with as many indices as the next, so one visible
  // letter leaves a quarter.
  EXPECT_EQ(text->GetMesh().indices.size(), whole / 4);
  text->SetVisibleCharacters(UIText::kAllCharacters);
  EXPECT_EQ(text->GetMesh().indices.size(), whole);
}

// A layout gives a text the width of its one line, and the height of its lines as they wrap in its box.
TEST_F(ImageTest, ATextAsksALayoutForItsLineWideAndItsWrappedLinesHigh) {
  const Ptr<UIText> text = AddRect(canvas, "label", {}, {60, 60})->Owner()->AddComponent<UIText>();
  text->SetText("several words that wrap");
  // Without a width the text is measured as one unwrapped line; with 60, the width of its box, it
  // wraps.
  const Vec2 line = text->PreferredSize(), wrapped = text->PreferredSize(60);
  ASSERT_GT(line.x, 60);
  ASSERT_GT(wrapped.y, line.y * 1.5f);
  EXPECT_EQ(text->MeasureLayout(Axis::Horizontal).preferred, line.x);
  EXPECT_EQ(text->MeasureLayout(Axis::Vertical).preferred, wrapped.y);
  EXPECT_EQ(text->MeasureLayout(Axis::Vertical).min, 0);
}

/// A screen of 200 by 100.
class PaintedImages : public DrawingTest {
 protected:
  // Adds the image at the parent's centre, so with the default size it covers 20 to each side of
  // the point that PixelAt counts from.
  static Ptr<Image> Paint(Ptr<SceneItem> parent, std::string name, Rgba32 color, Vec2 size = {40, 40}) {
    const Ptr<Image> image = AddImage(parent, std::move(name), {}, size);
    image->SetColor(color.ToRgba());
    return image;
  }
  /// Counted from the screen's centre.
  static Rgba32 PixelAt(int x = 0, int y = 0) { return DrawFrame().Pixel(100 + x, 50 + y); }

  const Weak<Canvas> canvas = AddCanvas();
};

TEST_F(PaintedImages, ASlicedImageKeepsItsBorderAndShrinksItOnlyWhenItMust) {
  // A red frame 4 wide around a green middle, so a pixel's colour tells which slice it came from.
  // Nearest filtering keeps the edge between the two sharp.
  Bitmap pixels = Bitmap::Filled(12, 12, kRed);
  pixels.Paste(Bitmap::Filled(4, 4, kGreen), 4, 4);
  const auto texture = Make<Texture>(std::move(pixels));
  texture->filter = TextureFilter::Nearest;
  const auto image = AddImage(canvas, "frame", {}, {100, 60});
  image->SetSprite(Make<Sprite>(texture, Sprite::Shape{.border = {4, 4, 4, 4}}));
  image->SetType(ImageType::Sliced);
  // At 100 by 60 the image reaches from -50 to 50 and from -30 to 30, and its border takes the
  // outer 4. Column 46 is the first of the right border, while 45 and -26 are the last column and
  // row of the middle; -27 is border again.
  EXPECT_EQ(PixelAt(46, 0), kRed);
  EXPECT_EQ(PixelAt(45, -26), kGreen);
  EXPECT_EQ(PixelAt(0, -27), kRed);

  // Two borders of 4 need 8 and the width is now 4, so they have to shrink: the mesh must still
  // match the rectangle, and no green is left at the centre.
  image->GetRectTransform()->SetSizeDelta({4, 60});
  EXPECT_EQ(image->GetMesh().ComputeBounds().XY(), image->GetRectTransform()->LocalRect());
  EXPECT_EQ(PixelAt(), kRed);
}

TEST_F(PaintedImages, AFilledImageShowsThePartAskedFor) {
  const auto image = Paint(canvas, "gauge", kRed);
  image->SetType(ImageType::Filled);
  // A quarter counts as shown if the pixel near its outer corner is red. Clockwise 0.7 is 252
  // degrees, past the corners at 45, 135 and 225 but not the one at 315, hence three marks. An
  // amount that is not a number shows nothing.
  const struct {
    FillMethod method;
    float amount;
    std::string quarters;  // upper right, then clockwise
  } cases[] = {{FillMethod::FromLeft, 0.5f, "..##"},          {FillMethod::FromRight, 0.5f, "##.."},
               {FillMethod::FromBottom, 0.5f, ".##."},        {FillMethod::FromTop, 0.5f, "#..#"},
               {FillMethod::Clockwise, 0.7f, "###."},         {FillMethod::Clockwise, 0.95f, "####"},
               {FillMethod::CounterClockwise, 0.25f, "...#"}, {FillMethod::FromLeft, NAN, "...."}};
  const auto shown = [] {
    std::string seen;
    // The points follow the order of the marks in the table, and each one draws a frame of its
    // own.
    for (Vec2i at : {Vec2i{18, 18}, {18, -18}, {-18, -18}, {-18, 18}}) seen += PixelAt(at.x, at.y) == kRed ? '#' : '.';
    return seen;
  };
  for (const auto& [method, amount, quarters] : cases) {
    image->SetFillMethod(method);
    image->SetFillAmount(amount);
    EXPECT_EQ(shown(), quarters) << EnumName(method);
  }
  // The amount is the filled kind's alone.
  image->SetFillMethod(FillMethod::FromLeft);
  // A quarter from the left would leave both right-hand points black, so four marks show that a
  // simple image ignores the amount.
  image->SetFillAmount(0.25f);
  image->SetType(ImageType::Simple);
  EXPECT_EQ(shown(), "####");
}

TEST_F(PaintedImages, APlainGraphicPaintsItsRectangleInItsColour) {
  const Ptr<Graphic> plain = AddRect(canvas, "plain", {}, {40, 40})->Owner()->AddComponent<Graphic>();
  plain->SetColor(kGreen.ToRgba());
  EXPECT_EQ(PixelAt(18, 18), kGreen);
  EXPECT_EQ(PixelAt(-18, -18), kGreen);
  EXPECT_EQ(PixelAt(22, 0), kBlack);
}

TEST_F(PaintedImages, OnlyAChangeOfShapeOrColourRebuildsAMeshAndOnlyOnce) {
  const auto image = Paint(canvas, "image", kRed);
  const auto outline = image->Owner()->AddComponent<Outline>();
  outline->SetColor(kBlue.ToRgba());
  outline->SetDistance({3, 3});
  // Twice as wide as high, the sprite fills 40 by 20 of the square: red ends at 10 and the
  // outline, 3 further out, at 13.
  image->SetSprite(SolidSprite(kRed, 2, 1));
  image->SetPreserveAspect(true);
  EXPECT_EQ(PixelAt(0, 9), kRed);
  EXPECT_EQ(PixelAt(0, 13), kBlack);
  // The counter keeps adding up over frames: several setters and two drawn frames have cost one
  // mesh.
  EXPECT_EQ(UIUpdate::workDone.meshes, 1);

  // None of these may touch the mesh: the move and the group's alpha change neither shape nor
  // colour of the graphic itself, and the outline gets the values it already has.
  image->GetRectTransform()->SetAnchoredPosition({10, 0});
  canvas->Owner()->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
  outline->SetColor(kBlue.ToRgba());
  outline->SetDistance({3, 3});
  StepFrames();
  EXPECT_EQ(UIUpdate::workDone.meshes, 1);

  // Back to full alpha, or the pixels below would be blended and match no pure colour.
  canvas->FindComponent<CanvasGroup>()->SetAlpha(1);
  image->SetPreserveAspect(false);
  EXPECT_EQ(PixelAt(10, 13), kRed) << "the sprite stretches over the whole rectangle again";
  // Without a sprite the image fills its rectangle with its own colour. The rectangle now has its
  // centre at x = 10 and ends at 20 above it, with the outline from there to 23.
  image->SetSprite(nullptr);
  EXPECT_EQ(PixelAt(10, 19), kRed);
  EXPECT_EQ(PixelAt(10, 22), kBlue);
}

}  // namespace
}  // namespace display
