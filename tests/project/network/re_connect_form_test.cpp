/*
 * Shows that opening the reconnect form does nothing until a component names its template, and
 * that the opened state then follows the form, ending when the form manager closes it by that
 * name.
 */
#include "project/network/re_connect_form.h"
#include "forms/form/form_manager.h"
#include "project/common.h"
#include "support/binding/screen_test.h"

namespace project {
namespace {

using ReconnectForm = ScreenTest;

TEST_F(ReconnectForm, TheReconnectFormOpensOnceItIsNamed) {
  content.Write("lost.template", R"({"components": {"Form": {}}})");
  ReConnectForm::Open();
  EXPECT_FALSE(ReConnectForm::IsOpened());
  Show(R"("Setting": {"components": {"ReConnectForm": {"template": "lost"}}})");
  ReConnectForm::Open();
  EXPECT_TRUE(ReConnectForm::IsOpened());
  FormManager::Close("lost");
  EXPECT_FALSE(ReConnectForm::IsOpened());
}

}  // namespace
}  // namespace project
