#include "display/common.h"
#include "display/events/raycaster.h"
#include "display/ui/layout/linear_group.h"
#include "display/ui/layout/size_fitter.h"
#include "display/ui/widgets/button.h"
#include "display/ui/widgets/dropdown.h"
#include "display/ui/widgets/input_field.h"
#include "support/display/ui_test.h"

namespace display {
namespace {

Ptr<UIText> AddLabel(Ptr<SceneItem> parent) {
  const Ptr<RectTransform> rect = AddRect(parent, "label");
  rect->Stretch();
  return rect->Owner()->AddComponent<UIText>();
}

class InputFieldTest : public UITest {
 protected:
  InputFieldTest() {
    field->label = AddLabel(field);
    field->placeholder = AddLabel(field);
    field->OnValueChanged.Add([this](const std::string& text) { changes.push_back(text); });
  }

  const Weak<InputField> field = AddImage(canvas, "field", {}, {200, 40})->Owner()->AddComponent<InputField>();
  std::vector<std::string> changes;
};

TEST_F(InputFieldTest, ItEditsWholeCharactersOnlyWhileItIsSelected) {
  TypeText("lost");
  Click(field);
  TypeText("a海e\u0301岛");
  for (Key key : {Key::Left, Key::Backspace, Key::Home, Key::Right, Key::Delete}) StrikeKey(key);
  TypeText("<b>\n");
  EXPECT_EQ(field->label->PlainText(), "a<b>岛");
  EXPECT_FALSE(field->placeholder->Enabled());
  EXPECT_TRUE(Input::TextEntry());

  ClickAt({541, 360});
  TypeText("1");
  StrikeKey(Key::Enter);
  TypeText("lost");
  field->SetText("");
  EXPECT_THAT(changes, testing::ElementsAre("a海e\u0301岛", "a海岛", "a岛", "a<b>岛", "1a<b>岛", ""));
  EXPECT_TRUE(field->placeholder->Enabled());
  EXPECT_FALSE(Input::TextEntry());
}

TEST_F(InputFieldTest, ACompositionIsShownButIsNotYetText) {
  field->SetText("好");
  field->Select();
  InputFeed::Compose("hai");
  StepFrames();
  StrikeKey(Key::Backspace);
  EXPECT_EQ(field->label->Text(), "好hai");
  EXPECT_EQ(field->Text(), "好");

  InputFeed::Compose("");
  TypeText("海");
  EXPECT_EQ(field->label->Text(), "好海");
}

TEST_F(InputFieldTest, TheLimitAndAFilteringHandlerLeaveTheCaretInPlace) {
  field->characterLimit = 4;
  field->OnValueChanged.Add([&](std::string text) {
    std::erase(text, '!');
    field->SetText(text);
  });
  Click(field);
  TypeText("a岛");
  StrikeKey(Key::Left);
  TypeText("!");
  TypeText("海海海");
  EXPECT_EQ(field->Text(), "a海海岛");
}

TEST_F(InputFieldTest, TheCaretStaysInViewAndHidingTheFormGivesUpTheKeyboard) {
  Click(field);
  TypeText(std::string(60, 'm'));
  EXPECT_NEAR(Input::TextEntry().value().Max().x, 740, 0.01f);
  StrikeKey(Key::Home);
  EXPECT_NEAR(Input::TextEntry().value().x, 540, 0.01f);

  StrikeKey(Key::End);
  canvas->SetEnabled(false);
  StepFrames();
  EXPECT_FALSE(Input::TextEntry());
  EXPECT_NEAR(field->label->GetRectTransform()->AnchoredPosition().x, 0, 0.01f);
}

TEST_F(InputFieldTest, TheCaretIsDrawnWhereTheTextIsEntered) {
  Click(field);
  TypeText("mmm");
  const Ptr<RectTransform> mark = RectTransform::Of(field->label->Owner()->FindChild("Caret"));
  ASSERT_TRUE(mark);
  std::vector<float> drawnAt;
  for (const Key key : {Key::End, Key::Home}) {
    StrikeKey(key);
    const Vec2 middle = mark->LocalToScreen(mark->LocalRect().Center());
    EXPECT_LT(Distance(middle, Input::TextEntry().value().Center()), 0.01f) << static_cast<int>(key);
    drawnAt.push_back(middle.x);
  }
  EXPECT_GT(drawnAt[0], drawnAt[1] + 10);
  // A press on the caret is a press on the text beneath it.
  const std::vector<RaycastHit> hits = Raycaster::CastAll(mark->LocalToScreen(mark->LocalRect().Center()));
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits.front().object, field->label->Owner());
}

// The caret blinks, shown for the first half of each blink, and an edit shows it again at once.
TEST_F(InputFieldTest, TheCaretBlinksAndShowsAgainOnAnEdit) {
  Click(field);
  const Ptr<SceneObject> caret = field->label->Owner()->FindChild("Caret");
  ASSERT_TRUE(caret);
  const Ptr<Image> mark = caret->FindComponent<Image>();
  std::vector<bool> culled{mark->IsCulled()};
  for (const double seconds : {0.7, 0.5, 0.5}) {
    StepFrames(1, seconds);
    culled.push_back(mark->IsCulled());
  }
  TypeText("a");
  culled.push_back(mark->IsCulled());
  EXPECT_THAT(culled, testing::ElementsAre(false, true, false, true, false));
}

TEST_F(InputFieldTest, TheCaretTakesTheColourOfTheText) {
  field->label->SetColor({0.2f, 0.4f, 0.6f, 1});
  Click(field);
  const Ptr<SceneObject> caret = field->label->Owner()->FindChild("Caret");
  ASSERT_TRUE(caret);
  const Rgba shown = caret->FindComponent<Image>()->Color();
  EXPECT_EQ((std::array{shown.r, shown.g, shown.b}), (std::array{0.2f, 0.4f, 0.6f}));
}

class DropdownTest : public UITest {
 protected:
  DropdownTest() {
    const auto list = AddRect(dropdown, "list");
    list->SetAnchors({0.5f, 0}, {0.5f, 0});
    list->SetPivot({0.5f, 1});
    list->Owner()->AddComponent<VerticalGroup>();
    list->Owner()->AddComponent<SizeFitter>()->SetFit(Axis::Vertical, Fit::Preferred);
    list->Owner()->SetActive(false);
    dropdown->list = list;
    dropdown->item = AddImage(list, "item", {}, {100, 30})->Owner()->AddComponent<Toggle>();
    AddLabel(dropdown->item);
    dropdown->caption = AddLabel(dropdown);
    dropdown->SetOptions({"one", "two", "three"});
    dropdown->OnValueChanged.Add([this](int32_t index) { changes.push_back(index); });
  }

  Ptr<Toggle> Item(size_t index) const { return dropdown->FindAllInChildren<Toggle>().at(index); }

  const Weak<Dropdown> dropdown = AddImage(canvas, "dropdown", {}, {100, 30})->Owner()->AddComponent<Dropdown>();
  std::vector<int32_t> changes;
};

TEST_F(DropdownTest, ItsListOpensOverLaterSiblingsAndAClickBesideOnlyClosesIt) {
  int strayClicks = 0;
  const auto cover = AddImage(canvas, "cover", {0, -120}, {400, 200});
  cover->Owner()->AddComponent<Button>()->OnClick.Add([&] { ++strayClicks; });

  Click(dropdown);
  EXPECT_TRUE(Item(0)->IsOn());
  Click(Item(2));
  EXPECT_EQ(dropdown->caption->Text(), "three");
  Click(dropdown);
  Click(Item(2));
  Click(dropdown);
  ClickAt({800, 200});
  EXPECT_FALSE(dropdown->IsOpen());
  EXPECT_EQ(strayClicks, 0);
  EXPECT_EQ(dropdown->Owner()->ChildCount(), 2);

  dropdown->SetOptions({"a", "b"});
  EXPECT_EQ(dropdown->caption->Text(), "b");
  dropdown->SetValue(-5);
  EXPECT_THAT(changes, testing::ElementsAre(2, 0));
}

TEST_F(DropdownTest, AClosedListTakesNoPointerEvenBeforeTheFrameEnds) {
  Click(dropdown);
  const Ptr<Toggle> shown = Item(1);
  ASSERT_TRUE(IsReachable(shown));
  dropdown->Close();
  EXPECT_FALSE(IsReachable(shown));
  EXPECT_FALSE(dropdown->IsOpen());
}

TEST_F(DropdownTest, AnItemHiddenInTheListStillShowsEveryOption) {
  dropdown->item->Owner()->SetActive(false);
  Click(dropdown);
  ASSERT_EQ(dropdown->FindAllInChildren<Toggle>().size(), 3u);
  Click(Item(1));
  EXPECT_EQ(dropdown->caption->Text(), "two");
}

// With the gap that it keeps below the dropdown kept above it.
TEST_F(DropdownTest, AtTheBottomOfTheScreenItOpensUpwards) {
  dropdown->GetRectTransform()->SetAnchoredPosition({0, -330});
  dropdown->list->SetAnchoredPosition({0, -6});
  Click(dropdown);
  EXPECT_EQ(ScreenCenterOf(Item(2)), (Vec2{640, 66}));
}

// A list too long for either side of the screen opens where less of it is cut off: turned upwards only when that
// cuts off no more than opening downwards does.
TEST_F(DropdownTest, AListTooLongForEitherSideOpensWhereLessIsCutOff) {
  dropdown->SetOptions(std::vector<std::string>(15, "option"));
  for (const auto [raised, upwards] : {std::pair{10.f, false}, {0.f, true}, {-10.f, true}}) {
    SCOPED_TRACE(raised);
    dropdown->GetRectTransform()->SetAnchoredPosition({0, raised});
    Click(dropdown);
    EXPECT_EQ(ScreenCenterOf(Item(0)).y > ScreenCenterOf(dropdown).y, upwards);
    dropdown->Close();
    StepFrames();
  }
}

}  // namespace
}  // namespace display
