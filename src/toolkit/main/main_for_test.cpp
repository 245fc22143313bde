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

  void OnFirstFrame() override { AssetPackage::Initialize()->Then({this, &Self::LoadRoot}); }

  void LoadRoot() { AssetManager::LoadAssetAsync<Template>(m_Template, {this, &Self::OnRootLoaded}); }

  void OnRootLoaded(Ref<Template> root) {
    if (!root) return;
    root->Instantiate();
    CreateModules(kModules);
    InitializeSingletons();
    DataBinding::InitializeRelyHandlers();
    RouteOwnSceneFirst();
  }
};

DESCRIBE(MainForTest, "Core");

}  // namespace toolkit
