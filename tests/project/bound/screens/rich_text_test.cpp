/*
 * Runs rich text renderers against a small screen and reads back what a RichTextUI ends up
 * holding. The tag stripper is called directly; the value renderers go through ShownBy, which
 * builds the node, stores a value, steps, and returns the text. The material case drives its
 * renderer by hand, because what matters there is the order of load and destruction.
 */
#include "project/bound/screens/rich_text_renderers.h"
#include "project/common.h"
#include "support/binding/screen_test.h"
#include "toolkit/text/rich_text_ui.h"

namespace project {
namespace {

TEST(ClipRichText, OnlyPairsThatOpenWithAValueAndCloseByTheSameNameAreStripped) {
  // Nested pairs all go, as in the size and color row. A tag without a value stays, and so does a
  // pair whose closing name differs.
  const std::pair<const char*, const char*> kCases[] = {
      {"a <color=#f00>word</color> b", "a word b"},
      {"<size=20><color=red>word</color></size>", "word"},
      {"<b>bold</b>", "<b>bold</b>"},
      {"<color=red>word</size>", "<color=red>word</size>"},
      {"plain", "plain"},
      {"", ""},
  };
  for (const auto& [given, shown] : kCases) EXPECT_EQ(StripOuterValueTags(given), shown) << given;
}

class RichTextRenderers : public ScreenTest {
 protected:
  // No Do is called: storing the value makes the listener run the renderer. The extra text lands
  // right after targetText, so it must begin with a comma.
  std::string ShownBy(const std::string& renderer, const std::string& storage, const Any& value,
                      const std::string& extra = "") {
    Show(Format(R"("Label": {{"components": {{"{1}": {{}}, "RichTextUI": {{}},
        "{0}": {{"dataProvider": ".", "targetText": "."{2}}}, "RTEventListener": {{"dataRenderer": "."}}}}}})",
                renderer, storage, extra));
    Part<DPStorage>("Label").SetBoxedValue(value);
    Step();
    return Part<RichTextUI>("Label").Text();
  }
};

TEST_F(RichTextRenderers, NumbersShowWithAPointAndAnythingElseAsZero) {
  EXPECT_EQ(ShownBy("DRRichTextUIForNumber", "DPStorageForDouble", 1.5), "1.5");
  EXPECT_EQ(ShownBy("DRRichTextUIForNumber", "DPStorageForInt64", int64_t{42}), "42");
  EXPECT_EQ(ShownBy("DRRichTextUIForNumber", "DPStorageForString", std::string("x")), "0");
}

TEST_F(RichTextRenderers, StringsAndNumbersShowPlainlyAndClippedTextsLoseTheirOuterTags) {
  // The sum needs more than 32 bits; cut to 32 it would show 5.
  EXPECT_EQ(ShownBy("DRRichTextUIForString", "DPStorageForInt64", (int64_t{1} << 32) + 5), "4294967301");
  EXPECT_EQ(ShownBy("DRRichTextUIForString", "DPStorageForDouble", 0.25), "0.25");
  EXPECT_EQ(ShownBy("DRRichTextUIForStringForClipRichText", "DPStorageForString", std::string("<i=1>x</i>")), "x");
}

TEST_F(RichTextRenderers, AMaterialArrivesEvenAfterItsRendererHasGone) {
  content.Write("glow.material", R"({"shader": "outline"})");
  Show(R"("Label": {"components": {"RichTextUI": {}}}, "Name": {"components": {"DPStorageForString": {}}},
    "Loader": {"components": {"DRRichTextUIMaterial": {"materialDataProvider": "/Name", "targetText": "/Label"}}})");
  Store("Name", std::string("glow"));
  // The Loader has no listener, so storing the name starts nothing and the load begins here.
  Part<DataRenderer>("Loader").Do();
  DestroyNow(Node("Loader"));  // while the load is on its way
  Step();
  Step();
  EXPECT_EQ(Part<RichTextUI>("Label").GetMaterial()->ToString(), "glow.material");
}

}  // namespace
}  // namespace project
