/*
 * Checks when the tip hides the behaviours it lists: which open forms cover it, how a shared
 * prevent list holds it back, and how such a list treats holders that were destroyed. The fixture
 * writes form templates and builds a tip whose one behaviour is an Image, so the Image's enabled
 * flag stands for the tip's visibility. Changes to the prevent list show at once, while opening a
 * covering form or destroying a holder is followed by an explicit Refresh before the flag is read.
 * The last test takes four prevent lists through the same steps.
 */
#include "project/effect/resource_important_tip.h"
#include "project/common.h"

#include "base/system/fresh_start.h"
#include "display/ui/graphics/image.h"
#include "project/bound/guide/guide_fade_in.h"
#include "project/bound/story/story_manager.h"
#include "project/bound/tasks/task_notice.h"
#include "support/forms/form_fixture.h"

namespace project {
namespace {

class ImportantTip : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    StartForms();
    const int32_t base = FormManager::DefaultLayer;
    WriteForm("near", base + 500, true);
    // This form and the next share a layer, 1500 above the default, and differ in the close flag
    // alone, so a different answer for them can come only from that flag.
    WriteForm("farKept", base + 1500, false);
    WriteForm("farClosed", base + 1500, true);
    WriteForm("below", base - 100, true);
    WriteForm("home", base + 500, true);
  }
  void WriteForm(const std::string& name, int32_t layer, bool closeOnSceneChange) {
    // Format turns doubled braces into single ones, so just {0} and {1} are filled. The flag is
    // spelled out because JSON needs the words true and false.
    content.Write(name + ".template", Format(R"({{"components": {{"UI.Form": {{"m_Layer": {0},
        "m_CloseOnSceneChange": {1}}}}}}})",
                                             layer, closeOnSceneChange ? "true" : "false"));
  }
  /// A tip with one behaviour, in `parent` or alone.
  Ptr<ResourceImportantTip> AddTip(Ptr<SceneObject> parent = nullptr) {
    const Ptr<SceneObject> object = SceneObject::Create("Tip", parent);
    // Set before the tip is added, because the callback below puts it in the tip's list. A second
    // call points m_Shown at the newer Image.
    m_Shown = object->AddComponent<Image>();
    return object->AddComponent<ResourceImportantTip>(
        [&](ResourceImportantTip& tip) { tip.components = {Weak<Component>(m_Shown)}; });
  }
  bool Shown() const { return m_Shown->Enabled(); }

  Weak<Image> m_Shown;
};

TEST_F(ImportantTip, OnlyAnOrdinaryFormAboveTheDefaultLayerCoversIt) {
  const struct {
    const char* form;
    bool covers;
  } cases[] = {{"near", true}, {"farKept", false}, {"farClosed", true}, {"below", false}};
  for (const auto& each : cases) {
    const Ptr<Form> form = FormManager::Open(each.form, FormManager::kOwnLayer);
    ASSERT_TRUE(form) << each.form;
    EXPECT_EQ(ResourceImportantTip::Covers(*form), each.covers) << each.form << " at " << form->Layer();
    form->Close();
    Settle();
  }
}

TEST_F(ImportantTip, FormsAndThePreventListHideItAndItsOwnFormDoesNot) {
  const Ptr<Form> home = FormManager::Open("home", FormManager::kOwnLayer);
  // "home" has the same layer and close flag as "near", which does cover the tip, so being its
  // parent is what sets it apart.
  const auto tip = AddTip(home->Owner());
  EXPECT_TRUE(Shown()) << "its own form does not cover it";
  const Ptr<Form> near = FormManager::Open("near", FormManager::kOwnLayer);
  tip->Refresh();
  EXPECT_FALSE(Shown());
  near->Close();
  Settle();
  EXPECT_TRUE(Shown()) << "refreshed by the close";

  const Ptr<SceneObject> story = SceneObject::Create("Story");
  ResourceImportantTip::AddToPreventList(story);
  EXPECT_FALSE(Shown()) << "hidden at once";
  ResourceImportantTip::AddToPreventList(story);
  EXPECT_FALSE(Shown());
  ResourceImportantTip::RemoveFromPreventList(story);
  EXPECT_TRUE(Shown()) << "a duplicate was never added";

  ResourceImportantTip::AddToPreventList(story);
  // The story is still listed here, so the Image comes back on because the tip is disabled and not
  // because the list is empty.
  tip->SetEnabled(false);
  EXPECT_TRUE(Shown()) << "a disabled tip leaves its behaviours on";
  ResourceImportantTip::RemoveFromPreventList(story);
}

TEST_F(ImportantTip, ASecondTipIsRefusedAndATaskNoticePreventJoinsWhileEnabled) {
  AddTip();
  AddTip();
  const std::vector<std::string> errors = TakeErrors();
  // One error for two tips: the first is accepted silently and the second is the one reported.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("]只允许存在一个！"), std::string::npos);

  const auto prevent = SceneObject::Create("Prevent")->AddComponent<TaskNoticePrevent>();
  EXPECT_EQ(DRTaskNotice::PreventList().Size(), 1u);
  prevent->SetEnabled(false);
  EXPECT_TRUE(DRTaskNotice::PreventList().Empty());
}

// A holder that is gone holds nothing back, and a fresh start forgets it; one that is alive, as a screen that
// outlives the login screen is, still holds after it. The same for each list of the family.
TEST_F(ImportantTip, AFreshStartForgetsTheHoldersThatAreGoneAndKeepsTheLiveOnes) {
  AddTip();
  const Ptr<SceneObject> gone = SceneObject::Create("Gone");
  ResourceImportantTip::AddToPreventList(gone);
  EXPECT_FALSE(Shown());
  DestroyNow(gone);
  ResourceImportantTip::Instance()->Refresh();
  EXPECT_TRUE(Shown()) << "a gone holder holds nothing back";

  using List = const OrderedSet<Weak<RefCounted>>& (*)();
  const struct {
    const char* name;
    void (*add)(Ptr<RefCounted>);
    List list;
  } lists[] = {
      {"tip", &ResourceImportantTip::AddToPreventList, &ResourceImportantTip::PreventList},
      {"task notice", &DRTaskNotice::AddToPreventList, &DRTaskNotice::PreventList},
      {"story", &StoryManager::AddToPreventList, &StoryManager::PreventList},
      {"guide fade-in", &DRGuideFadeIn::AddToPreventList, &DRGuideFadeIn::PreventList},
  };
  const Ptr<SceneObject> screen = SceneObject::Create("Screen");
  for (const auto& each : lists) {
    const Ptr<SceneObject> left = SceneObject::Create("Left");
    each.add(screen);
    each.add(left);
    // Each list has now been given two holders, of which one is destroyed before the fresh start.
    // A size of 1 afterwards shows that one was dropped, and Contains shows that the screen is the
    // one kept.
    DestroyNow(left);
  }
  FreshStart::Raise();
  for (const auto& each : lists) {
    EXPECT_EQ(each.list().Size(), 1u) << each.name;
    EXPECT_TRUE(each.list().Contains(Weak<RefCounted>(screen))) << each.name;
  }
  ResourceImportantTip::Instance()->Refresh();
  EXPECT_FALSE(Shown()) << "the screen still holds the tip";
}

}  // namespace
}  // namespace project
