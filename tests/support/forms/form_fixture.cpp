/*
 * Builds the form tests' root object from a template written on the spot.
 */
#include "support/forms/form_fixture.h"
#include "forms/common.h"

namespace forms {

FormTest::FormTest() {
  const std::string layer = ToText(kDefaultLayer);
  content.Write("form_root.template", R"({"components": {"FormRoot": {"m_Layer": )" + layer +
                                          R"(}, "CanvasRaycaster": {}, "EventSystem": {}}})");
  // The template must be written before it is instantiated by name.
  root = AssetManager::InstantiateAsset("form_root");
  FormManager::LoadThroughAssetManager();
}

}  // namespace forms
