/*
 * Goes through the template names, skips empty ones, and opens each form that FormManager lacks or
 * holds closed.
 */
#include "forms/asset/asset_load_form.h"

#include "forms/form/form_manager.h"

namespace forms {

DESCRIBE(AssetLoadForm, "Orvanta.Asset");

void AssetLoadForm::DoLoadForm() {
  for (const std::string& name : Templates()) {
    if (name.empty()) continue;
    const Ptr<Form> form = FormManager::GetForm(name);
    if (!form || !form->IsOpen()) FormManager::Open(name);
  }
}

}  // namespace forms
