#pragma once

#include "binding/base/data_consumer.h"
#include "binding/common.h"
#include "binding/provider/general/reference.h"
#include "forms/form/form_manager.h"

namespace binding {

/// The base of the renderers that open forms and wire them to providers of their own.
class FormOpener : public DataRenderer {
  REFLECTED(FormOpener);

 public:
  /// Closes the form that the renderer is in, once another is about to show.
  bool closeSelf = false;
  /// They receive the outputs of each form that it opens.
  std::vector<Weak<DPStorage>> referencedStorages;

 protected:
  /// Does nothing for an empty name, or if that form is open.
  void OpenForm(const std::string& name, std::vector<Input<>> inputs);
  virtual void Open(const std::string& name, FormManager::FormCallback initialize);

 private:
  void CloseOwnForm() const;
};

class DRFormOpen : public FormOpener {
  REFLECTED(DRFormOpen);

 public:
  std::vector<DataProviderReference::Reference> forms{1};

 private:
  void Execute() override;
};

}  // namespace binding
