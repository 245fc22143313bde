/*
 * Draws small scenes and compares pixels, draw call counts and refusals with values worked out by
 * hand. A scene test fills the world through the fixture's helpers, draws a frame into a bitmap
 * and reads points just inside and just outside an edge, counting pixels from the lower left
 * corner. Other tests fill a draw list or copy between render targets directly. The screen's size
 * and drawing on request are static state, so a test that changes either puts it back through a
 * scope guard.
 */
#include "display/common.h"
#include "display/render/drawing.h"

#include "base/object/scope_exit.h"
#include "display/render/components/mesh_renderer.h"
#include "display/render/components/sprite_renderer.h"
#include "display/render/draw_list.h"
#include "display/render/frame_renderer.h"
#include "display/render/loading/sprite_atlas.h"
#include "display/render/screen.h"
#include "support/base/heard_events.h"

namespace display {
namespace {

// Twenty pixels centred on 50 cover 40 to 59, so 39 and 60 are the first pixels outside. The
// second sprite covers 90 to 109, and its scale of -1 across moves the green quarter from its
// right side to its left, to 90.
TEST_F(Drawing, SpritesStandUprightCoverExactlyTheirPixelsAndMirror) {
  AddSprite(MarkedSprite(), {50, 50});
  AddSprite(MarkedSprite(), {100, 50})->GetTransform()->SetLocalScale({-1, 1, 0});
  const Bitmap screen = DrawFrame();
  EXPECT_EQ(screen.Pixel(40, 40), kRed);
  EXPECT_EQ(screen.Pixel(39, 40), kBlack);
  EXPECT_EQ(screen.Pixel(59, 59), kGreen);
  EXPECT_EQ(screen.Pixel(59, 60), kBlack);
  EXPECT_EQ(screen.Pixel(90, 59), kGreen);
}

// Both squares lie on the same spot, and each step changes one stronger criterion to overturn the
// result before it. Equal in all else, the later one, green, is on top; a depth of 1 then puts it
// behind red.
TEST_F(Drawing, OrderIsLayerThenOrderThenDepthThenAge) {
  const Ptr<SpriteRenderer> red = AddSquare(kRed), green = AddSquare(kGreen);
  EXPECT_EQ(DrawFrame().Pixel(50, 50), kGreen);
  green->GetTransform()->SetPosition({50, 50, 1});
  EXPECT_EQ(DrawFrame().Pixel(50, 50), kRed);
  // The order has to survive as a large number: cut to 16 signed bits, 100000 would become -31072
  // and leave green behind.
  green->sortingOrder = 100'000;
  EXPECT_EQ(DrawFrame().Pixel(50, 50), kGreen);
  red->sortingLayer = SortingLayerId("Sprite");
  EXPECT_EQ(DrawFrame().Pixel(50, 50), kRed);
  red->SetEnabled(false);
  EXPECT_EQ(DrawFrame().Pixel(50, 50), kGreen);
}

TEST_F(Drawing, TranslucentEdgesBlendWithoutDarkFringes) {
  camera->backgroundColor = Rgba::White();
  Bitmap pixels(2, 1);
  pixels.SetPixel(0, 0, kWhite);
  // At 0.05 pixels per unit each texture pixel is 20 wide, so x = 50 lies where the white pixel
  // meets the clear one. Blending colours not multiplied by alpha would give grey 127 at half
  // alpha there, which over white comes to about 191, a dark fringe.
  AddSprite(Make<Sprite>(Make<Texture>(pixels), Sprite::Shape{.pixelsPerUnit = 0.05f}), {50, 50});
  AddSquare(kRed, {150, 50})->color.a = 0.5f;
  const Bitmap screen = DrawFrame();
  EXPECT_THAT(screen.Pixel(50, 50), IsAbout(kWhite));
  EXPECT_THAT(screen.Pixel(150, 50), IsAbout({255, 127, 127, 255}));
}

// Stretched, a texture that filters linearly blends its pixels where they meet; a nearest one keeps them whole.
TEST_F(Drawing, ATexturesFilterDecidesHowItStretches) {
  Bitmap pixels(2, 1);
  pixels.SetPixel(0, 0, kBlack);
  pixels.SetPixel(1, 0, kWhite);
  const Ref<Texture> smooth = Make<Texture>(pixels), sharp = Make<Texture>(pixels);
  sharp->filter = TextureFilter::Nearest;
  // Each texture pixel is stretched to 25 units, so the black one meets the white one exactly at
  // the sprite's centre. There the smooth texture gives a grey near 128, while the sharp one jumps
  // from black at 129 to white at 130.
  for (const auto& [texture, x] : {std::pair{smooth, 50.0f}, {sharp, 130.0f}}) {
    AddSprite(Make<Sprite>(texture, Sprite::Shape{.pixelsPerUnit = 0.04f}), {x, 50});
  }
  const Bitmap screen = DrawFrame();
  EXPECT_THAT(screen.Pixel(50, 50).r, testing::AllOf(testing::Gt(100), testing::Lt(160)));
  EXPECT_EQ(screen.Pixel(130, 50), kWhite);
  EXPECT_EQ(screen.Pixel(129, 50), kBlack);
}

TEST_F(Drawing, AnAtlasJoinsDrawCallsAndChangesNoPixel) {
  const std::vector<Ref<Sprite>> sprites = {MarkedSprite(), SolidSprite(kBlue, 7, 9), SolidSprite(kWhite, 12, 5)};
  for (int i = 0; i < 6; ++i) {
    // The fractions put the sprites' edges between pixels, where a sample taken slightly off in
    // the atlas would show. Neighbours use different textures, so without an atlas no two of the
    // six can share a call.
    AddSprite(sprites[i % 3], {20.3f + 30 * i, 50.4f})->GetTransform()->SetLocalScale({1.4f, 3, 1});
  }
  EXPECT_EQ(DrawCallsOfFrame(), 6);
  const Bitmap apart = DrawFrame();

  // Building the atlas is what packs the sprites' textures, so the frame to compare with must be
  // drawn before this line. The atlas stays in scope until the second picture is taken.
  const SpriteAtlas atlas(sprites);
  EXPECT_EQ(DrawCallsOfFrame(), 1);
  const Bitmap together = DrawFrame();
  for (int y = 0; y < apart.Height(); ++y) {
    for (int x = 0; x < apart.Width(); ++x) ASSERT_THAT(together.Pixel(x, y), IsAbout(apart.Pixel(x, y)));
  }
}

// All four renderers start from one sprite and one material, so a change that leaked from one to
// the shared material would tint the first square, which must stay white.
TEST_F(Drawing, PropertiesAndOwnMaterialsAffectOneRendererOnly) {
  const Ref<Material> shared = Material::Default()->Copy();
  const Ref<Sprite> white = SolidSprite(kWhite, 20, 20);
  std::vector<Ptr<SpriteRenderer>> renderers;
  for (const float x : {20.f, 50.f, 80.f, 110.f}) renderers.push_back(AddSprite(white, {x, 50}));
  for (const auto renderer : renderers) renderer->SetSharedMaterial(shared);

  renderers[1]->OwnMaterial()->SetMainColor(kRed.ToRgba());
  // The first call gives the renderer its own material; later calls must return that same one, or
  // changes made through an earlier reference would be lost.
  EXPECT_TRUE(Same(renderers[1]->OwnMaterial(), renderers[1]->OwnMaterial()));
  ShaderProperties tinted, textured;
  tinted.SetColor("_Color", kGreen.ToRgba());
  textured.SetTexture("_MainTex", SolidSprite(kBlue, 1, 1)->GetTexture());
  renderers[2]->SetProperties(tinted);
  renderers[3]->SetProperties(0, textured);

  const Bitmap screen = DrawFrame();
  EXPECT_EQ(screen.Pixel(20, 50), kWhite);
  EXPECT_EQ(screen.Pixel(50, 50), kRed);
  EXPECT_EQ(screen.Pixel(80, 50), kGreen);
  EXPECT_EQ(screen.Pixel(110, 50), kBlue);
}

// Renderers whose properties are copies of one another draw alike, so they share a draw call.
TEST_F(Drawing, EqualPropertiesShareADrawCallAndOthersDoNot) {
  const Ref<Sprite> white = SolidSprite(kWhite, 20, 20);
  ShaderProperties tinted;
  tinted.SetColor("_Color", kGreen.ToRgba());
  const Ptr<SpriteRenderer> left = AddSprite(white, {20, 50}), right = AddSprite(white, {50, 50});
  left->SetProperties(tinted);
  right->SetProperties(tinted);
  EXPECT_EQ(DrawCallsOfFrame(), 1);

  // The left renderer was given this same object earlier. That it stays green shows that a
  // renderer keeps the values as they were when they were set; to change them, set them again.
  tinted.SetColor("_Color", kRed.ToRgba());
  right->SetProperties(tinted);
  EXPECT_EQ(DrawCallsOfFrame(), 2);
  const Bitmap screen = DrawFrame();
  EXPECT_EQ(screen.Pixel(20, 50), kGreen);
  EXPECT_EQ(screen.Pixel(50, 50), kRed);
}

TEST_F(Drawing, PastedPixelsShowInTheNextFrame) {
  const Ref<Texture> glyphs = Make<Texture>(Bitmap(21, 20, PixelFormat::Alpha));
  // With the pivot at the lower left corner, the sprite at the origin and one pixel per unit,
  // texture pixel (x, y) is screen pixel (x, y).
  AddSprite(Make<Sprite>(glyphs, Sprite::Shape{.pivot = {}, .pixelsPerUnit = 1}), {})->color = kGreen.ToRgba();
  // This frame draws the texture while it is still empty, so the pastes below must reach a texture
  // that has already been used, not one that is first drawn with them.
  EXPECT_EQ(DrawFrame().Pixel(5, 7), kBlack);

  Bitmap dot(1, 1, PixelFormat::Alpha);
  dot.SetPixel(0, 0, kWhite);
  glyphs->Paste(dot, 5, 7);
  glyphs->Paste(dot, 2, 3);
  glyphs->Paste(dot, 0, 0);
  glyphs->Paste(dot, 20, 19);  // the last pixel
  const Bitmap screen = DrawFrame();
  for (const auto [x, y] : {std::pair{5, 7}, {2, 3}, {0, 0}, {20, 19}}) EXPECT_EQ(screen.Pixel(x, y), kGreen);
  // Each position is one step past an edge of the 21 by 20 texture: the last column is 20 and the
  // last row 19.
  for (const auto [x, y] : {std::pair{21, 0}, {0, 20}, {-1, 0}, {0, -1}}) {
    EXPECT_THROW(glyphs->Paste(dot, x, y), Error) << x << ", " << y;
  }
}

TEST_F(Drawing, TheScreensPictureTakesTheScreensNewSize) {
  const Vec2 size = Screen::Size();
  // The guard refers to size, which is declared before it and so still exists when the guard runs
  // at the end of the test.
  const base::ScopeExit restore([&] { Screen::SetSize(static_cast<int>(size.x), static_cast<int>(size.y)); });
  AddSquare(kRed);
  EXPECT_EQ(DrawFrame().Width(), static_cast<int>(size.x));
  Screen::SetSize(120, 80);
  const Bitmap screen = DrawFrame();
  EXPECT_EQ(screen.Width(), 120);
  EXPECT_EQ(screen.Height(), 80);
}

TEST_F(Drawing, WhenOnlyAskedForFramesAreDrawnTheOthersDrawNothing) {
  FrameRenderer::DrawOnlyWhenAsked(true);
  const base::ScopeExit drawEveryFrame([] { FrameRenderer::DrawOnlyWhenAsked(false); });
  int shown = 0;
  Hear(FrameRenderer::OnDrawn, [&](const RenderTexture&) { ++shown; });
  const Ptr<SpriteRenderer> square = AddSquare(kRed);
  EXPECT_EQ(DrawCallsOfFrame(), 0);
  EXPECT_EQ(shown, 0);

  // Requests do not add up, and a smaller one does not shorten a larger: after asking for 2 and
  // then 1, four steps draw two frames, not three or one.
  FrameRenderer::DrawNext(2);
  FrameRenderer::DrawNext(1);
  StepFrames(4);
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(FrameRenderer::Screenshot().Pixel(50, 50), kRed);

  // Pixels stay as last drawn.
  square->GetTransform()->SetPosition({150, 50});
  StepFrames();
  EXPECT_EQ(FrameRenderer::Screenshot().Pixel(50, 50), kRed);
  FrameRenderer::DrawNext(1);
  const Bitmap screen = DrawFrame();
  EXPECT_EQ(screen.Pixel(50, 50), kBlack);
  EXPECT_EQ(screen.Pixel(150, 50), kRed);
}

// Red covers 40 to 59 across and green 50 to 69 on top of it, so at 55 green wins for the first
// camera. The second camera sees only layer 1 and draws later without clearing: red comes out on
// top at 55, and green is kept at 65.
TEST_F(Drawing, CamerasStackByDepthAndHeedMaskAndTarget) {
  AddSquare(kRed)->Owner()->SetLayer(1);
  AddSquare(kGreen, {60, 50})->sortingOrder = 1;
  const Ptr<Camera> second = AddPixelCamera(kBlue.ToRgba());
  second->cullingMask = 1 << 1;
  second->clears = false;
  second->depth = 1;
  EXPECT_EQ(DrawFrame().Pixel(55, 50), kRed);
  EXPECT_EQ(DrawFrame().Pixel(65, 50), kGreen);

  second->clears = true;
  // At depth -1 the second camera draws first, so its target holds this frame's picture when the
  // first camera draws the sprite that shows it. That sprite is not on layer 1, so the target is
  // not drawn into itself.
  second->depth = -1;
  second->targetTexture = Make<RenderTexture>(20, 10);
  AddSprite(Make<Sprite>(second->targetTexture, Sprite::Shape{.pivot = {}, .pixelsPerUnit = 1}), {150, 0});
  const Bitmap screen = DrawFrame();
  EXPECT_EQ(screen.Pixel(55, 50), kGreen);
  EXPECT_EQ(screen.Pixel(155, 5), kRed);
  EXPECT_EQ(screen.Pixel(165, 5), kBlue);
}

// A drawable that shows only in the view without a camera, which is the overlay's. Listing itself
// in the constructor lets a frame find it; it must stay alive while frames are drawn.
class ClippedOverlay : public Drawable {
 public:
  ClippedOverlay() { SetListed(true); }
  bool ShowsIn(const View& view) const override { return !view.camera; }
  DrawOrder Order() const override { return {.sortingLayer = -100}; }
  void Draw(DrawList& list, const View&) override {
    list.SetView(Rect{0, 0, 20, 10});
    // The clip is in units of the view just set. It ends at 5 of 20 across, a quarter of the
    // width, so on a screen 200 wide pixel 49 is the last one covered, although the quad fills the
    // whole view.
    list.SetClip(Rect{4, 4, 1, 2});
    list.AddQuad({0, 0, 20, 10}, {}, {}, {}, kBlue.ToRgba());
  }
};

// The overlay's sorting layer of -100 does not put it under the red square, since sorting only
// orders things within a view and the overlay comes after the cameras. Without a camera the square
// goes and the overlay remains.
TEST_F(Drawing, TheOverlayIsOnTopClipsAndNeedsNoCamera) {
  AddSquare(kRed);
  const ClippedOverlay overlay;
  EXPECT_EQ(DrawFrame().Pixel(49, 50), kBlue);
  EXPECT_EQ(DrawFrame().Pixel(50, 50), kRed);
  DestroyNow(camera);
  EXPECT_EQ(DrawFrame().Pixel(49, 50), kBlue);
  EXPECT_EQ(DrawFrame().Pixel(50, 50), kBlack);
}

// The renderer keeps one list from frame to frame: a cleared list must hold the next frame's triangles alone.
TEST_F(Drawing, AClearedListHoldsOnlyWhatIsAddedAfter) {
  DrawList list;
  list.SetView(Rect{0, 0, 20, 10});
  list.AddQuad({0, 0, 20, 10}, {}, {}, {}, kRed.ToRgba());
  list.AddQuad({0, 0, 5, 5}, {}, {}, {}, kGreen.ToRgba());
  list.Clear();
  list.SetView(Rect{0, 0, 20, 10});
  list.AddQuad({0, 0, 20, 10}, {}, {}, {}, kBlue.ToRgba());
  EXPECT_EQ(list.Corners().size(), 4u);
  EXPECT_EQ(list.Indices().size(), 6u);
  EXPECT_EQ(list.Batches().size(), 1u);
  // Indices must start again at 0. Had the eight corners of the first two quads still been
  // counted, the new quad would use 8 to 11.
  EXPECT_EQ(std::ranges::max(list.Indices()), 3u);
}

TEST_F(Drawing, GreyAndOutline) {
  AddSquare(kGreen)->SetSharedMaterial(MaterialOf("grey"));
  Bitmap pixels(30, 30);
  pixels.Paste(Bitmap::Filled(10, 10, kRed), 10, 10);
  const Ref<Material> outline = MaterialOf("outline");
  outline->SetColor("_OutlineColor", kBlue.ToRgba());
  AddSprite(Make<Sprite>(Make<Texture>(pixels), Sprite::Shape{.pixelsPerUnit = 1}), {100, 50})
      ->SetSharedMaterial(outline);

  const Bitmap screen = DrawFrame();
  // Green weighs 0.587 in brightness, and 255 times that is about 150.
  EXPECT_THAT(screen.Pixel(50, 50), IsAbout({150, 150, 150, 255}));
  // The red block covers 95 to 104 inside a clear margin of ten pixels, which gives the outline
  // room. Pixel 107 is the third outside the block and still outlined; 109 is the fifth and no
  // longer is.
  EXPECT_THAT(screen.Pixel(104, 50), IsAbout(kRed));
  EXPECT_THAT(screen.Pixel(107, 50), IsAbout(kBlue));
  EXPECT_THAT(screen.Pixel(109, 50), IsAbout(kBlack));
}

TEST_F(Drawing, TheCircleWipeCoversOpensAndFades) {
  camera->backgroundColor = Rgba::White();
  const Ptr<MeshRenderer> mask = SceneObject::Create("Mask")->AddComponent<MeshRenderer>();
  mask->EditMesh().AddQuad({0, 0, 100, 100}, {0, 0, 1, 1}, kWhite);
  const Ref<Material> wipe = MaterialOf("circle_wipe");
  mask->SetSharedMaterial(wipe);
  // The centre and radius are fractions of the 100 wide quad: a centre of 0.1 is pixel 10, and a
  // radius of 0.3 reaches pixel 40, between the two points checked. A radius of 1 must open
  // everything, even the far corner, about 1.26 away.
  wipe->SetVector("_Center", {0.1f, 0.1f});
  EXPECT_EQ(DrawFrame().Pixel(10, 10), kBlack);
  wipe->SetFloat("_Radius", 0.3f);
  EXPECT_EQ(DrawFrame().Pixel(38, 10), kWhite);
  EXPECT_EQ(DrawFrame().Pixel(42, 10), kBlack);
  wipe->SetFloat("_Radius", 1);
  EXPECT_EQ(DrawFrame().Pixel(99, 99), kWhite);

  wipe->SetFloat("_Radius", 0);
  wipe->SetMainTexture(SolidSprite(kRed, 1, 1)->GetTexture());
  wipe->SetTexture("_MixTex", SolidSprite(kBlue, 1, 1)->GetTexture());
  wipe->SetFloat("_MixRate", 0.25f);
  // A quarter of blue mixed into red: 0.75 times 255 is 191 and 0.25 times 255 is 64.
  EXPECT_THAT(DrawFrame().Pixel(50, 50), IsAbout({191, 0, 64, 255}));
}

TEST_F(Drawing, CopyPlacesTurnsAndMirrors) {
  const Ref<RenderTexture> target = RenderTexture::Temporary(80, 40);
  const Ref<Material> copy = MaterialOf("copy");
  copy->SetVector("_Pivot", {0.5f, 0.5f});
  const auto copied = [&](Vec4 rect, float degrees) {
    copy->SetVector("_Rect", rect);
    copy->SetFloat("_RotationZ", degrees * kRadiansPerDegree);
    // Without clearing, an earlier copy would show around the next one, and a green pixel could be
    // a leftover.
    target->Clear({});
    Blit(*MarkedSprite()->GetTexture(), *target, *copy);
    return target->Read();
  };
  // The sprite covers 20 to 40 across and 10 to 30 up; each check looks for its green quarter.
  EXPECT_EQ(copied({0.25f, 0.25f, 0.25f, 0.5f}, 0).Pixel(38, 28), kGreen);
  EXPECT_EQ(target->Read().Pixel(41, 28), Rgba32{});
  EXPECT_EQ(copied({0.25f, 0.25f, 0.25f, 0.5f}, 90).Pixel(21, 28), kGreen);
  EXPECT_EQ(copied({0.5f, 0.25f, -0.25f, 0.5f}, 0).Pixel(21, 28), kGreen);
  // The turn is applied before the mirroring. Turned by -90 degrees the green quarter goes from
  // the upper right to the lower right, and the negative width then brings it to the lower left.
  EXPECT_EQ(copied({0.5f, 0.25f, -0.25f, 0.5f}, -90).Pixel(21, 11), kGreen);
}

// The card keeps colours multiplied by their alpha; what is read back is the colour as it was given.
TEST_F(Drawing, AHalfSeenColourIsReadBackAsItWasGiven) {
  const Ref<RenderTexture> target = RenderTexture::Temporary(4, 4);
  target->Clear({});
  constexpr Rgba32 kHalfSeen{200, 100, 50, 128};
  Blit(*SolidSprite(kHalfSeen, 4, 4)->GetTexture(), *target);
  // Rounding costs a little: 200 at alpha 128 is stored as 100 and comes back as 199, so the
  // comparison allows a small difference.
  EXPECT_THAT(target->Read().Pixel(1, 1), IsAbout(kHalfSeen));
}

// Blurs in two passes through a temporary target of the source's full size, since the second pass
// needs the finished result of the first as its input.
class BlurringPostProcess : public Component, public PostProcess {
  REFLECTED(BlurringPostProcess);

  void ProcessImage(const RenderTexture& source, RenderTexture& destination) override {
    const Material blur(Shader::Named("blur"));
    const Ref<RenderTexture> half = RenderTexture::Temporary(source.Width(), source.Height());
    Blit(source, *half, blur, 0);
    Blit(*half, destination, blur, 1);
  }
};

TEST_F(Drawing, APostProcessBlursTheCamerasPictureButNotTheOverlay) {
  AddSquare(kRed, {150, 50});
  const ClippedOverlay overlay;
  const Ptr<Component> blur = camera->Owner()->AddComponent<BlurringPostProcess>();
  const Bitmap screen = DrawFrame();
  EXPECT_THAT(screen.Pixel(150, 50), IsAbout(kRed));
  // The square ends at 159, so this pixel is red only through the blur. The equal value above the
  // square, at (150, 60), shows that both directions are blurred.
  EXPECT_THAT(screen.Pixel(160, 50), IsAbout({76, 0, 0, 255}));
  EXPECT_THAT(screen.Pixel(150, 60), IsAbout({76, 0, 0, 255}));
  EXPECT_EQ(screen.Pixel(49, 50), kBlue);
  blur->SetEnabled(false);
  EXPECT_EQ(DrawFrame().Pixel(160, 50), kBlack);
}

using WithoutDevice = EngineTest;

TEST_F(WithoutDevice, ABlitRefusesAPassThatItsShaderLacks) {
  const Material blur(Shader::Named("blur"));
  const Ref<RenderTexture> target = RenderTexture::Temporary(8, 8);
  for (const int pass : {-1, 2}) EXPECT_THROW(Blit(*Texture::White(), *target, blur, pass), Error) << pass;
  EXPECT_NO_THROW(Blit(*Texture::White(), *target, blur, 1));
}

// The weak reference recognises the target without holding it. While first holds it, a request for
// the same size must get another one; once let go it is handed out again, and after enough frames
// without use it is destroyed.
TEST_F(WithoutDevice, ATemporaryTargetIsReusedOnlyOnceItIsLetGo) {
  Ref<RenderTexture> first = RenderTexture::Temporary(8, 8);
  const Weak<RenderTexture> remembered = first;
  EXPECT_FALSE(Same(RenderTexture::Temporary(8, 8), remembered));
  Blit(*Texture::White(), *first);
  first.Reset();
  EXPECT_TRUE(Same(RenderTexture::Temporary(8, 8), remembered));
  StepFrames(100);
  EXPECT_FALSE(remembered);
}

}  // namespace
}  // namespace display
