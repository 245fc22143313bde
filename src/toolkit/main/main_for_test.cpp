#include "binding/base/data_binding.h"
#include "engine/assets/package.h"
#include "orvanta/asset/asset_manager.h"
#include "toolkit/main/entry_component.h"

namespace toolkit {

/// The entry component of a trial scene: it needs no start-up layer, and creates only the managers that screens need.
class MainForTest : public EntryComponent {
  REFLECTED(MainForTest);

  static constexpr std::string_view kModules[] = {
      "Orvanta.Thread.ThreadManager",
      "Orvanta.Asset.AssetManager",
      "Orvanta.UI.FormManager",
      "Orvanta.Localization.LocalizationManager",
      "Orvanta.Timer.TimerManager",
      "Orvanta.Touch.TouchManager",
      "Orvanta.Transaction.TransactionManager",
  };

  // The start goes on if this component is destroyed meanwhile: a trial scene without its managers would stay blank.
  void OnFirstFrame() override {
    AssetPackage::Initialize()->Then([self = Weak<MainForTest>(this), rootName = m_Template] {
      const Ptr<MainForTest> alive = self.Get();
      const int32_t scene = alive && alive->GetScene() ? alive->GetScene()->Handle() : 0;
      AssetManager::LoadAssetAsync<Template>(rootName, [scene](Ref<Template> root) { OnRootLoaded(root, scene); });
    });
  }

  static void OnRootLoaded(Ref<Template> root, int32_t scene) {
    if (!root) return;
    root->Instantiate();
    CreateModules(kModules);
    InitializeSingletons();
    DataBinding::InitializeRelyHandlers();
    RouteSceneFirst(scene);
  }
};

DESCRIBE(MainForTest, "Core");

}  // namespace toolkit
