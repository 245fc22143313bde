/*
 * Writes forms as template files into a test's temporary content, opens them through FormManager
 * and reads back what they show. SetUp prepares the form root before it starts the logic runtime;
 * Show then opens a form and makes it `screen`, which Node searches, so Show has to come before
 * Node.
 */
#include "support/binding/screen_test.h"
#include "binding/common.h"

#include "forms/form/form.h"

namespace binding {

void PrepareForms(const TempContent& content) {
  content.Write("form_root.template", R"({"components": {"FormRoot": {}, "CanvasRaycaster": {}, "EventSystem": {}}})");
  AssetManager::InstantiateAsset("form_root");
  FormManager::LoadThroughAssetManager();
}

// `children` is the inside of a JSON object, without its outer braces: `"A": {}` ends up as
// `"children": {"A": {}}`, and empty text gives a form with no children.
Ptr<SceneObject> OpenForm(const TempContent& content, std::string_view name, std::string_view children) {
  content.Write(Format("{0}.template", name),
                R"({"components": {"UI.Form": {}}, "children": {)" + std::string(children) + "}}");
  const Ptr<Form> form = FormManager::Open(std::string(name));
  if (!form) throw Error(Format("{0} does not load", name));
  return form->Owner();
}

std::vector<int64_t> ShownRows(Ptr<SceneObject> list) {
  std::vector<int64_t> shown;
  for (int i = 0; i < list->ChildCount(); ++i) {
    const Ptr<SceneObject> row = list->Child(i);
    // Inactive rows are skipped before their provider is looked up, so only an active row needs
    // one, and its value must be an Int64.
    if (row->IsActive()) shown.push_back(Shown<Int64>(row->FindComponent<DataProvider>()));
  }
  return shown;
}

void ScreenTest::SetUp() {
  // The scene is active before PrepareForms instantiates the form root. SetCurrentScene waits
  // until StartLogic has started the AssetManager it is called on.
  if (!loadedScene.empty()) Scene::SetActive(Scene::Create(loadedScene));
  PrepareForms(content);
  StartLogic<AssetManager, FormManager>();
  if (!loadedScene.empty()) AssetManager::Instance()->SetCurrentScene(loadedScene);
}

void ScreenTest::Show(std::string_view children) {
  // The count goes up first, so the forms of one test are screen1, screen2 and so on, and no
  // template overwrites an earlier one.
  const std::string name = Format("screen{0}", ++m_Screens);
  try {
    screen = OpenForm(content, name, children);
  } catch (const Error&) {
    throw Error(Format("{0} does not load: {1}", name, testing::PrintToString(TakeErrors())));
  }
  Step();
  Settle();
}

Ptr<SceneObject> ScreenTest::Node(std::string_view path) const {
  const Ptr<SceneObject> found = screen->FindChild(path);
  if (!found) throw Error(Format("The screen has no {0}", path));
  return found;
}

}  // namespace binding
