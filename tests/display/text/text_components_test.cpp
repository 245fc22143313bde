/*
 * Draws texts on a canvas and in the world and checks the pixels, the atlas places and the amount
 * of work that result. Most tests share a fixture with a camera, a canvas and two plain sprites:
 * they add a text, let frames pass so that layout and meshes catch up, then read the screen either
 * at the middle of each character or as a list of lit pixels. The others work on the glyph atlas,
 * the choice of glyph resolution or loading from files directly, without that fixture.
 */
#include "base/text/text.h"
#include "display/common.h"
#include "display/text/glyph_atlas.h"
#include "display/text/pixel_fit.h"
#include "display/text/text_quads.h"
#include "display/text/world_text.h"
#include "display/ui/canvas.h"
#include "display/ui/graphics/shadow.h"
#include "display/ui/layout/size_fitter.h"
#include "display/ui/ui_text.h"
#include "display/ui/ui_update.h"
#include "engine/assets/template.h"
#include "support/display/drawing_test.h"
#include "support/engine/temp_content.h"

namespace display {
namespace {

constexpr Rgba32 kRed{255, 0, 0, 255};
constexpr Rgba32 kGreen{0, 255, 0, 255};
constexpr Rgba32 kBlack{0, 0, 0, 255};

class TextDrawing : public DrawingTest {
 protected:
  // The members below are made before this body runs, so the sprite set exists by now. Sprite 0 is
  // red and sprite 1 green, which is how the tests tell from a pixel which one was drawn.
  TextDrawing() : DrawingTest(900, 600) { sprites->sprites = {SolidSprite(kRed, 8, 8), SolidSprite(kGreen, 64, 64)}; }

  /// Fills the screen.
  Ptr<UIText> AddText(std::string source, float size = 40) {
    const auto text = SceneObject::Create("Text", canvas->Owner())->AddComponent<UIText>();
    text->GetRectTransform()->Stretch();
    text->SetSprites(sprites);
    text->SetFontSize(size);
    text->SetText(std::move(source));
    return text;
  }

  // The box is in the text's own space, so it goes through the transform to the world and from
  // there through the canvas to the screen. The character must have been laid out already.
  Vec2 ScreenPointOf(const UIText& text, int character) const {
    const Vec2 center = text.GetLayout().CharacterBox(character).Center();
    return canvas->WorldToScreen(text.GetTransform()->LocalToWorld().Point(center));
  }

  /// The colours in the middles of the characters.
  std::vector<Rgba32> DrawCharacters(const UIText& text) const {
    // One frame serves all the characters, and the colours keep their order, so an index here is a
    // character's index. Hidden characters are sampled too and give whatever lies behind them.
    const Bitmap screen = DrawFrame();
    std::vector<Rgba32> colors;
    for (int i = 0; i < text.CharacterCount(); ++i) {
      const Vec2i pixel = FloorToVec2i(ScreenPointOf(text, i));
      colors.push_back(screen.Pixel(pixel.x, pixel.y));
    }
    return colors;
  }

  /// The brightness of every pixel that is not black, in order.
  static std::vector<int> DrawInk() {
    // Frames must pass before the drawing, so that changes made just before are taken up, and so
    // that glyphs waiting for a steady scale are made anew.
    StepFrames(2);
    const Bitmap screen = DrawFrame();
    std::vector<int> ink;
    for (int y = 0; y < screen.Height(); ++y) {
      const auto row = screen.Row(y);
      // A pixel is four bytes and only its first, the red, is read. Places are not kept, so the
      // same picture drawn elsewhere on the screen gives the same list.
      for (size_t x = 0; x < row.size(); x += 4) {
        if (row[x] > 3) ink.push_back(row[x]);
      }
    }
    return ink;
  }

  Ptr<Camera> camera = AddPixelCamera();
  Ptr<Canvas> canvas = SceneObject::Create("Canvas")->AddComponent<Canvas>();
  Ref<TextSprites> sprites = Make<TextSprites>();
};

TEST_F(TextDrawing, ShowsEveryTag) {
  camera->backgroundColor = Rgba::FromBytes(250, 243, 224);
  canvas->SetScaleFactor(1.25f);
  // The picture is saved to be looked at; the checks at the end ask only that nothing is logged
  // but the one warning about the sprite named lost. The malformed tags in the last line must pass
  // without a word.
  const auto text = AddText(
      "Plain, <b>bold</b>, <i>italic</i>, <b><i>both</i></b>, <u>under gy line</u>, <s>struck out</s>. AVATAR, Wave.\n"
      "普通，<b>粗体</b>，<i>斜体</i>，<u>下划线</u>，<s>删除线</s>，<color=#2f8886>青色<color=red>红色</color>青色</"
      "color=#2f8886>。\n"
      "<size=10>Ten 十号 illicit minimum</size> <size=14>Fourteen 十四号</size> <size=200%>Twice 两倍</size> "
      "<sprite=0> <sprite anim=0,1,5> <sprite=lost> <link=7><color=#0645ad><u>a link 链接</u></color></link>\n"
      "<line-height=160%>我们扬帆出海，去远方的小岛上种田、钓鱼、捉虫（还有《图鉴》要收集）。The quick brown fox jumps "
      "over the lazy "
      "dog, 再回到船上睡觉！一二三四五六七八九十。</line-height>\n"
      "Malformed: 1 < 2, <size=big>, <b, <blink>.",
      20);
  text->SetColor(Rgba::FromBytes(60, 40, 20));
  text->GetRectTransform()->SetOffsets({10, 10}, {-10, -10});

  const auto outlined = AddText("Outlined 描边", 36);
  outlined->SetAlignment(TextAlignment::BottomRight);
  outlined->Owner()->AddComponent<Outline>();

  const auto sign = SceneObject::Create("Sign")->AddComponent<WorldText>();
  // In world units: the size meant for screen pixels would cover the whole view. A sign is centred on its place and
  // keeps to its lines.
  EXPECT_FLOAT_EQ(sign->FontSize(), 0.3f);
  EXPECT_EQ(sign->Alignment(), TextAlignment::Center);
  EXPECT_FALSE(sign->Wraps());
  sign->GetTransform()->SetPosition({200.3f, 90.6f});
  // With the font size of 0.3 this makes type 30 units high.
  sign->GetTransform()->SetLocalScale({100, 100, 1});
  sign->SetColor(Rgba::FromBytes(20, 90, 160));
  sign->SetText("In the <b>world</b>\n世界里的<u>文字</u>");

  DrawFrame();
  SaveScreenshot("text");
  EXPECT_THAT(log.Errors(), testing::IsEmpty());
  EXPECT_THAT(log.Warnings(), testing::ElementsAre(testing::HasSubstr("lost")));
}

TEST_F(TextDrawing, GlyphsAreMadeAtTheSizeDrawnAndLieOnWholePixels) {
  const auto text = AddText("国", 30);
  text->SetAlignment(TextAlignment::Center);
  const std::vector<int> crisp = DrawInk();
  // Pointwise compares the lengths as well, so a blurred glyph fails by its extra grey pixels even
  // where the values are close.
  const auto isCrisp = testing::Pointwise(testing::DoubleNear(2), std::vector<double>(crisp.begin(), crisp.end()));
  // Without this an empty screen would match another empty one, and the checks below would prove
  // nothing.
  ASSERT_GT(crisp.size(), 100u);

  // Each case comes to 30 pixels again: 20 * 1.5 here, 40 * 0.5 by the transform, and 3 * 10 after
  // the zoom. The shift of 0.3 is 0.45 of a pixel on the scaled canvas.
  text->SetFontSize(20);
  canvas->SetScaleFactor(1.5f);
  text->GetRectTransform()->SetAnchoredPosition({0.3f, 0.3f});
  EXPECT_THAT(DrawInk(), isCrisp) << "on a scaled canvas, between pixels";

  text->SetFontSize(40);
  text->GetTransform()->SetLocalScale({0.5f, 0.5f, 1});
  EXPECT_THAT(DrawInk(), isCrisp) << "scaled by its transform";

  // Ink is gathered from the whole screen, so the first text has to go before the sign is
  // measured.
  text->SetEnabled(false);
  const auto sign = SceneObject::Create("Sign")->AddComponent<WorldText>();
  sign->GetTransform()->SetPosition({450.4f, 300.4f});
  sign->SetText("国");
  sign->SetFontSize(3);
  // Draws the sign once at its small size, so that the zoom finds glyphs already made and has to
  // replace them.
  DrawFrame();
  camera->orthographicSize /= 10;
  EXPECT_THAT(DrawInk(), isCrisp) << "in the world, after a zoom";
}

// Small proportional type is placed to a third of a pixel; wide characters, from the first of them on, keep to whole
// pixels and so to one glyph image each.
TEST_F(TextDrawing, SmallWideGlyphsMoveByWholePixels) {
  // Gives the first glyph's place and its piece of the atlas for a text whose box starts at x.
  // Equal uv means that the same glyph image was used.
  const auto firstQuadAt = [](std::string_view source, float x) {
    TextLayout layout(Markup::Parse(source, {.size = 20}), Typeface::Default());
    layout.Arrange({x, -200, 200, 200}, TextAlignment::TopLeft, true);
    return TextQuads::Build(layout, nullptr, 1).quads.at(0);
  };
  for (const char* wide : {"⺀", "国"}) {
    SCOPED_TRACE(wide);
    // Both land on pixel 1, whereas the letter below goes from 0.6 to the nearest third, 0.67, and
    // needs another image than at 1.
    const TextQuad between = firstQuadAt(wide, 0.6f), whole = firstQuadAt(wide, 1);
    EXPECT_EQ(between.rect, whole.rect);
    EXPECT_EQ(between.uv, whole.uv);
  }
  EXPECT_NE(firstQuadAt("a", 0.6f).uv, firstQuadAt("a", 1).uv) << "a letter is drawn a phase apart";
}

TEST_F(TextDrawing, CharactersAppearAndFadeOneByOne) {
  const auto text = AddText("■<color=#00FF00>■</color><sprite=0>■");
  text->SetColor({0, 0, 1, 1});
  // Four characters, the sprite being one of them, so the last square stays hidden. An index past
  // the end, such as 99, must do no harm.
  text->SetVisibleCharacters(3);
  text->SetCharacterAlpha(1, 0.5f);
  text->SetCharacterAlpha(99, 0);
  EXPECT_THAT(DrawCharacters(*text), testing::ElementsAre(IsAbout({0, 0, 255, 255}), IsAbout({0, 128, 0, 255}),
                                                          IsAbout(kRed), IsAbout(kBlack)));

  // The text's alpha multiplies with that of the character: 0.5 * 0.5 leaves the green at 64. A
  // colour tag replaces the text's blue but not its alpha, and the sprite likewise keeps its red
  // and only fades.
  text->SetColor({0, 0, 1, 0.5f});
  text->NotifyFieldsChanged();
  EXPECT_THAT(DrawCharacters(*text), testing::ElementsAre(IsAbout({0, 0, 128, 255}), IsAbout({0, 64, 0, 255}),
                                                          IsAbout({128, 0, 0, 255}), IsAbout(kBlack)));
}

TEST_F(TextDrawing, AnimatedSpritesRunThroughTheirFrames) {
  const auto text = AddText("<sprite anim=0,1,5>");
  std::vector<Rgba32> seen;
  // The looks are nine steps apart, about as long as one picture lasts, and fall between turns.
  // The third is red because the animation starts over after its last picture.
  for (int i = 0; i < 3; ++i) {
    StepFrames(4);
    seen.push_back(DrawCharacters(*text)[0]);
    StepFrames(5);
  }
  EXPECT_THAT(seen, testing::ElementsAre(IsAbout(kRed), IsAbout(kGreen), IsAbout(kRed)));

  // Only a frame in which the sprite turns, about one in nine, makes the text again.
  int remade = 0;
  for (int i = 0; i < 10; ++i) {
    // The count runs on for all texts, so only its growth over one step tells whether something
    // was made again. Ten steps can hold two turns at most.
    const int64_t before = UIUpdate::workDone.meshes;
    StepFrames(1);
    remade += UIUpdate::workDone.meshes > before ? 1 : 0;
  }
  EXPECT_LE(remade, 2);

  // Nor does one that is not shown yet: the hidden sprite turns four times in these frames.
  text->SetVisibleCharacters(0);
  // Hiding the characters may itself remake the mesh; this step gets that done before the count is
  // taken.
  StepFrames(1);
  const int64_t hidden = UIUpdate::workDone.meshes;
  StepFrames(20);
  EXPECT_EQ(UIUpdate::workDone.meshes, hidden);
}

TEST_F(TextDrawing, AFullAtlasSpoilsNoText) {
  const auto first = AddText("国");
  const std::vector<int> before = DrawInk();

  std::string many;
  for (char32_t code = 0x4E00; code < 0x4E00 + 150; ++code) AppendCodePoint(many, code);
  const auto huge = AddText(many, 100);
  // Four vertices for each ideograph: none was dropped for want of room. The other texture shows
  // that the new text moved on, and did not overwrite the glyphs of the first.
  EXPECT_EQ(huge->GetMesh().vertices.size(), 4u * 150);
  EXPECT_NE(huge->MainTexture(), first->MainTexture());

  huge->SetEnabled(false);
  EXPECT_EQ(DrawInk(), before);
}

// On a side of 17 the solid square's shelf takes rows 1 to 4 and a gap, so a picture 11 high, with its gap, ends on
// the last row; a shelf after it has no room, though the square's shelf still has some beside it, to its last column.
TEST_F(EngineTest, AnAtlasIsFilledToItsLastRowAndColumnAndNoFurther) {
  GlyphAtlas atlas(17);
  const Ref<Sprite> tall = SolidSprite(kRed, 15, 11), low = SolidSprite(kGreen, 15, 3),
                    small = SolidSprite(kGreen, 3, 3), rest = SolidSprite(kGreen, 7, 3);
  // Eleven rows ending at 16 start at row 5; row 16, the last, is the gap.
  const auto last = atlas.Find(tall, 11);
  ASSERT_TRUE(last);
  EXPECT_FLOAT_EQ(last->uv.Max().y, 16.f / 17);
  // Fifteen columns do not fit beside the square either. The refusal must leave the atlas usable
  // for the smaller pictures that follow.
  EXPECT_FALSE(atlas.Find(low, 3));
  EXPECT_TRUE(atlas.Find(small, 3));
  const auto beside = atlas.Find(rest, 3);
  ASSERT_TRUE(beside) << "the square's shelf has room for it, gap and all";
  // Seven columns ending at 16 start at column 9, and the gap takes column 16. The uv.y of 1 / 17
  // shows that it lies on the first shelf.
  EXPECT_FLOAT_EQ(beside->uv.Max().x, 16.f / 17);
  EXPECT_FLOAT_EQ(beside->uv.y, 1.f / 17);
}

TEST_F(TextDrawing, FindsLinksOnTheScreenAndGivesItsSizeToLayouts) {
  canvas->SetScaleFactor(2);
  const auto text = AddText("岛<link=7>岛</link>", 20);
  StepFrames();
  // Screen points count from the bottom left. At scale 2 an ideograph is 40 pixels wide, so x = 60
  // is in the second and x = 20 in the first.
  EXPECT_EQ(text->LinkAt({60, 580}), "7");
  EXPECT_EQ(text->LinkAt({20, 580}), std::nullopt);

  // A width of 25 holds one ideograph of 20, so two of them make two lines and four make four. The
  // height of 10 is replaced by the fitter.
  text->GetRectTransform()->SetSize({25, 10});
  text->Owner()->AddComponent<SizeFitter>()->SetFit(Axis::Vertical, Fit::Preferred);
  StepFrames();
  const float twoLines = text->GetRectTransform()->Size().y;
  text->SetText("岛岛岛岛");
  StepFrames();
  EXPECT_NEAR(text->GetRectTransform()->Size().y, 2 * twoLines, 0.01);
}

TEST_F(TextDrawing, NonsenseSizesDrawNothingAndHarmNothing) {
  // An underline, a letter, an ideograph and a sprite, so that each kind of drawing meets each
  // size.
  for (float size : {NAN, INFINITY, -5.f, 0.f, 1e-30f}) AddText("<u>a 岛<sprite=1>", size)->SetColor({});
  SceneObject::Create("Sign")->AddComponent<WorldText>()->SetSize({NAN, INFINITY});
  EXPECT_THAT(DrawInk(), testing::IsEmpty());
  EXPECT_THAT(log.Errors(), testing::IsEmpty());
}

TEST_F(EngineTest, GlyphsWaitForAZoomToRestUnlessTheyWouldBeMoreThanTwiceTooCoarse) {
  TextResolution resolution;
  // Follow answers whether glyphs are to be made again. From 10, exactly 20 is not more than twice
  // and waits until it is seen a second time; from 20, 40.5 is past the limit of 40 and is taken
  // at once.
  resolution.Guess({.pixelsPerUnit = 10}, Affine());
  const auto drawnAt = [&](float pixelsPerUnit) {
    StepFrames();
    return resolution.Follow({.pixelsPerUnit = pixelsPerUnit}, Affine());
  };
  EXPECT_FALSE(drawnAt(20)) << "twice as fine is stretched while it moves";
  EXPECT_TRUE(drawnAt(20));
  EXPECT_EQ(resolution.Value(), 20);
  EXPECT_TRUE(drawnAt(40.5f)) << "more than twice is made again at once";
  EXPECT_EQ(resolution.Value(), 40.5f);
}

TEST_F(EngineTest, TextsAreAuthoredInFilesAndSurviveADamagedFont) {
  const TempContent content;
  content.Write("broken.ttf", "no font");
  Bitmap::Filled(20, 10, kRed).SavePng(content.Root() / "coin.png");
  content.Write("text_sprites.asset", R"({"$type": "TextSprites", "sprites": ["coin.png"]})");
  content.Write("sign.template", R"({"components": {"WorldText": {
      "text": "<b>岛</b><sprite=coin>", "font": "broken.ttf", "fontSize": 10, "alignment": "Left"}}})");

  const auto sign = Assets::Require<Template>("sign")->Instantiate()->FindComponent<WorldText>();
  // A sprite stands in the plain text as U+FFFC, the object replacement character.
  EXPECT_EQ(sign->PlainText(), "岛\uFFFC");
  // The coin is twice as wide as high and takes 2.2 * 10 = 22; the rest is the bold ideograph,
  // laid out although its font could not be read.
  EXPECT_NEAR(sign->WorldBounds().Max().x, 10.36 + 22, 0.01);
  EXPECT_THAT(log.Errors(), testing::ElementsAre(testing::HasSubstr("broken.ttf")));
}

}  // namespace
}  // namespace display
