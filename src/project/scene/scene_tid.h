#pragma once

#include "engine/frame/application.h"
#include "engine/frame/routine.h"
#include "engine/scene/component.h"
#include "project/common.h"
#include "toolkit/asset/asset_load_by_in_view.h"

namespace project {

/// Says which SceneTable row its scene is: the tid of an object's scene is that of the first marker in its scene. It
/// counts as loading until the scene's server state is ready. Main thread.
class SceneTid : public Component, public toolkit::IAssetLoading {
  REFLECTED(SceneTid);

 public:
  /// The marker's tid, once it has been destroyed: its scene has been unloaded.
  static inline Event<int64_t> OnSceneTidDestroyed;
  /// Live markers, in order of creation.
  static const std::vector<Weak<SceneTid>>& Instances() {
    Application::ExpectMainThread("SceneTid.Instances");
    return s_Instances;
  }
  /// The marker of that object's scene; none when its scene has none.
  static Ptr<SceneTid> Of(Ptr<const SceneItem> item);
  /// The tid of that object's scene, or 0.
  static int64_t TidOf(Ptr<const SceneItem> item);

  /// The ship display in the same scene, once found.
  Ptr<Component> ShipDisplay() const { return m_ShipDisplay; }
  /// Where that ship display shows the main ship; false while it is not shown. Set by the ship display.
  static inline bool (*MainShipPositionOf)(Ptr<Component> shipDisplay, Vec3& position) = nullptr;
  /// The first live ship display in that scene, or none. Set by the ship display.
  static inline Ptr<Component> (*ShipDisplayIn)(Ptr<Scene> scene) = nullptr;
  /// Whether the ship's state and then that scene's have come, asking for each that has not; true when nobody keeps
  /// them. Set by the keeper of the scenes' state.
  static inline bool (*SceneInfoReady)(int64_t sceneTid) = nullptr;
  Event<> ShipDisplayBuildEvent;
  /// Pairs the marker with its scene's ship display; a ship display calls it too, when it is created.
  void BuildShipDisplay();

  bool IsLoading() const override { return !m_FlushSceneInfoDone; }

  int64_t sceneTid = 0;

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnDestroyed() override;

 private:
  static Routine FlushSceneInfo(Ref<SceneTid> marker);

  static inline std::vector<Weak<SceneTid>> s_Instances;

  Weak<Component> m_ShipDisplay;
  bool m_FlushSceneInfoDone = false;
};

}  // namespace project
