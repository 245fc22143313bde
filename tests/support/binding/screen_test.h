#pragma once

#include "binding/common.h"
#include "binding/provider/storage/storage.h"
#include "engine/scene/scene_object.h"
#include "forms/form/form_manager.h"
#include "orvanta/asset/asset_manager.h"
#include "support/binding/binding_test.h"
#include "support/display/pointer_input.h"
#include "support/display/ui_test.h"
#include "support/engine/temp_content.h"
#include "support/tarnwick/logic_test.h"

namespace binding {

/// For a fixture that starts the game its own way: the forms' root, before AssetManager and FormManager start.
void PrepareForms(const TempContent& content);
/// Opens a new form of that name with these children. Throws if it does not load; the load's errors stay logged.
Ptr<SceneObject> OpenForm(const TempContent& content, std::string_view name, std::string_view children);
/// What the active rows of a list show, in their order: the number of each row's first provider.
std::vector<int64_t> ShownRows(Ptr<SceneObject> list);

/// The logic runtime behind a screen that is written as in a template file:
///
///     Show(R"("Count": {"components": {"DPStorageForInt64": {}}}, "Label": {...})");
///     Store("Count", 3);
class ScreenTest : public LogicTest {
 protected:
  void SetUp() override;

  /// Opens a new form, `screen`, with these children, and lets it settle.
  void Show(std::string_view children);
  /// These two throw if there is none.
  Ptr<SceneObject> Node(std::string_view path) const;
  template <class T>
  T& Part(std::string_view path) const {
    return *Node(path)->FindComponent<T>();
  }

  /// Writes into the storage on that object, and steps a frame.
  template <class P>
  void Store(std::string_view path, const P& value) {
    Part<DPStorage>(path).SetValue(value);
    Step();
  }
  template <class T>
  auto Stored(std::string_view path) const {
    return Shown<T>(&Part<DataProvider>(path));
  }

  TempContent content;
  Weak<SceneObject> screen;
  /// Set before SetUp, it names a scene that SetUp makes as the game loads one: active, so that the screens stand in
  /// it, and the asset manager's current scene.
  std::string loadedScene;

 private:
  int m_Screens = 0;
};

}  // namespace binding
