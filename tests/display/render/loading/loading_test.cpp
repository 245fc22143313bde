/*
 * Checks how images, sprites, materials and atlases come out of content files, and how textures
 * are packed into shared pages. The loading tests write files into temporary content, ask for
 * assets by name and compare the result or the logged errors. The bitmap and packer tests need no
 * files: they build images of chosen sizes and look at limits, positions and pixels. Sizes are
 * picked so that they just fit or just fail to. Rows are counted from the bottom up.
 */
#include "base/system/files.h"
#include "display/common.h"
#include "display/render/loading/sprite_atlas.h"
#include "display/render/loading/texture_packer.h"
#include "display/render/material.h"
#include "engine/assets/json.h"
#include "support/display/drawing_test.h"
#include "support/engine/temp_content.h"

namespace display {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;

/// 40 by 20, with a red upper half.
constexpr char kFlagSvg[] = R"(<svg width="40" height="20"><rect width="40" height="10" fill="#f00"/></svg>)";

class Loading : public EngineTest {
 protected:
  TempContent content;
};

TEST_F(Loading, APngSurvivesSavingAndDecoding) {
  Bitmap pixels(3, 2);
  pixels.SetPixel(2, 0, {10, 20, 30, 40});
  pixels.SavePng(content.Root() / "dot.png");
  content.Write("dot.png", ReadFile(content.Root() / "dot.png"));
  const Ref<Sprite> sprite = Assets::Require<Sprite>("dot");
  EXPECT_EQ(sprite->GetTexture()->Pixels().Pixel(2, 0), (Rgba32{10, 20, 30, 40}));
  // The sprite and the texture loaded from one file must share one texture object rather than each
  // decode their own.
  EXPECT_TRUE(Same(sprite->GetTexture(), Assets::Require<Texture>("dot")));
}

TEST(Bitmaps, ASideRunsFromOneToTheLargestAndNoFarther) {
  EXPECT_EQ(Bitmap(Bitmap::kMaxSide, 1).Width(), Bitmap::kMaxSide);
  EXPECT_EQ(Bitmap(1, Bitmap::kMaxSide).Height(), Bitmap::kMaxSide);
  EXPECT_THAT([] { Bitmap(Bitmap::kMaxSide + 1, 1); },
              testing::ThrowsMessage<Error>(testing::HasSubstr("an image cannot be 8193 by 1 pixels")));
  EXPECT_THROW(Bitmap(1, Bitmap::kMaxSide + 1), Error);
  EXPECT_THROW(Bitmap(0, 4), Error);

  // A scaled drawing is held to the same sides before it is drawn.
  constexpr char kStrip[] = R"(<svg width="4096" height="1"><rect width="4096" height="1" fill="#f00"/></svg>)";
  // 4096 times 2 is 8192, exactly the largest side. A scale of 2.0002 gives about 8192.8, just too
  // wide, and 0.1 leaves the height of 1 with a tenth of a pixel.
  EXPECT_EQ(Bitmap::Decode(kStrip, 2).Width(), Bitmap::kMaxSide);
  for (const float scale : {2.0002f, 0.1f}) {
    EXPECT_THAT([&] { Bitmap::Decode(kStrip, scale); },
                testing::ThrowsMessage<Error>(testing::HasSubstr("too large or too small")))
        << scale;
  }
}

TEST(Bitmaps, RowsOutsideTheImageAreRefused) {
  Bitmap pixels(3, 2);
  // Three pixels of four bytes each make a row of 12 bytes. The bounds are checked for constant
  // and changeable images alike.
  EXPECT_EQ(pixels.Row(1).size(), 3 * 4u);
  for (const int y : {-1, 2}) EXPECT_THROW(pixels.Row(y), Error) << y;
  EXPECT_THROW(std::as_const(pixels).Row(2), Error);
}

// The scale of 2 draws the 40 by 20 flag at 80 by 40 pixels, but its size in the world stays 40 /
// 10 by 20 / 10, or 4 by 2. Borders and part rects are given in unscaled pixels: the top border of
// 4 becomes 8, and the part starting at 30 of 40 starts at 0.75 of the texture.
TEST_F(Loading, SettingsShapeSpritesAndScaleKeepsTheirSizeInTheWorld) {
  content.Write("art/flag.svg", kFlagSvg);
  content.Write("art/images.json", R"({
    "*": {"scale": 2, "pixelsPerUnit": 10},
    "flag.svg": {"pivot": [0, 0], "border": [1, 2, 3, 4], "parts": [{"name": "right", "rect": [30, 0, 10, 20]}]}})");
  const Ref<Sprite> flag = Assets::Require<Sprite>("flag");
  EXPECT_EQ(flag->GetTexture()->Size(), (Vec2{80, 40}));
  EXPECT_EQ(flag->GetTexture()->Pixels().Pixel(5, 30), (Rgba32{255, 0, 0, 255}));
  EXPECT_EQ(flag->GetTexture()->Pixels().Pixel(5, 10).a, 0);
  EXPECT_EQ(flag->LocalRect(), (Rect{0, 0, 4, 2}));
  EXPECT_EQ(flag->Border().top, 8);
  EXPECT_EQ(Assets::Require<Sprite>("flag#right")->Uv(), (Rect{0.75f, 0, 0.25f, 1}));
}

TEST_F(Loading, ASpriteIsRefusedARectThatIsEmptyOrLeavesItsImage) {
  const Ref<Texture> image = Make<Texture>(Bitmap(40, 20));
  // This rect ends exactly at 40 and 20, the image's far edges, and is allowed. Moved by one, as
  // in the last two cases below, it would end at 41 or 21.
  EXPECT_EQ(Make<Sprite>(image, Sprite::Shape{.rect = Rect{30, 10, 10, 10}})->Uv(), (Rect{0.75f, 0.5f, 0.25f, 0.5f}));
  for (const Rect rect : {Rect{0, 0, 0, 20}, Rect{0, 0, 40, 0}, Rect{-1, 0, 10, 10}, Rect{0, -1, 10, 10},
                          Rect{31, 0, 10, 20}, Rect{0, 11, 10, 10}}) {
    EXPECT_THAT([&] { Make<Sprite>(image, Sprite::Shape{.rect = rect}); },
                testing::ThrowsMessage<Error>(HasSubstr("empty or leaves the image")))
        << Format("{0}", rect);
  }
}

TEST_F(Loading, AMaterialFileSetsNumbersColoursAndTextures) {
  content.Write("flag.svg", kFlagSvg);
  content.Write("glow.material",
                R"({"shader": "outline", "_OutlineWidth": 5, "_OutlineColor": "#ff0", "_Color": [1, 0, 0, 0.5],
                    "_MainTex": "flag.svg"})");
  const Ref<Material> glow = Assets::Require<Material>("glow");
  EXPECT_EQ(&glow->GetShader(), &Shader::Named("outline"));
  EXPECT_EQ(glow->GetFloat("_OutlineWidth"), 5);
  EXPECT_EQ(glow->GetColor("_OutlineColor"), (Rgba{1, 1, 0, 1}));
  EXPECT_EQ(glow->Color(), (Rgba{1, 0, 0, 0.5f}));
  // The texture is read through a copy, so this also shows that a copy brings its texture along.
  EXPECT_EQ(glow->Copy()->MainTexture()->Width(), 40);
  EXPECT_EQ(glow->Copy()->ToString(), "glow") << "a copy is told by the name of what it copies";
}

// Each broken asset is replaced by something magenta, so callers still get an object to draw. The
// second round asks for everything again and must add no error. The missing image is reported
// once, under the first material that names it, though both materials use it.
TEST_F(Loading, WhatIsCorruptOrMissingIsReportedOnceAndReplaced) {
  content.Write("torn.png", "\x89PNG\r\n\x1a\n torn");
  content.Write("odd.material", R"({"shader": "sparkle"})");
  content.Write("a.material", R"({"shader": "sprite", "_MainTex": "lost.png"})");
  content.Write("b.material", R"({"shader": "sprite", "_MainTex": "lost.png"})");
  const Rgba32 magenta{255, 0, 255, 255};
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(Assets::Require<Sprite>("torn")->GetTexture()->Pixels().Pixel(0, 0), magenta);
    EXPECT_EQ(Rgba32::From(Assets::Require<Material>("odd")->Color()), magenta);
    EXPECT_EQ(Assets::Require<Material>("a")->MainTexture()->Pixels().Pixel(0, 0), magenta);
    EXPECT_EQ(Assets::Require<Material>("b")->MainTexture()->Pixels().Pixel(0, 0), magenta);
  }
  // Load, unlike Require, returns nothing for the missing image, and the log below shows that it
  // adds no error either.
  EXPECT_FALSE(Assets::Load<Sprite>("lost.png"));
  EXPECT_THAT(log.Errors(), ElementsAre(HasSubstr("torn.png"), AllOf(HasSubstr("odd.material"), HasSubstr("sparkle")),
                                        AllOf(HasSubstr("a.material"), HasSubstr("lost.png"))));
}

TEST_F(Loading, AnAtlasIsRequestedOnceWhenItsSpritesComeFirst) {
  content.Write("a.svg", kFlagSvg);
  content.Write("b.svg", kFlagSvg);
  content.Write("images.json", R"({"*": {"atlas": "flags"}})");
  content.Write("flags.spriteatlasv2", R"({"sprites": ["a.svg", "b.svg"]})");
  const Ref<Sprite> a = Assets::Require<Sprite>("a");
  StepFrames();

  int requests = 0;
  // The handler turns the atlas's name into a file name and passes the deliver callback on to the
  // loader, so the atlas arrives in a later frame. The subscription must stay in scope until then.
  const Subscription handler = SpriteAtlas::OnRequested.Subscribe([&](const std::string& name, auto deliver) {
    ++requests;
    Assets::LoadAsync<SpriteAtlas>(name + ".spriteatlasv2", deliver);
  });
  // Until the atlas arrives the texture has no page. Four frames then pass, and the single request
  // must not be repeated while it is pending or after it is met.
  EXPECT_FALSE(a->GetTexture()->PackedAt().page);
  StepFrames(4);
  EXPECT_EQ(requests, 1);
  ASSERT_TRUE(a->GetTexture()->PackedAt().page);
  EXPECT_TRUE(
      Same(a->GetTexture()->PackedAt().page, Assets::Require<Sprite>("flags#b")->GetTexture()->PackedAt().page));
}

// The twelve sizes run from 500 by 900 to 1050 by 460 and total about 6.0 million pixels, more
// than the 4.2 million of one 2048 by 2048 page, so at least two pages are needed. Places can only
// collide within the same page.
TEST(TexturePacker, FillsSeveralPagesWithoutOverlap) {
  std::vector<Ref<Texture>> textures;
  for (int i = 0; i < 12; ++i) textures.push_back(Make<Texture>(Bitmap(500 + 50 * i, 900 - 40 * i)));
  PackTextures(textures);
  for (const Ref<Texture>& a : textures) {
    ASSERT_TRUE(a->PackedAt().page);
    for (const Ref<Texture>& b : textures) {
      if (Same(a, b) || !Same(a->PackedAt().page, b->PackedAt().page)) continue;
      EXPECT_FALSE(a->PackedAt().uv.Overlaps(b->PackedAt().uv));
    }
  }
  EXPECT_FALSE(Same(textures.front()->PackedAt().page, textures.back()->PackedAt().page));
}

TEST(TexturePacker, TexturesThatFillARowExactlyShareItsShelf) {
  // With its frame, each is half a page wide.
  const Ref<Texture> left = Make<Texture>(Bitmap(1022, 100)), right = Make<Texture>(Bitmap(1022, 100));
  PackTextures({left, right});
  ASSERT_TRUE(Same(left->PackedAt().page, right->PackedAt().page));
  EXPECT_EQ(left->PackedAt().uv.y, right->PackedAt().uv.y);
  // 1022 plus a frame pixel on either side is 1024, and two of those fill 2048 exactly. The page
  // is only as high as its content, 100 plus 2.
  EXPECT_EQ(left->PackedAt().page->Size(), (Vec2{2048, 102}));

  // Likewise two shelves that are each half a page high.
  const Ref<Texture> lower = Make<Texture>(Bitmap(2046, 1022)), upper = Make<Texture>(Bitmap(2046, 1022));
  PackTextures({lower, upper});
  ASSERT_TRUE(Same(lower->PackedAt().page, upper->PackedAt().page));
  EXPECT_EQ(lower->PackedAt().page->Size(), (Vec2{2048, 2048}));
}

// A sample filtered at the rim of a copy reads the copy's own edge, never the page's background or a neighbour.
TEST(TexturePacker, FramesEachCopyWithARepeatOfItsEdge) {
  const Rgba32 red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white = Rgba32::White();
  Bitmap pixels(2, 2);
  pixels.SetPixel(0, 0, red);
  pixels.SetPixel(1, 0, green);
  pixels.SetPixel(0, 1, blue);
  pixels.SetPixel(1, 1, white);
  const Ref<Texture> texture = Make<Texture>(std::move(pixels));
  PackTextures({texture});
  ASSERT_TRUE(texture->PackedAt().page);
  const Bitmap& page = texture->PackedAt().page->Pixels();
  // The 2 by 2 image plus one pixel of frame on every side.
  ASSERT_EQ(page.Width(), 4);
  ASSERT_EQ(page.Height(), 4);
  // From the bottom row up.
  const Rgba32 expected[4][4] = {
      {red, red, green, green}, {red, red, green, green}, {blue, blue, white, white}, {blue, blue, white, white}};
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(page.Pixel(x, y), expected[y][x]) << x << ", " << y;
  }
}

// A texture that would not draw the same from a page stays as it is: one drawn into, which has no pixels to copy,
// one that repeats or is not filtered, one too large for a page.
TEST(TexturePacker, LeavesWhatWouldNotDrawTheSameFromAPage) {
  // The large one is a single pixel too wide: 2047 plus 2 for the frame is 2049. The plain one is
  // the control, showing that the same call does pack what it can.
  const Ref<Texture> drawnInto = Make<RenderTexture>(64, 64), repeating = Make<Texture>(Bitmap(8, 8)),
                     sharp = Make<Texture>(Bitmap(8, 8)), large = Make<Texture>(Bitmap(2047, 8)),
                     plain = Make<Texture>(Bitmap(8, 8));
  repeating->wrap = TextureWrap::Repeat;
  sharp->filter = TextureFilter::Nearest;
  PackTextures({drawnInto, repeating, sharp, large, plain});
  for (const Ref<Texture>& texture : {drawnInto, repeating, sharp, large}) EXPECT_FALSE(texture->PackedAt().page);
  EXPECT_TRUE(plain->PackedAt().page);
}

}  // namespace
}  // namespace display
