#pragma once

#include "forms/common.h"
#include "forms/form/form_manager.h"
#include "orvanta/asset/asset_manager.h"
#include "support/display/pointer_input.h"
#include "support/display/ui_test.h"
#include "support/engine/temp_content.h"
#include "support/orvanta/runtime_fixture.h"

namespace forms {

/// The runtime with an empty content folder, and a FormRoot of 1280 by 720 that has an event system.
class FormTest : public RuntimeTest {
 protected:
  static constexpr int32_t kDefaultLayer = 2000;

  FormTest();

  /// Start, with the managers of assets and of forms as well.
  template <class... Singletons>
  void StartForms() {
    Start<AssetManager, FormManager, Singletons...>();
  }

  TempContent content;
  Weak<SceneObject> root;
};

}  // namespace forms
