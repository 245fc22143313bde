/*
 * Opens a form by name and, in the callback that receives it, points the references of the form's
 * helper at this component's providers.
 */
#include "project/ui/holders/fishing_pick_helper.h"
#include "binding/provider/general/reference.h"
#include "engine/scene/scene_object.h"
#include "forms/form/form.h"
#include "forms/form/form_manager.h"
#include "project/common.h"
#include "project/ui/holders/scene_holders.h"

namespace project {

DESCRIBE(FishingPickHelper, "Project.Runtime.Function")
    .Field(FIELD(formName))
    .Field(FIELD(FishTid))
    .Field(FIELD(FishWeight));

void FishingPickHelper::OpenFishingResultForm() {
  try {
    // Weak copies, so that the callback does not need this component to exist when it runs.
    const Weak<binding::DataProvider> fish = FishTid, weight = FishWeight;
    FormManager::Open(formName, FormManager::kOwnLayer, {}, {}, [fish, weight](Ptr<Form> form) {
      // Inactive children are searched too, as the helper may sit on a hidden part of the form.
      const Ptr<FishingFormHelper> helper =
          form ? form->Owner()->FindInChildren<FishingFormHelper>(Inactive::Include) : nullptr;
      if (!helper) return;
      if (const Ptr<binding::DPReference> reference = helper->fishTid) reference->SetDataProvider(fish.Get());
      if (const Ptr<binding::DPReference> reference = helper->Weight) reference->SetDataProvider(weight.Get());
    });
  } catch (const std::exception& error) {
    Log::Exception(error);
  }
}

}  // namespace project
