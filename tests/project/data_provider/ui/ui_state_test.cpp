/*
 * Checks UI providers against live forms and widgets: the name derived from a form's template,
 * whether a form is open, an input field's text and a timeline's play state. Templates are written
 * as content first, scenes are shown from JSON, and the tests step after a change before reading
 * what the provider stored.
 */
#include "engine/timeline/timeline_director.h"
#include "engine/ui/widgets/input_field.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/form/form_manager.h"
#include "project/data_provider/ui/form_name.h"
#include "support/tarnwick/screen_test.h"

namespace project {
namespace {

using UIState = ScreenTest;

TEST_F(UIState, AFormIsNamedAfterItsTemplateFile) {
  content.Write("ui/bag/Bag.template", R"({"components": {"UI.Form": {}}})");
  content.Write("Plain.template", R"({"components": {"UI.Form": {}}})");
  EXPECT_EQ(FormNameOfTemplate(AssetManager::AssetPathToGuid("ui/bag/Bag.template")), "Bag");
  // A path without a slash is kept whole, extension included, while "ui/bag/Bag.template" is cut
  // down to "Bag".
  EXPECT_EQ(FormNameOfTemplate(AssetManager::AssetPathToGuid("Plain.template")), "Plain.template");
  EXPECT_EQ(FormNameOfTemplate(""), "");
}

TEST_F(UIState, AFormIsOpenUntilItsLastInstanceCloses) {
  content.Write("ui/Bag.template", R"({"components": {"UI.Form": {}}})");
  content.Write("ui/Map.template", R"({"components": {"UI.Form": {}}})");
  // Doubled braces come out of Format as single ones; {0} takes the template's guid.
  Show(Format(R"("Open": {{"components": {{"DPFormIsOpen": {{"formName": "{0}"}}}}}},
      "Any": {{"components": {{"DPFormIsOpenForDefaultLayer": {{}}}}}})",
              AssetManager::AssetPathToGuid("ui/Bag.template")));
  const auto open = [&] { return Stored<Boolean>("Open"); };
  EXPECT_FALSE(open());
  // Another form opens first, so a provider that counted any open form would fail.
  FormManager::Open("Map");
  Step();
  EXPECT_FALSE(open());
  FormManager::Open("Bag");
  Step();
  EXPECT_TRUE(open());
  FormManager::Close("Bag");
  Step();
  EXPECT_FALSE(open());
}

TEST_F(UIState, AFieldsTextAndATimelinesPlayAreFollowed) {
  Show(R"("Name": {"components": {"Image": {}, "InputField": {}, "DPInputFieldText": {"inputField": "."}}},
      "NoField": {"components": {"DPInputFieldText": {}}},
      "Clip": {"components": {"TimelineDirector": {}, "DPPlayableDirectorPlaying": {"playableDirector": "."}}},
      "NoClip": {"components": {"DPPlayableDirectorPlaying": {}}})");
  EXPECT_EQ(Stored<String>("Name"), "");
  Part<InputField>("Name").SetText("Ann");
  Step();
  EXPECT_EQ(Stored<String>("Name"), "Ann");
  // With no field to follow the value is null, not an empty string.
  EXPECT_FALSE(Part<DataProvider>("NoField").Value());
  EXPECT_FALSE(Stored<Boolean>("Clip"));
  EXPECT_FALSE(Stored<Boolean>("NoClip"));
}

}  // namespace
}  // namespace project
