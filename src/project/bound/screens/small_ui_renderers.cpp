// Small renderers of the screens: canvas-group fades, the bag's equipment filter, clearing an object's children,
// marking links done, opening one.
#include "binding/renderer/renderer.h"
#include "display/ui/canvas_group.h"
#include "engine/sdk/platform.h"
#include "orvanta/time/time.h"
#include "orvanta/utility/routine_utility.h"
#include "project/bound/resource/bag_resource_list.h"
#include "project/common.h"
#include "project/singletons/community/community_url.h"

namespace project {

class DRCanvasGroupAlpha : public RendererOf<Double> {
  REFLECTED(DRCanvasGroupAlpha);

  Weak<CanvasGroup> targetGroup;

  void Execute() override {
    if (targetGroup) targetGroup->SetAlpha(static_cast<float>(*dataProvider));
  }
};
DESCRIBE(DRCanvasGroupAlpha, "Project.Tarnwick.DataRenderer").Field(FIELD(targetGroup));

/// Fades from startAlpha to targetAlpha over fadingTime, by the server's clock; each execution starts again.
class DRCanvasGroupAlphaFading : public DataRenderer {
  REFLECTED(DRCanvasGroupAlphaFading);

  Weak<CanvasGroup> targetGroup;
  float startAlpha = 0;
  float targetAlpha = 1;
  /// Milliseconds; none shows the target at once.
  uint32_t fadingTime = 1000;

  /// -1 while no fade runs.
  int64_t m_StartTime = -1;

  void Execute() override {
    m_StartTime = Time::NowMillisecond();
    Show(startAlpha);
    Advance();
  }
  void OnUpdate() override {
    if (m_StartTime >= 0) Advance();
  }

  void Advance() {
    const double progress =
        fadingTime == 0 ? 1.0 : static_cast<double>(Time::NowMillisecond() - m_StartTime) / fadingTime;
    const float clamped = static_cast<float>(std::clamp(progress, 0.0, 1.0));
    Show(startAlpha + clamped * (targetAlpha - startAlpha));
    if (progress >= 1) m_StartTime = -1;
  }
  void Show(float alpha) {
    if (targetGroup) targetGroup->SetAlpha(alpha);
  }
};
DESCRIBE(DRCanvasGroupAlphaFading, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(targetGroup))
    .Field(FIELD(startAlpha))
    .Field(FIELD(targetAlpha))
    .Field(FIELD(fadingTime));

/// Moves the alpha towards the target at `speed` a second, one step a frame; a new target turns a running movement.
class DRCanvasGroupAlphaFadingBySpecifySpeed : public SourceRenderer<Double> {
  REFLECTED(DRCanvasGroupAlphaFadingBySpecifySpeed);

  Weak<CanvasGroup> targetGroup;
  Input<Double> dpAlpha;
  /// Alpha units a second.
  float speed = 1;

  /// The time of the last step, in ms.
  int64_t m_Time = 0;
  double m_SpeedMs = 0;
  double m_Alpha = 0;
  bool m_Running = false;

  void Execute() override {
    Watch(dpAlpha);
    m_Alpha = *dpAlpha;
    m_Time = Time::NowMillisecond();
    m_SpeedMs = speed / 1000.0;
    if (!m_Running) Start();
  }
  void OnValueChange() override {
    m_Alpha = dpAlpha.Or(m_Alpha);
    if (m_Running) return;
    m_Time = Time::NowMillisecond();
    Start();
  }
  void Dispose() override { m_Running = false; }

  void Start() {
    m_Running = true;
    Schedule();
  }
  void Schedule() {
    RoutineUtility::DelayOneFrame(this, [this] { Step(); }, "DRCanvasGroupAlphaFadingBySpecifySpeed.SetAlpha");
  }
  void Step() {
    if (!m_Running) return;
    if (!targetGroup) {
      m_Running = false;
      return;
    }
    const int64_t now = Time::NowMillisecond();
    const double moved = m_SpeedMs * static_cast<double>(now - m_Time);
    const double current = targetGroup->Alpha();
    if (moved >= std::abs(m_Alpha - current)) {
      targetGroup->SetAlpha(static_cast<float>(m_Alpha));
      m_Running = false;
      return;
    }
    targetGroup->SetAlpha(static_cast<float>(current + (m_Alpha > current ? moved : -moved)));
    m_Time = now;
    Schedule();
  }
};
DESCRIBE(DRCanvasGroupAlphaFadingBySpecifySpeed, "Project.Tarnwick.DataRenderer")
    .Field(FIELD(targetGroup))
    .Relied(FIELD(dpAlpha), DataProviderBySourceDataTypeAttribute{})
    .Field(FIELD(speed));

/// While the Boolean holds, the bag list shows only the filter's types, without blanks or the expand button.
class DRBagResourceListAddExtForEquipment : public ValueRenderer {
  REFLECTED(DRBagResourceListAddExtForEquipment);

  Input<Boolean> dpEnable;
  Weak<BagResourceList> component;
  Ref<ResTypeFilter> extension = Make<ResTypeFilter>();

  const Ref<SuppressBagProcessExtension> suppressExtension = Make<SuppressBagProcessExtension>();

  void Execute() override {
    if (!component || !extension) return;
    if (dpEnable.Or(false)) {
      component->AddExtension(extension);
      component->AddExtension(suppressExtension);
    } else {
      component->DelExtension(extension);
      component->DelExtension(suppressExtension);
    }
  }
  /// The suppression stays with the list.
  void Dispose() override {
    if (component && extension) component->DelExtension(extension);
  }
};
DESCRIBE(DRBagResourceListAddExtForEquipment, "Project.Tarnwick.DataRenderer")
    .Relied(FIELD(dpEnable))
    .Field(FIELD(component))
    .Field(FIELD(extension));

/// Destroys them at once, not at the end of the frame.
class DRSceneObjectDestroyChildren : public DataRenderer {
  REFLECTED(DRSceneObjectDestroyChildren);

  void Execute() override {
    for (const Ptr<SceneObject>& child : Owner()->Children()) DestroyNow(child);
  }
};
DESCRIBE(DRSceneObjectDestroyChildren, "Project.Tarnwick.DataRenderer");

class DRMarkCommunityURLCompleted : public DataRenderer {
  REFLECTED(DRMarkCommunityURLCompleted);

  Input<Int64> dpTid;

  void Execute() override { CommunityURL::MarkURLCompleted(*dpTid); }
};
DESCRIBE(DRMarkCommunityURLCompleted, "Project.Tarnwick.DataRenderer").Relied(FIELD(dpTid));

class DRMarkQuestionnaireCompleted : public DataRenderer {
  REFLECTED(DRMarkQuestionnaireCompleted);

  Input<Int64> dpQuestionnaireTid;

  void Execute() override { Questionnaire::MarkQuestionnaireCompleted(*dpQuestionnaireTid); }
};
DESCRIBE(DRMarkQuestionnaireCompleted, "Project.Tarnwick.DataRenderer").Relied(FIELD(dpQuestionnaireTid));

/// Through the platform, which refuses anything but a web address.
class DROpenURL : public RendererOf<String> {
  REFLECTED(DROpenURL);

  void Initialize() override {}
  void OnValueChange() override {}
  void Execute() override { Platform::Get()->OpenLink(*dataProvider); }
};
DESCRIBE(DROpenURL, "Project.Tarnwick.DataRenderer");

}  // namespace project
