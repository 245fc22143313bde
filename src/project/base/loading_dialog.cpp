/*
 * Shows and hides the one dialog instance from static calls, keeping its text and deadline in
 * file-level state so that a request can come before the dialog exists. The instance picks up the
 * deadline in its first frame, and its updates write pending text and close it on time.
 */
#include "project/base/loading_dialog.h"

#include "base/system/fresh_start.h"
#include "engine/frame/frame.h"

namespace project {

DESCRIBE(LoadingDialog, "Project.Base").Field(FIELD(drText)).Field(FIELD(storageForString));

namespace {

std::string s_Text;
bool s_TextChanged = false;
double s_ShowingEndTime = 0;

// The login screen shows no dialog that a former session asked for; one still open closes on its next update.
ON_FRESH_START(LoadingDialog) {
  s_Text.clear();
  s_TextChanged = false;
  s_ShowingEndTime = 0;
}

}  // namespace

void LoadingDialog::Show(std::string text, float maxShowingTime) {
  SetShow(true);
  s_TextChanged = true;
  s_Text = std::move(text);
  s_ShowingEndTime = Frame::Time() + maxShowingTime;
}

void LoadingDialog::SetShow(bool show) {
  if (s_DialogInstance) s_DialogInstance->Owner()->SetActive(show);
}

void LoadingDialog::OnFirstFrame() {
  if (s_DialogInstance) Log::Error("不允许有多个加载弹窗Component！");
  s_DialogInstance = this;
  SetShow(Frame::Time() < s_ShowingEndTime);
}

void LoadingDialog::OnEnabled() { OnOpen(s_Text); }

void LoadingDialog::OnDisabled() { OnClose(s_Text); }

void LoadingDialog::OnUpdate() {
  if (IsShown() && Frame::Time() >= s_ShowingEndTime) SetShow(false);
  // The text stays marked as changed until the dialog is shown and its storage has a value, so a
  // request made too early is written by a later update.
  if (!IsShown() || !s_TextChanged || !storageForString->Value()) return;
  s_TextChanged = false;
  storageForString->SetValue(s_Text);
  drText->Do();
}

}  // namespace project
