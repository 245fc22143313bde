/*
 * Hands each named form to the form manager, with a callback that runs the form's IFormPreOpen
 * parts.
 */
#include "project/base/form_pre_open.h"

#include "forms/form/form_manager.h"

namespace project {

/// Preloads forms in its first frame.
class FormPreOpen : public Component {
  REFLECTED(FormPreOpen);

  std::vector<std::string> forms;
  bool open = false;

  void OnFirstFrame() override {
    for (const std::string& name : forms) {
      if (!name.empty()) FormManager::PreOpen(name, open, &Prepare);
    }
  }

  static void Prepare(Ptr<Form> form) {
    if (!form) return;
    for (const Ptr<IFormPreOpen> part : form->FindAllInChildren<IFormPreOpen>()) {
      // Each part has a guard of its own, so that one that fails does not keep the rest from
      // running.
      if (part) Guarded([&] { part->PreOpen(); });
    }
  }
};

DESCRIBE(FormPreOpen, "Project.Base").Field(FIELD(forms)).Field(FIELD(open));

}  // namespace project
