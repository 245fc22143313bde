/*
 * Writes sprites, materials and a rule component as content files, builds a screen from them, and
 * checks what SetGray swaps and returns. Build must come after the files it names are written and
 * before Find, which searches the tree it made.
 */
#include "project/ui/widgets/gray_custom_for_image.h"
#include "project/common.h"

#include "support/forms/form_fixture.h"
#include "toolkit/text/rich_text_ui.h"

namespace project {
namespace {

class GreyRules : public FormTest {
 protected:
  void SetUp() override { StartForms(); }

  /// Puts them under the canvas, and steps a frame.
  void Build(std::string_view children) {
    content.Write("all.template",
                  R"({"components": {"RectTransform": {}}, "children": {)" + std::string(children) + "}}");
    m_All = AssetManager::InstantiateAsset("all", root);
    Step();
  }
  Ptr<SceneObject> Find(std::string_view path) const { return m_All->FindChild(path); }

 private:
  // Weak, as the tree under root holds the object and this only finds it again.
  Weak<SceneObject> m_All;
};

TEST_F(GreyRules, ConfiguredGreyIsPutOnAndTakenOff) {
  for (const char* name : {"green.svg", "grey.svg", "red.svg"}) {
    content.Write(name, R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>)");
  }
  content.Write("plain.material", R"({"shader": "sprite"})");
  content.Write("faded.material", R"({"shader": "grey"})");
  Build(R"("Rules": {"components": {"GrayCustomForImage": {"sprites": [["green", "grey", "red"]],
                     "fonts": [{"originMaterial": "plain", "materialAsset": "faded"}]}}},
    "Button": {"components": {"Image": {"sprite": "green"}}}, "Other": {"components": {"Image": {"sprite": "red"}}},
    "Label": {"components": {"RichTextUI": {}}})");
  Settle();
  const auto setGray = &GrayCustomForImage::SetGray;
  const Ptr<Image> button = Find("Button")->FindComponent<Image>();
  // "red" stands last in the rule's triple, and an image showing it is not greyed by that rule.
  EXPECT_FALSE(setGray(Find("Other")->FindComponent<Image>(), true, true));
  // The calls run from left to right, each on what the last one left. An image already grey
  // reports true and keeps "grey", even with the last flag false.
  EXPECT_TRUE(setGray(button, true, true) && setGray(button, true, false));
  EXPECT_EQ(button->GetSprite()->Name(), "grey");
  // Taking grey off gives "green" back, and doing so again finds nothing to undo. From "green",
  // the last flag false picks the third sprite, "red", in place of the second.
  EXPECT_TRUE(setGray(button, false, true) && !setGray(button, false, true) && setGray(button, true, false));
  EXPECT_EQ(button->GetSprite()->Name(), "red");

  const Ptr<RichTextUI> label = Find("Label")->FindComponent<RichTextUI>();
  EXPECT_FALSE(setGray(label, true, false));
  EXPECT_TRUE(setGray(label, true, true) && setGray(label, true, true));
  EXPECT_EQ(label->GetMaterial()->Name(), "faded");
  EXPECT_NE(label->Color(), Rgba::White());
  EXPECT_TRUE(setGray(label, false, true));
  // The label returns to the default material, not to the rule's "plain".
  EXPECT_TRUE(Same(label->GetMaterial(), Material::Default()));
  EXPECT_EQ(label->Color(), Rgba::White());
}

}  // namespace
}  // namespace project
