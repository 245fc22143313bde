#pragma once

#include "binding/base/data_rendering.h"
#include "project/common.h"

namespace binding {
class DataProvider;
}  // namespace binding

namespace display {
class Canvas;
}  // namespace display

namespace project {

/// Publishes the building id its provider holds as highlighted, while it is enabled. Main thread.
class BuildHighlightId : public Component, public binding::IDataRendering {
  REFLECTED(BuildHighlightId);

 public:
  Weak<binding::DataProvider> dpHighlightId;

  /// In the order published; one entry per publisher.
  static const std::vector<int64_t>& IdList() { return s_IdList; }
  static inline Event<int64_t> OnHighlightIdAdd;
  static inline Event<int64_t> OnHighlightIdRemove;
  /// Empties the list, raising OnHighlightIdRemove for each id it held.
  static void Reset();

  void ReDoInitializeFrom(Ptr<binding::DataProvider> sourceProvider) override;

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  Ptr<Int64> Id() const;
  void Follow(Ptr<Int64> id);
  void Publish(int64_t old, int64_t now);
  void OnValueChanged(Ptr<Object>, const int64_t& old, const int64_t& now) { Publish(old, now); }

  static inline std::vector<int64_t> s_IdList;
  Weak<Int64> m_Heard;
  int64_t m_Published = 0;
};

/// Moves the renderers' objects of a building (or dropped item, or animal) to "TransparentFX" while its id is
/// highlighted in the current scene, and back to the layers they had.
class LayerControllerForBuildHighlight : public Component {
  REFLECTED(LayerControllerForBuildHighlight);

 public:
  void SetHighlightId(int64_t id, bool updateNow);
  int64_t HighlightId() const { return m_HighlightId; }
  bool HighlightStat() const { return m_HighlightStat; }
  static int TransparentFXLayer();

  virtual void UpdateLayer();
  virtual std::vector<Ptr<SceneObject>> GetObjects();
  virtual void SetLayer();
  virtual void RevertLayer();

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  void OnAdd(int64_t) { UpdateLayer(); }
  void OnRemove(int64_t);

  int64_t m_HighlightId = 0;
  bool m_HighlightStat = false;
  OrderedMap<Weak<SceneObject>, int> m_InitialLayerMap;
  static inline std::optional<int> s_TransparentFXLayer;
};

/// The layer controller of a scene sprite: its own renderers and the canvases listed.
class SpriteBuildHighlightExt : public LayerControllerForBuildHighlight {
  REFLECTED(SpriteBuildHighlightExt);

 public:
  std::vector<Weak<display::Canvas>> canvasList;

  std::vector<Ptr<SceneObject>> GetObjects() override;
};

}  // namespace project
