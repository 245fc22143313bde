// The guide fade-in of forms, and what the rest of the game may hold guides back with.
#pragma once

#include "binding/base/data_consumer.h"
#include "binding/provider/storage/storage.h"
#include "display/animation/animator.h"
#include "display/audio/sound_components.h"
#include "display/ui/canvas_group.h"
#include "display/ui/canvas_raycaster.h"
#include "engine/frame/routine.h"
#include "forms/form/form.h"
#include "project/base/held_back.h"
#include "project/common.h"

namespace project {

/// Fades a guide element in once per player, when its form is the top-most and nothing holds guides back: the element
/// is raised above every form behind a mask while it shows, clicks on all forms are blocked meanwhile, and the guide is
/// then marked seen. Main thread.
class DRGuideFadeIn : public DataRenderer, public ISourceDataType, public HeldBack<DRGuideFadeIn> {
  REFLECTED(DRGuideFadeIn);

 public:
  /// The global variable of the seen flag.
  int64_t variableId = 0;
  Weak<Animator> animator;
  int32_t layerIndex = 0;
  /// The animator state in which the guide counts as shown.
  std::string stateName;
  std::string parameterName;
  /// "assembly|type" of the parameter's value, for the editor.
  std::string typeName;
  /// An Int64, a Double or a Boolean.
  binding::Input<> parameterDataProvider;
  Weak<DPStorageForBool> statusStorage;
  /// Holds the mask image under which the element shows.
  Weak<Transform> maskTrans;
  Weak<SoundEmitter> audioEvent;

  Types SourceType() const override;

  /// Puts the element under the mask, raising its form over all others, or back where it was.
  void SetMaskState(bool masked);

 private:
  using Value = std::variant<int64_t, double, bool>;

  void Initialize() override;
  void Execute() override;
  void Dispose() override;
  void OnLateUpdate() override;

  Routine Show(Value value);
  static bool Prevented();
  bool Covered(const Ptr<Form>& form, int index) const;
  void WriteParameter(const Value& value);
  bool ParameterHolds(const Value& value) const;
  void SetReceivers(bool enabled);
  Ptr<CanvasGroup> Group() const;

  mutable std::optional<Types> m_SourceTypes;
  /// Kept invisible while the guide waits; none while it is not hidden.
  Weak<CanvasGroup> m_CanvasGroup;
  RoutineHandle m_DelayRoutine;
  Weak<SceneObject> m_OriginParent;
  int m_OriginSiblingIndex = 0;
  int32_t m_FormLayer = 0;
  bool m_Masked = false;
  /// What the guide blocks while it shows.
  std::vector<Weak<CanvasRaycaster>> m_Receivers;
  bool m_Blocking = false;
};

}  // namespace project
