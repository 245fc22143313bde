// Highlights: the view dimmed, and chosen buildings (and the player) shown above the dimming by a second camera that
// draws only the layer "TransparentFX".
#pragma once

#include "binding/base/data_rendering.h"
#include "engine/frame/application.h"
#include "engine/scene/component.h"
#include "project/common.h"

namespace display {
class Camera;
}  // namespace display

namespace binding {
class DataProvider;
class DRTemplateLoad;
}  // namespace binding

namespace project {

class SpriteBase;

/// The objects moved to the highlight layer, each with the layer it had, and the template loads told to report the
/// objects they load later. Main thread.
class HighlightCollection {
 public:
  /// Moves the sprite's renderers' objects, and with `canvases` its canvases' objects, to the highlight layer.
  void Collect(const SpriteBase& sprite, bool canvases);
  /// Puts every moved object that still exists back on its layer, and forgets them.
  void Restore();
  bool Collecting() const { return m_Layers.has_value(); }
  void Start() {
    if (!m_Layers) m_Layers.emplace();
  }
  bool Holds(Ptr<binding::DRTemplateLoad> load) const;
  void AddLoad(Ptr<binding::DRTemplateLoad> load);
  const std::vector<Weak<binding::DRTemplateLoad>>& Loads() const { return m_TemplateLoadList; }
  void ClearLoads();

  /// The layer that the highlight camera draws.
  static int Layer();

 private:
  void Move(SceneObject& object);

  std::optional<OrderedMap<Weak<SceneObject>, int>> m_Layers;
  std::vector<Weak<binding::DRTemplateLoad>> m_TemplateLoadList;
};

/// A camera one depth above the main one that clears nothing and draws only the highlight layer, over a large sprite
/// in the dimming colour. Made once, never destroyed.
struct HighlightCamera {
  /// Makes it when missing, tints the overlay (none for transparent black), and matches it to the main camera.
  static Ptr<Camera> SetUp(Weak<Camera>& camera, Rgba overlay, bool followMainCamera);
};

/// The switch shared by the base family: dims the view, hides the player while applied, and yields to suppressors.
class BuildHighlightRenderBase : public Component {
  REFLECTED(BuildHighlightRenderBase);

 public:
  /// The overlay colour of the family.
  static inline Rgba configColor{0, 0, 0, 0.65f};
  bool Applied() const { return m_Applied; }
  static Ptr<Camera> HighlightCameraOf() { return s_Camera; }

 protected:
  virtual bool Apply();
  virtual bool Revert();
  /// A template load's object arrived.
  void Handle(Ptr<binding::DRTemplateLoad> templateLoad, Ptr<SceneObject> obj);
  /// Listens to the template load; an object it holds already is handled at once.
  void Listen(Ptr<binding::DRTemplateLoad> templateLoad);

  void OnCreated() override;
  void OnDestroyed() override { m_Suppression = {}; }
  void OnEnabled() override { Apply(); }
  void OnLateUpdate() override;
  void OnDisabled() override { Revert(); }

  HighlightCollection m_Collection;

 private:
  void OnSuppressStateChanged();

  static inline Weak<Camera> s_Camera;
  bool m_PlayerEnterRendererState = true;
  bool m_Applied = false;
  Subscription m_Suppression;
};

/// Highlights the building whose entity uid `dataProvider` gives.
class BuildHighlightRender : public BuildHighlightRenderBase, public binding::IDataRendering {
  REFLECTED(BuildHighlightRender);

 public:
  void ReDoInitializeFrom(Ptr<binding::DataProvider> sourceProvider) override;

  Weak<binding::DataProvider> dataProvider;

 protected:
  bool Apply() override;
  bool Revert() override;

 private:
  void OnSpriteChanged(Uid uid);
  void Watch();

  Subscription m_ValueChanged;
};

/// Highlights every displayed building of one entity tid.
class BuildHighlightRenderForClass : public BuildHighlightRenderBase {
  REFLECTED(BuildHighlightRenderForClass);

 public:
  int64_t entityTid = 0;
  /// While applied, the displays show only those buildings and no decorations.
  bool onlyShow = false;

 protected:
  bool Apply() override;
  bool Revert() override;

 private:
  void OnDirty();

  Subscription m_Dirty;
};

/// Highlights a building together with the player, with a camera of its own that survives scene loads.
class BuildHighlightRenderPlayer : public Component, public binding::IDataRendering {
  REFLECTED(BuildHighlightRenderPlayer);

 public:
  void ReDoInitializeFrom(Ptr<binding::DataProvider> sourceProvider) override;
  void Handle(Ptr<binding::DRTemplateLoad> templateLoad, Ptr<SceneObject> obj);
  static Ptr<Camera> HighlightCameraOf() { return s_Camera; }

  Weak<binding::DataProvider> dataProvider;
  Rgba cameraBackgroundColor{0, 0, 0, 0};

 protected:
  void OnEnabled() override;
  void OnLateUpdate() override;
  void OnDisabled() override;

 private:
  void OnSpriteChanged(Uid uid);

  static inline Weak<Camera> s_Camera;
  HighlightCollection m_Collection;
  Subscription m_ValueChanged;
};

/// While any is enabled, no highlight of the base family shows.
class BuildHighlightRenderSuppressor : public Component {
  REFLECTED(BuildHighlightRenderSuppressor);

 public:
  static bool Suppress() { return s_Suppress; }
  static inline Event<> OnStateChanged;

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  static inline bool s_Suppress = false;
  static inline std::vector<Weak<BuildHighlightRenderSuppressor>> m_EnableInstances;
};

/// Names the building whose objects stand under it, for highlights that its display does not know.
class BuildTag : public Component {
  REFLECTED(BuildTag);

 public:
  static const std::vector<Weak<BuildTag>>& Instances() {
    Application::ExpectMainThread("BuildTag.Instances");
    return s_Instances;
  }
  /// The uid its provider gives; 0 without one.
  Uid EntityUid() const;

  Weak<binding::DataProvider> dataProvider;

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  static inline std::vector<Weak<BuildTag>> s_Instances;
};

}  // namespace project
