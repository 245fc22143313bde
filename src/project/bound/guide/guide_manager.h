// The tutorial guide: a dark mask over the UI with a hole over the one element to touch, a pointing finger and a talk
// box, one step at a time.
#pragma once

#include "binding/base/data_consumer.h"
#include "display/animation/animator.h"
#include "display/ui/canvas.h"
#include "display/ui/graphics/image.h"
#include "engine/frame/routine.h"
#include "forms/form/form.h"
#include "orvanta/base/deferred_call.h"
#include "project/common.h"
#include "rules/zendik_sdk/reporter/progress_reporters.h"
#include "toolkit/text/rich_text_ui.h"

namespace project {

class GuideLine;

/// A guide is known by the id of its Boolean global variable (false while it has to run); its GuideInfoTable row has
/// that id with the top bit flipped. Its steps are known by a reference number. Main thread.
class GuideManager : public Component {
  REFLECTED(GuideManager);

 public:
  enum class TouchType : int32_t { TouchDown = 0, Click = 1, TouchUp = 2, ClickMask = 3, ClickNoMask = 4 };
  /// The reference of a guide's first step.
  static constexpr int32_t kFirstReference = 2147483647;

  Weak<Image> mask;
  Weak<Image> hole;
  Weak<Animator> finger;
  Weak<RectTransform> talkRoot;
  Weak<RichTextUI> title;
  Weak<RichTextUI> content;
  Weak<RichTextUI> clickMaskTip;
  /// A trigger of the finger's animator, fired on every click on the mask.
  std::string parameterName;

  static Ptr<GuideManager> Instance() { return m_Instance; }
  static void Register(int64_t variableId, Ptr<GuideLine> line);
  static void UnRegister(int64_t variableId, Ptr<GuideLine> line);
  static void Show(Ptr<RectTransform> rect, int32_t reference, int64_t variableId, TouchType touchType,
                   bool resetIndex);
  static void Clear(int64_t variableId);
  static int64_t VariableId();
  static int32_t Reference();
  static void AddToPreventList(Ptr<RefCounted> object);
  static void RemoveFromPreventList(Ptr<RefCounted> object);
  /// The talk text of a step: steps past the end of the list repeat its last text; 0 without a list.
  static int32_t GetContent(int64_t variableId, int32_t index);

  static inline Event<int64_t> OnGuideShow, OnGuideHide;
  static inline Event<> OnReferenceChanged;

  bool Visible() const { return m_Canvas && m_Canvas->Enabled(); }
  TouchType CurrentTouchType() const { return m_TouchType; }
  /// Whether the target area holds a point in form-root space; left and bottom edges count, right and top do not.
  bool InHole(Vec2 point) const;

 protected:
  void OnFirstFrame() override;
  void OnDestroyed() override;

 private:
  struct Layout {
    int64_t frame = 0;
    Weak<CanvasRaycaster> raycaster;
    Weak<Component> effect, effectTwo;
    Weak<Form> form;
    Weak<RectTransform> target;
  };

  static bool Satisfied(int64_t variableId, const GuideLine& line);
  static bool IsCovered(Ptr<Form> form);
  bool IsDone(int64_t variableId, int32_t reference) const;
  void SetVariable(int64_t variableId, bool value) const;
  void ShowStep(Ptr<RectTransform> rect, int32_t reference, int64_t variableId, TouchType touchType, bool resetIndex);
  void Hide();
  void EndStep(ProfilerTag tag);
  void ShowNext();
  static Routine LayoutLoop(Weak<GuideManager> self, int64_t variableId, int32_t reference, Layout layout);
  /// False while the step must wait.
  bool Place(const Layout& layout);
  void PlaceFingerAndTalk(Ptr<RectTransform> region);
  void KeepOnScreen(RectTransform& talk) const;

  bool OnHoleClick();
  bool OnMaskClick();
  void OnTouchBegin(Vec3 position);
  void OnTouchEnd(Vec3 position);
  Vec2 ToFormRoot(Vec3 screen) const;

  static inline Weak<GuideManager> m_Instance;
  Weak<Canvas> m_Canvas;
  Vec3 m_TitlePosition;
  float m_MaskAlpha = 1;
  TouchType m_TouchType = TouchType::Click;
  int64_t m_VariableId = 0;
  int32_t m_Reference = -1;
  int32_t m_Index = 0;
  OrderedSet<int64_t> m_ActiveGuideSet;
  OrderedMap<int64_t, OrderedSet<int32_t>> m_GuideTriggeredMap;
  OrderedMap<int64_t, std::vector<Weak<GuideLine>>> m_GuideLineMap;
  OrderedSet<Weak<RefCounted>> m_PreventShowComponentList;
  OrderedMap<int64_t, int32_t> m_GuideClickCountMap;
  GuideEventReporter m_Reporter;
  std::vector<Subscription> m_Touches;
};

/// A step of a guide: the UI element to touch, and the steps that must be done first.
class GuideLine : public Component {
  REFLECTED(GuideLine);

 public:
  Weak<RectTransform> targetTransform;
  int64_t variableId = 0;
  GuideManager::TouchType touchType = GuideManager::TouchType::Click;
  int32_t priority = 0;
  std::vector<Weak<GuideLine>> waits;

  virtual Ptr<RectTransform> ReferenceTransform() const { return targetTransform; }

 protected:
  void OnEnabled() override { GuideManager::Register(variableId, this); }
  void OnDisabled() override { GuideManager::UnRegister(variableId, this); }
};

/// While enabled, guide fade-ins wait.
class GuideFadeInPrevent : public Component {
  REFLECTED(GuideFadeInPrevent);

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
};

/// Starts a guide that has not run yet, from its first step; the guide is let go when the renderer goes.
class DRGuideShow : public DataRenderer {
  REFLECTED(DRGuideShow);

 public:
  Weak<RectTransform> targetTransform;
  int64_t variableId = 0;
  GuideManager::TouchType touchType = GuideManager::TouchType::Click;

 protected:
  void Execute() override;
  void OnDestroyed() override;
};

}  // namespace project
