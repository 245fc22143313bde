/*
 * Checks how a trigger bound to a message box from code runs its renderer lists when that box
 * closes. The renderers are NameNote components that write down their node's name, so the
 * collected string shows which ran and in what order. A test binds the trigger with SetMessageBox,
 * then opens the box, sets a result and deactivates it, and reads the notes, which empties them
 * for the next check.
 */
#include "forms/form/form_manager.h"
#include "orvanta/asset/asset_manager.h"
#include "project/bound/general/message_box_result.h"
#include "project/common.h"
#include "support/binding/screen_test.h"
#include "support/display/pointer_input.h"
#include "support/display/ui_test.h"

namespace project {
namespace {

class OutsideEvents : public ScreenTest {
 protected:
  // The notes are shared between tests, so whatever an earlier one left is thrown away before this
  // one starts.
  OutsideEvents() { binding::NameNote::Taken(); }
  static std::string Played() { return binding::NameNote::Taken(); }
  // The fragment ends in a comma and a space because a test's own nodes are appended to it; it is
  // not complete JSON by itself.
  static constexpr const char* kNotes = R"("y": {"components": {"NameNote": {}}}, "n": {"components": {"NameNote": {}}},
      "c": {"components": {"NameNote": {}}}, )";
};

TEST_F(OutsideEvents, AMessageBoxRunsTheRenderersOfItsResultOncePerBinding) {
  Show(std::string(kNotes) + R"("Handle": {"components": {"RTMessageBoxResultHandle": {
        "drListForYes": ["/y"], "drListForNo": ["/n", "/y"], "drListForCancel": ["/c"]}}},
      "Box": {"components": {"MessageBox": {}}}, "Other": {"components": {"MessageBox": {}}})");
  auto& handle = Part<RTMessageBoxResultHandle>("Handle");
  auto& box = Part<MessageBox>("Box");
  // The result is delivered by the deactivation, so it has to be set while the box is still
  // active. Passing nullopt skips that and closes the box with no button pressed.
  const auto close = [&](Ptr<SceneObject> object, std::optional<MessageBox::MessageBoxResult> result) {
    object->SetActive(true);
    if (result) object->FindComponent<MessageBox>()->SetResult(*result);
    object->SetActive(false);
  };
  handle.SetMessageBox(&box);
  handle.SetMessageBox(&box);  // once
  close(Node("Box"), MessageBox::MessageBoxResult::No);
  // The list for No is ["/n", "/y"], and it runs in that order. The box was bound twice, but a
  // repeated binding does not add up, or this would read "nyny".
  EXPECT_EQ(Played(), "ny");
  close(Node("Box"), MessageBox::MessageBoxResult::Yes);
  EXPECT_EQ(Played(), "");  // the binding served its close

  handle.SetMessageBox(&box);
  // A trigger serves one box at a time: binding Other replaces the binding to Box, whose close
  // then plays nothing.
  handle.SetMessageBox(&Part<MessageBox>("Other"));
  close(Node("Box"), MessageBox::MessageBoxResult::Yes);
  EXPECT_EQ(Played(), "");
  close(Node("Other"), std::nullopt);  // closed without a press
  EXPECT_EQ(Played(), "c");

  handle.SetMessageBox(&box);
  // Deactivating the trigger's object after the binding was made ends that binding, so the later
  // Yes finds no listener.
  Node("Handle")->SetActive(false);
  close(Node("Box"), MessageBox::MessageBoxResult::Yes);
  EXPECT_EQ(Played(), "");
}

TEST_F(OutsideEvents, AnEnabledTriggerOnAnInactiveObjectStillHearsItsBox) {
  // The trigger's object is inactive from the outset, so nothing is deactivated after the binding.
  // That is the difference from the end of the previous test, where the same result is lost.
  Show(std::string(kNotes) + R"("Handle": {"active": false, "components": {"RTMessageBoxResultHandle": {
        "drListForYes": ["/y"]}}}, "Box": {"components": {"MessageBox": {}}})");
  auto& handle = Part<RTMessageBoxResultHandle>("Handle");
  const auto closeWithYes = [&] {
    Node("Box")->SetActive(true);
    Part<MessageBox>("Box").SetResult(MessageBox::MessageBoxResult::Yes);
    Node("Box")->SetActive(false);
  };
  handle.SetMessageBox(&Part<MessageBox>("Box"));
  closeWithYes();
  EXPECT_EQ(Played(), "y");

  // Enabled is the component's own switch and is separate from its object being active. The box is
  // bound again because the earlier close used up the first binding; without that, silence would
  // prove nothing.
  handle.SetEnabled(false);
  handle.SetMessageBox(&Part<MessageBox>("Box"));
  closeWithYes();
  EXPECT_EQ(Played(), "");  // a disabled trigger drops the result
}

}  // namespace
}  // namespace project
