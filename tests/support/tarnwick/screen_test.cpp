/*
 * Gives tests a running form system and opens each screen from a template written on the spot.
 * SetUp must have run before Show, and Node searches only the screen that Show opened last.
 */
#include "support/tarnwick/screen_test.h"

#include "orvanta/form/form.h"

namespace tarnwick {

void ScreenTest::SetUp() {
  content.Write("form_root.template", R"({"components": {"FormRoot": {}, "CanvasRaycaster": {}, "EventSystem": {}}})");
  AssetManager::InstantiateAsset("form_root");
  FormManager::LoadThroughAssetManager();
  StartLogic<AssetManager, FormManager>();
}

void ScreenTest::Show(std::string_view children) {
  // The counter gives each call a template name of its own within the test.
  const std::string name = Format("screen{0}", ++m_Screens);
  content.Write(name + ".template", R"({"components": {"UI.Form": {}}, "children": {)" + std::string(children) + "}}");
  const Ptr<Form> form = FormManager::Open(name);
  if (!form) throw Error(Format("{0} does not load: {1}", name, testing::PrintToString(TakeErrors())));
  screen = form->Owner();
  Step();
  Settle();
}

Ptr<SceneObject> ScreenTest::Node(std::string_view path) const {
  const Ptr<SceneObject> found = screen->FindChild(path);
  if (!found) throw Error(Format("The screen has no {0}", path));
  return found;
}

}  // namespace tarnwick
