/*
 * Starts story points by hand with Do and then moves time on with Step, comparing what each point
 * reports with what the form manager shows. The points that wait are started first and must stay
 * active until a form opens or closes, while the points that open or close are over as soon as Do
 * returns.
 */
#include "forms/form/form.h"
#include "forms/form/form_manager.h"
#include "project/bound/story/story_points.h"
#include "project/common.h"
#include "support/forms/form_fixture.h"

namespace project {
namespace {

/// The story points that open, close and wait for the screen's forms, each run alone; "Popup" is a form of the
/// default layer.
class ScreenPoints : public forms::FormTest {
 protected:
  void SetUp() override {
    StartForms();
    // Written before the test bodies run, since they open the form by this template's name.
    content.Write("Popup.template", R"({"components": {"UI.Form": {}}})");
  }
  // False both when no form of that name is found and when one is found but is not open.
  static bool Shows(const std::string& name) {
    const Ptr<Form> form = FormManager::GetForm(name);
    return form && form->IsOpen();
  }
};

TEST_F(ScreenPoints, AWaitForThePopupsLastsWhileOneShowsAndEndsOnceItCloses) {
  ASSERT_TRUE(FormManager::Open("Popup"));
  Settle();
  ASSERT_TRUE(StoryPointFormWaitAllPopupFormClose::HasPopupForm());
  const Ref<StoryPointFormWaitAllPopupFormClose> wait = Make<StoryPointFormWaitAllPopupFormClose>(1, 0);
  wait->Do();
  Step(3);
  EXPECT_TRUE(wait->IsActive()) << "under way while it waits";
  EXPECT_FALSE(wait->IsOver());
  FormManager::Close("Popup");
  Step(3);
  EXPECT_FALSE(StoryPointFormWaitAllPopupFormClose::HasPopupForm());
  EXPECT_TRUE(wait->IsOver());
}

TEST_F(ScreenPoints, AWaitForAFormLastsUntilItIsOpenAndTheOpenAndClosePointsEndAtOnce) {
  const Ref<StoryPointFormWaitOpen> wait = Make<StoryPointFormWaitOpen>(1, 0);
  wait->formTemplate = "Popup";
  wait->Do();
  Step(3);
  EXPECT_TRUE(wait->IsActive());
  EXPECT_FALSE(wait->IsOver());

  const Ref<StoryPointFormOpen> open = Make<StoryPointFormOpen>(1, 1);
  open->formTemplate = "Popup";
  open->Do();
  // Checked before Settle, so the point is over without the form having been given time to open.
  EXPECT_TRUE(open->IsOver()) << "it does not wait for the form";
  Settle();
  Step(3);
  EXPECT_TRUE(Shows("Popup"));
  EXPECT_TRUE(wait->IsOver());

  const Ref<StoryPointFormClose> close = Make<StoryPointFormClose>(1, 2);
  close->formName = "Popup";
  close->Do();
  EXPECT_TRUE(close->IsOver());
  Step(3);
  EXPECT_FALSE(Shows("Popup"));
}

}  // namespace
}  // namespace project
