/*
 * Opens the form named by the static template and tells whether it is open, both through static
 * functions handed to NetworkManager at load.
 */
#include "project/network/re_connect_form.h"

#include "base/text/text.h"
#include "forms/form/form_manager.h"
#include "rules/network/network_manager.h"

namespace project {

DESCRIBE(ReConnectForm, "Project.Runtime").Field(FIELD(template_));

ON_LOAD(ReConnectFormOnLogin) {
  rules::NetworkManager::SetReConnectScreen({.open = &ReConnectForm::Open, .isOpened = &ReConnectForm::IsOpened});
}

void ReConnectForm::Open() {
  if (IsBlank(s_Template)) return;
  const Ptr<Form> form = FormManager::Open(s_Template);
  // The name is taken from the first form that really opened; until then IsOpened is false.
  if (form && IsBlank(s_FormName)) s_FormName = form->Name();
}

bool ReConnectForm::IsOpened() {
  if (s_FormName.empty()) return false;
  return std::ranges::any_of(FormManager::AllForms(), [](Ptr<Form> form) { return form->Name() == s_FormName; });
}

}  // namespace project
