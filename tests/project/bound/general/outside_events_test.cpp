#include "forms/form/form_manager.h"
#include "orvanta/asset/asset_manager.h"
#include "project/bound/general/message_box_result.h"
#include "project/common.h"
#include "support/binding/screen_test.h"
#include "support/display/pointer_input.h"
#include "support/display/ui_test.h"

namespace project {
namespace {

std::string s_Played;

/// Notes the name of its object.
class PlayNote : public ValueRenderer {
  REFLECTED(PlayNote);

  void Execute() override { s_Played += Owner()->Name(); }
};
DESCRIBE(PlayNote, "Tests");

class OutsideEvents : public ScreenTest {
 protected:
  OutsideEvents() { s_Played.clear(); }
  static std::string Played() { return std::exchange(s_Played, ""); }
  static constexpr const char* kNotes = R"("y": {"components": {"PlayNote": {}}}, "n": {"components": {"PlayNote": {}}},
      "c": {"components": {"PlayNote": {}}}, )";
};

TEST_F(OutsideEvents, AMessageBoxRunsTheRenderersOfItsResultOncePerBinding) {
  Show(std::string(kNotes) + R"("Handle": {"components": {"RTMessageBoxResultHandle": {
        "drListForYes": ["/y"], "drListForNo": ["/n", "/y"], "drListForCancel": ["/c"]}}},
      "Box": {"components": {"MessageBox": {}}}, "Other": {"components": {"MessageBox": {}}})");
  auto& handle = Part<RTMessageBoxResultHandle>("Handle");
  auto& box = Part<MessageBox>("Box");
  const auto close = [&](Ptr<SceneObject> object, std::optional<MessageBox::MessageBoxResult> result) {
    object->SetActive(true);
    if (result) object->FindComponent<MessageBox>()->SetResult(*result);
    object->SetActive(false);
  };
  handle.SetMessageBox(&box);
  handle.SetMessageBox(&box);  // once
  close(Node("Box"), MessageBox::MessageBoxResult::No);
  EXPECT_EQ(Played(), "ny");
  close(Node("Box"), MessageBox::MessageBoxResult::Yes);
  EXPECT_EQ(Played(), "");  // the binding served its close

  handle.SetMessageBox(&box);
  handle.SetMessageBox(&Part<MessageBox>("Other"));
  close(Node("Box"), MessageBox::MessageBoxResult::Yes);
  EXPECT_EQ(Played(), "");
  close(Node("Other"), std::nullopt);  // closed without a press
  EXPECT_EQ(Played(), "c");

  handle.SetMessageBox(&box);
  Node("Handle")->SetActive(false);
  close(Node("Box"), MessageBox::MessageBoxResult::Yes);
  EXPECT_EQ(Played(), "");
}

}  // namespace
}  // namespace project
