// Renderers that open and close forms.
#include "binding/renderer/form.h"

#include "binding/provider/storage/storage.h"
#include "engine/assets/template.h"
#include "forms/form/form.h"
#include "forms/form/form_name.h"
#include "orvanta/drawer/attributes.h"
#include "orvanta/utility/routine_utility.h"

namespace binding {

DESCRIBE(FormOpener, "Tarnwick.DataRenderer").Field(FIELD(closeSelf)).Field(FIELD(referencedStorages));

void FormOpener::OpenForm(const std::string& name, std::vector<Input<>> inputs) {
  if (name.empty()) return;
  if (const Ptr<Form> form = FormManager::GetForm(name); form && form->IsOpen()) return;

  // A form that arrives after the renderer has gone still needs its inputs.
  Open(name, [self = Weak<Self>(this), inputs = std::move(inputs), outputs = referencedStorages](Ptr<Form> form) {
    DataProviderReference::BindInputs(form->Owner(), inputs, Inactive::Include);
    DataProviderReference::BindOutputs(form->Owner(), outputs, Inactive::Include);
    if (self && self->closeSelf) self->CloseOwnForm();
  });
}

void FormOpener::Open(const std::string& name, FormManager::FormCallback initialize) {
  FormManager::Open(name, FormManager::kOwnLayer, {}, {}, std::move(initialize));
}

void FormOpener::CloseOwnForm() const {
  if (const Ptr<Form> own = FindInParents<Form>(); own && own->IsOpen()) FormManager::Close(own->Name());
}

DESCRIBE(DRFormOpen, "Tarnwick.DataRenderer").Field(FIELD(forms), DataProviderReferenceAttribute{});

void DRFormOpen::Execute() {
  for (const DataProviderReference::Reference& form : forms) OpenForm(form.template_, form.dataProviders);
}

/// Loads the forms in the background.
class DRFormOpenForAsync : public DRFormOpen {
  REFLECTED(DRFormOpenForAsync);

  void Open(const std::string& name, FormManager::FormCallback initialize) override {
    FormManager::OpenAsync(name, FormManager::kOwnLayer, {}, {}, {}, std::move(initialize));
  }
};
DESCRIBE(DRFormOpenForAsync, "Tarnwick.DataRenderer");

/// Closes at the end of the frame, so that the other renderers that the same click fires still get their turn.
class FormCloser : public DataRenderer {
  REFLECTED(FormCloser);

 protected:
  void CloseForm(const std::string& name, ProfilerTag tag) {
    if (!name.empty())
      RoutineUtility::EndOfFrameRun(this, [this, name] { FormManager::Close(name, forbidCache); }, tag);
  }

 private:
  bool forbidCache = false;
};
DESCRIBE(FormCloser, "Tarnwick.DataRenderer").Field(FIELD(forbidCache));

/// Closes the form that it is in.
class DRFormClose : public FormCloser {
  REFLECTED(DRFormClose);

  void Execute() override {
    if (const Ptr<Form> form = FindInParents<Form>(Inactive::Include)) CloseForm(form->Name(), "DRFormClose.Execute");
  }
};
DESCRIBE(DRFormClose, "Tarnwick.DataRenderer");

class DRFormCloseByName : public FormCloser {
  REFLECTED(DRFormCloseByName);

  /// The guid or path of the form's template.
  std::string formName;

  void Execute() override { CloseForm(FormNameOfTemplate(formName), "DRFormCloseByName.Execute"); }
};
DESCRIBE(DRFormCloseByName, "Tarnwick.DataRenderer").Field(FIELD(formName), AssetNameOf<Template>());

}  // namespace binding
