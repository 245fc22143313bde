/*
 * Takes localized text from its serialized form to the screen. The text object is checked first:
 * reading, writing back, malformed input, appending and recycling. Then come the tag replacements
 * loaded from files, and the UI component that lays the text out, passes on clicks on links and
 * draws emoji. The fixture starts the localization manager and defines three strings, two of them
 * with placeholders, that the serialized samples refer to by key.
 */
#include "base/text/text.h"
#include "display/ui/widgets/button.h"
#include "engine/sdk/platform.h"
#include "orvanta/localization/localization_manager.h"
#include "support/binding/binding_test.h"
#include "support/display/drawing_test.h"
#include "support/forms/form_fixture.h"
#include "toolkit/text/rich_text_tags.h"
#include "toolkit/text/rich_text_ui.h"

namespace toolkit {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class LocalizedText : public FormTest {
 protected:
  void SetUp() override {
    // Must come first: Define uses the manager's instance.
    StartForms<LocalizationManager>();
    Define("1", "{0}/{1}");
    Define("2", "({0})");
    Define("3", "Wood");
    // Counted from 0, the frames of emote_05 are 1, 2 and 4. "smile" breaks the run, which is why
    // its tag says anim=1,2.
    content.Write("emote_js.json", R"({"frames": [{"filename": "emote_04"}, {"filename": "emote_05_1"},
        {"filename": "emote_05_2"}, {"filename": "smile"}, {"filename": "emote_05_3"}]})");
  }

  static void Define(const char* key, const char* text) { LocalizationManager::Instance()->AddRawString(key, text); }
  static Ref<LocalizationText> Read(std::string_view serialized) {
    Ref<LocalizationText> text = LocalizationText::New();
    text->DeSerialize(serialized);
    return text;
  }

  Ptr<RichTextUI> AddText(const std::string& origin, Vec2 position = {}) {
    return AddBound<RichTextUI>("RichTextUI", {{"m_OriginText", origin}},
                                AddRect(root, "Text", position, {600, 60})->Owner());
  }
  // A point 5 units in from the left edge and 15 down from the top, which falls on the first
  // letter because the text starts there.
  static Vec2 ScreenPointOfFirstLetter(Ptr<RichTextUI> text) {
    const Rect box = text->GetRectTransform()->LocalRect();
    return text->GetRectTransform()->LocalToScreen({box.x + 5, box.Max().y - 15});
  }
};

TEST_F(LocalizedText, WhatIsWrittenIsReadBackAndShown) {
  // An element stands between bars: "pl" and a key or a literal in angle brackets, then styles
  // after dashes. Each argument follows ":|" and a last bar closes the element. So
  // "|pl1:||pl2:|a|:|b|please" is string 1 with string 2 of "a" as its first argument and "b" as
  // its second, then plain text: "(a)/bplease". A key without a string, such as 99, shows nothing,
  // not even its style tags.
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"a\\|b", "a\\|b"},
      {"|pl3-b-size30|", "<size=30><b>Wood</b></size>"},
      {"|pl<a>b>-i-u-s-lh120-c#f00|", "<color=#f00><line-height=120%><s><u><i>a>b</i></u></s></line-height></color>"},
      {"|pl1:|abc:||pe5||", "abc/<sprite anim=1,2,5>"},
      {"|pl1:||pl2:|a|:|b|please", "(a)/bplease"},
      {"|pl1:|:||", "/"},
      {"Level:|pl3|", "Level:Wood"},
      {"|pe4||pesmile||pcbag|", "<sprite=4><sprite=smile>|pcbag|"},
      {"|pl99-b|", ""},
  };
  for (auto [serialized, shown] : cases) {
    const Ref<LocalizationText> text = Read(serialized);
    // Checked apart from the shown text, because a text can look right and still be saved
    // differently.
    EXPECT_EQ(text->Serialize(), serialized);
    EXPECT_EQ(text->ToString(), shown) << serialized;
  }
  // With these flags the string comes back bare: no bold tag, and the placeholders unfilled though
  // both arguments were read.
  EXPECT_EQ(Read("|pl1-b:|3:|7|")->ToString(true, false), "{0}/{1}");

  // A size counts above 1; a line height shows above 0, but is written only above 1.
  const Ref<LocalizationText> small = Read("|pl3-size1-lh1|");
  EXPECT_EQ(small->ToString(), "<line-height=1%>Wood</line-height>");
  EXPECT_EQ(small->Serialize(), "|pl3|");
}

TEST_F(LocalizedText, SloppyContentIsReadAndMalformedContentChangesNothing) {
  // A lone bar isn't an error; it splits the text into two elements.
  EXPECT_EQ(Read("a|b")->Param.size(), 2u);
  // Styles are read letter by letter: a bad value is passed over, and a letter too many ends the reading.
  for (auto [serialized, read] : {std::pair{"|pl3-sizex-size1-c#zz-q-b|", "|pl3-b|"},
                                  {"|pl3-bx-i|", "|pl3-b|"},
                                  {"|pl<a-b>x-u-c#f00|", "|pl<a-b>-u-c#f00|"},
                                  {"|pl3-size|", "|pl3-s|"}}) {
    EXPECT_EQ(Read(serialized)->Serialize(), read) << serialized;
  }
  // An element that is never closed stays plain text.
  EXPECT_EQ(Read("a|pl3")->ToString(), "a|pl3");
  EXPECT_EQ(Read("|pl1:||pe4:|b|")->ToString(), "<sprite=4>/b");
  EXPECT_EQ(Read("|pe4:|pe5|")->Serialize(), "|pe4||pe5|") << "the bar after a colon opens the next element";
  EXPECT_EQ(Read("|pe4:|b")->Serialize(), "|pe4|b");
  EXPECT_EQ(Read("|pl2:|")->ToString(), "()");

  std::string deep;
  // Each piece opens an argument inside the one before, so this nests 100,000 levels deep. It has
  // to end in a FormatError, not in an exhausted stack.
  for (int i = 0; i < 100'000; ++i) deep += "|pl2:|";
  const Ref<LocalizationText> text = Read("kept");
  for (const std::string& bad : {std::string("|plx|"), std::string("a|pl<b|"), deep}) {
    EXPECT_THROW(text->DeSerialize(bad), FormatError);
    // A failed read must leave the object as it was, so the old text is checked after each bad
    // input.
    EXPECT_EQ(text->ToString(), "kept");
  }

  text->Italic = true;
  // The object's own italic stays and the bold that was read is dropped. Both placeholders are
  // filled with empty text, which leaves the slash.
  EXPECT_EQ(text->DeSerialize("|pl1-b:|a|", true, 2).ToString(), "<i>/</i>");
  EXPECT_EQ(text->DeSerialize("|pl1:|a:|b|", false, 0).ToString(), "{0}/{1}") << "none of the elements read is kept";
}

TEST_F(LocalizedText, AppendingKeepsAStyleWithWhatItWasMeantFor) {
  EXPECT_EQ(Read("|pl3-b|")->Append({Read("x"), nullptr}).ToString(), "<b>Wood</b>x");
  EXPECT_EQ(Read("|pl3|")->AppendWithLine().ToString(), "Wood\n");
  // A line alone after an empty text is not in the empty text's style.
  EXPECT_EQ(Read("|pl<>-b|")->AppendWithLine().ToString(), "\n");
  // String 1 has two placeholders, so "c" isn't shown, and the appended "x" must not end up among
  // the arguments.
  EXPECT_EQ(Read("|pl1:|a:|b:|c|")->AppendWithLine({Read("x")}).ToString(), "a/b\nx");
  // Unlike appending, this replaces the keyed text together with its style, and puts a line break
  // before each part.
  EXPECT_EQ(Read("|pl3-b|")->SetLocalTextWithLine({Read("x"), Read("y")}).ToString(), "\nx\ny");
  EXPECT_EQ(Read("|pl<>-b|")->Append({Read("x"), Read("y")}).ToString(), "<b>xy</b>");
  // A lone appended text that has a style shows its own italic and not the bold of the empty text.
  EXPECT_EQ(Read("|pl<>-b|")->Append({Read("|pl3-i|")}).ToString(), "<i>Wood</i>");
  EXPECT_EQ(Read("|pl<>-b|")->Append({Read("x"), nullptr}).ToString(), "<b>x</b>");
  // Made empty, a keyed text keeps none of its elements, and appends as any empty text does.
  EXPECT_EQ(Read("|pl1-b:|a:|b|")->SetLiteral("").Append({Read("x"), Read("y")}).ToString(), "<b>xy</b>");

  // Texts are reused after recycling, so one taken next must show neither the bold nor the
  // argument "a".
  Read("|pl2-b:|a|")->Recycle();
  EXPECT_EQ(LocalizationText::New()->SetLocalText(2, 1.5).ToString(), "(1.5)");
}

TEST_F(LocalizedText, SampleTextsAreReadByKey) {
  // A line is split at its first "=", so a value may contain more of them. Lines without one are
  // skipped, and a backslash followed by n becomes a line break.
  content.Write("text_sample_tag.txt", "sum=1+1=2\nno key\n\nlines=a\\nb");
  EXPECT_THAT(LocalizationText::TagMap().Keys(), ElementsAre("sum", "lines"));
  EXPECT_THAT(LocalizationText::TagMap().Values(), ElementsAre("1+1=2", "a\nb"));
}

TEST_F(LocalizedText, TagsAreReplacedOnceTheirFilesHaveLoaded) {
  // "wood" leads to a string that exists, "loop" to one that contains its own tag, "lost" to a key
  // without a string, and "noise" has no value.
  content.Write("tags.txt", "wood=3\r\n\r\nloop=again\r\nlost=404\r\nnoise");
  content.Write("sprites.json", R"({"coin": "##wood##"})");
  Define("again", "+##loop##");
  AddBound<Component>("RichTextSpecialTag", {{"config", std::string("tags")}});
  AddBound<Component>("RichTextSprite", {{"config", std::string("sprites")}});
  EXPECT_EQ(AddText("##wood##")->Text(), "##wood##");
  Step();
  Settle();

  // The spare "#" in front stays, the unknown "no" stays as written, the known "lost" becomes
  // empty, and the last tag lacks a "#" and is left alone.
  EXPECT_EQ(RichTextSpecialTag::Parse("###wood## ##no####lost## ##wood#"), "#Wood ##no## ##wood#");
  // A tag that leads back to itself is replaced ten times and then left standing, so the
  // replacement ends.
  EXPECT_EQ(AddText("##loop##")->Text(), "++++++++++##loop##");
  EXPECT_EQ(AddText(R"(< sprite = "coin" ><sprite="gem"><sprite="coin")")->Text(),
            R"(Wood<sprite="gem"><sprite="coin")");
}

TEST_F(LocalizedText, TheComponentFitsAtOnceAndKeepsWhatItIsToldBeforeItWakes) {
  content.Write("label.template", R"({"active": false, "components": {
      "RichTextUI": {"m_OriginText": "|pl3|"}, "SizeFitter": {"horizontal": "Preferred"}}})");
  const Ptr<RichTextUI> label = AssetManager::InstantiateAsset("label", root)->FindComponent<RichTextUI>();
  // The object is still inactive here. The text set now must win over the saved "|pl3|" when it
  // wakes.
  label->SetLocalText(2, 7);
  label->Owner()->SetActive(true);
  EXPECT_EQ(label->Text(), "(7)");
  label->SetText(1234567, NumberFormatType::CoinsThousandths);
  EXPECT_EQ(label->Text(), "1,234,567");
  // No frame is stepped between the change and this check, so the size must follow the text at
  // once.
  EXPECT_EQ(label->GetRectTransform()->Size().x, label->PreferredSize().x);
  label->SetLocalText(1, {Read("a"), Read("|pl3-b|")});
  EXPECT_EQ(label->Text(), "a/<b>Wood</b>");
  EXPECT_EQ(label->GetRectTransform()->Size().x, label->PreferredSize().x);

  content.Write("bad.template", R"({"components": {"RichTextUI": {"text": "saved", "m_OriginText": "|plx|"}}})");
  // The saved text stays on show when the localized one can't be read, and the error quotes the
  // bad content.
  EXPECT_EQ(AssetManager::InstantiateAsset("bad", root)->FindComponent<RichTextUI>()->Text(), "saved");
  EXPECT_THAT(TakeErrors(), ElementsAre(HasSubstr("|plx|")));
}

TEST_F(LocalizedText, ClicksOnLinksAreReportedAndOthersPassThrough) {
  const auto platform = Platform::Install<LocalPlatform>();
  std::vector<std::string> heard;
  const Ptr<RichTextUI> text = AddText("");
  const Ptr<Image> beneath = AddImage(root, "Beneath", {}, {600, 60});
  // Puts the button's image behind the text, so it gets just the clicks that the text lets
  // through.
  beneath->Owner()->SetSiblingIndex(0);
  beneath->Owner()->AddComponent<Button>()->OnClick.Add([&] { heard.push_back("beneath"); });
  text->AddLink();
  text->RemoveLink();
  text->AddLink([&](const std::string& id, const std::string& argument) { heard.push_back(id + "," + argument); });

  // "^" separates the parts: the first is the id, the second the argument, and a third is ignored.
  // An id that starts with "url=" is opened by the platform and not reported.
  for (const char* id : {"7^2^x", "7", "url=https://example.org/a^x"}) {
    text->SetText(Format("<link=\"{0}\">Link</link>", id));
    ClickAt(ScreenPointOfFirstLetter(text));
  }
  // The word is short and starts at the left, so the middle of the 600 wide box lies beside the
  // link.
  ClickAt(ScreenCenterOf(text));
  EXPECT_THAT(heard, ElementsAre("7,2", "7,", "beneath"));

  text->RemoveLink();
  ClickAt(ScreenPointOfFirstLetter(text));
  EXPECT_THAT(heard, ElementsAre("7,2", "7,", "beneath", "beneath")) << "without its link the text takes no clicks";
  // Taking the link away also stopped the text from receiving clicks, so that is turned on again
  // for the component added next.
  text->SetRaycastTarget(true);
  AddBound<Component>("RichTextUIOpenURL", {}, text->Owner());
  text->SetText("<link=\"https://example.org/b\">Link</link>");
  ClickAt(ScreenPointOfFirstLetter(text));
  EXPECT_THAT(platform->openedLinks, ElementsAre("https://example.org/a", "https://example.org/b"));
}

TEST_F(LocalizedText, StylesAndEmojiAreDrawn) {
  const Window window({.width = 1280, .height = 720, .headless = true});
  std::vector<std::string> faces;
  // Faces 1 and 2, the frames of the animated emote, are both green, so the pixel is the same
  // whichever one is showing.
  for (const char* color : {"#ff0000", "#00ff00", "#00ff00", "#ffcc00"}) {
    faces.push_back(Format("face{0}.svg", faces.size()));
    content.Write(faces.back(), Format(R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32">
        <circle cx="16" cy="16" r="16" fill="{0}"/></svg>)",
                                       color));
  }
  content.Write("text_sprites.asset", R"({"$type": "TextSprites", "sprites": [")" + Join(faces, "\", \"") + "\"]}");
  const Ptr<RichTextUI> text = AddText("|pe5| |pl1:||pl3-b-size40-c#ffcc00|:||pl<木材>-i-u|| |pl2-s:|12| |pe3|");

  const Vec2i face = RoundToVec2i(ScreenPointOfFirstLetter(text) + Vec2{5, -15});
  EXPECT_THAT(DrawingTest::DrawFrame().Pixel(face.x, face.y), IsAbout({0, 255, 0, 255}));
  DrawingTest::SaveScreenshot("localized_text");
}

}  // namespace
}  // namespace toolkit
