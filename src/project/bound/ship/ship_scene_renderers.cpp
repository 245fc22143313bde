// Renderers of the ship: its free connection points, and the way into the ship's scene and back.
#include "binding/base/data_consumer.h"
#include "binding/base/input.h"
#include "binding/renderer/scene_load.h"
#include "display/physics/collider.h"
#include "display/render/components/sprite_renderer.h"
#include "engine/scene/scene_object.h"
#include "orvanta/asset/asset_manager.h"
#include "project/fight/sprite/sprite_base.h"
#include "project/isometric/display/build_connector_for_isometric.h"
#include "project/isometric/display/ship_display.h"
#include "project/scene/scene_manager.h"

namespace project {

/// Shows the ship's connection points where a module may be added, and lets them take taps, outside build mode.
class DRShipConnectionShow : public DataRenderer {
  REFLECTED(DRShipConnectionShow);

  /// Keyed by the connected connection tids.
  Input<ICollectionDictionary> dataProvider;
  Input<Boolean> inBuildDataProvider;
  Weak<Transform> root;

  Weak<ShipDisplayForIsometric> m_ShipDisplay;
  Subscription m_BridgeChange, m_DisplayLoaded;

  void Initialize() override {
    WatchItems(dataProvider.Provider());
    Watch(inBuildDataProvider);
    m_ShipDisplay = Owner()->FindInParents<ShipDisplayForIsometric>();
    if (const Ptr<ShipDisplayForIsometric> display = m_ShipDisplay) {
      m_BridgeChange = display->OnBridgeChangeEvent.Subscribe(this, &Self::Execute);
      m_DisplayLoaded = display->OnShipDisplayLoaded.Subscribe(this, &Self::OnShipDisplayLoaded);
    }
  }
  void UnRegisterEvent() override {
    DataRenderer::UnRegisterEvent();
    m_BridgeChange = {};
    m_DisplayLoaded = {};
  }
  void OnValueChange() override { Execute(); }
  void OnItemAdd() override { Execute(); }
  void OnItemDeleted() override { Execute(); }

  /// Only the display of this renderer's own ship counts.
  void OnShipDisplayLoaded(Ptr<SceneObject> object) {
    const Ptr<ShipDisplayInfo> info = object ? object->FindInParents<ShipDisplayInfo>() : nullptr;
    if (!info) return;
    const Ptr<DRShipConnectionShow> first = info->Owner()->FindInChildren<DRShipConnectionShow>();
    if (Same(first, this)) Execute();
  }

  void Execute() override {
    const Ptr<Transform> top = root;
    if (!top) return;
    const Ptr<ICollectionDictionary> connected = dataProvider.Value();
    const bool building = inBuildDataProvider.Or(false);
    const std::vector<Ptr<BuildConnectorForIsometric>> connectors =
        top->Owner()->FindAllInChildren<BuildConnectorForIsometric>();
    const Ptr<ShipDisplayForIsometric> display = m_ShipDisplay;
    for (const Ptr<ShipConnectionInfo>& point : top->Owner()->FindAllInChildren<ShipConnectionInfo>()) {
      const auto connector = std::ranges::find_if(
          connectors, [&](const Ptr<BuildConnectorForIsometric>& each) { return each->connectTid == point->tid; });
      const bool used = (connected && connected->Value().ContainsKey(Any(point->tid))) ||
                        (connector != connectors.end() && display && display->ExistBridge(*connector));
      if (const Ptr<Collider> collider = point->collider) collider->SetEnabled(!used && !building);
      if (const Ptr<SpriteRenderer> renderer = point->renderer) {
        renderer->color = Rgba{1, 1, 1, used || building ? 1.0f : 0.0f};
      }
    }
  }
};

DESCRIBE(DRShipConnectionShow, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(dataProvider), "连接点")
    .Relied(FIELD(inBuildDataProvider), "是否建造中")
    .Field(FIELD(root), "根节点");

namespace {

/// Takes the player to another scene, and there to `position` when that is asked for.
class ShipSceneMove : public DataRenderer {
 protected:
  bool customPosition = false;
  Vec3 position;

  /// Once the scene is there.
  void Place(Vec3 at) const {
    if (customPosition && binding::DRSceneLoad::LoadSceneSuccess) {
      binding::DRSceneLoad::LoadSceneSuccess(AssetManager::CurrentScene(), at);
    }
  }
};

}  // namespace

/// Takes the player into the ship's scene; the player is shown there, at `position` when that is asked for.
class DRShipSceneEnter : public ShipSceneMove {
  REFLECTED(DRShipSceneEnter);

  void Execute() override {
    SceneManager::Enter(Action(this, [this] {
      const Ptr<SceneManager> scenes = SceneManager::Instance();
      if (!scenes) return;
      if (const Ptr<SpriteBase> player = As<SpriteBase>(scenes->GetPlayer())) player->SetRenderState(true);
      Place(position + scenes->Offset());
    }));
  }
};

DESCRIBE(DRShipSceneEnter, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(customPosition), "自定义位置")
    .Field(FIELD(position), "位置");

/// Takes the player back to the scene left for the ship, at `position` when that is asked for.
class DRShipSceneExit : public ShipSceneMove {
  REFLECTED(DRShipSceneExit);

  void Execute() override {
    SceneManager::Exit(Action(this, [this] { Place(position); }));
  }
};

DESCRIBE(DRShipSceneExit, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(customPosition), "自定义位置")
    .Field(FIELD(position), "位置");

}  // namespace project
