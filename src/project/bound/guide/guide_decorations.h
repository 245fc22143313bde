// Small components that switch something on while the tutorial step of their UI element is shown.
#pragma once

#include "display/animation/animator.h"
#include "project/bound/guide/guide_manager.h"
#include "project/common.h"

namespace project {

/// Follows the tutorial: shown while the step of its guide line (or its guide's first step) is shown.
class GuideDecoration : public Component {
  REFLECTED(GuideDecoration);

 protected:
  virtual void Apply(bool shown) = 0;
  /// The line whose step counts; by default the one on its own object.
  virtual Ptr<GuideLine> Line() const { return Owner()->FindComponent<GuideLine>(); }
  /// Whether a guide's first step on its own object counts too.
  virtual bool FollowsFirstStep() const { return true; }

  void OnEnabled() override {
    if (IsShownFor(GuideManager::VariableId())) Apply(true);
    m_Show = GuideManager::OnGuideShow.Subscribe(this, &GuideDecoration::OnShow);
    m_Hide = GuideManager::OnGuideHide.Subscribe(this, &GuideDecoration::OnHide);
  }
  void OnDisabled() override {
    Apply(false);
    m_Show = {};
    m_Hide = {};
  }

 private:
  bool IsShownFor(int64_t variableId) const {
    const Ptr<GuideLine> line = Line();
    if (line && line->variableId == variableId && line->priority == GuideManager::Reference()) return true;
    if (!FollowsFirstStep()) return false;
    const Ptr<DRGuideShow> first = Owner()->FindComponent<DRGuideShow>();
    return first && first->variableId == variableId && GuideManager::Reference() == GuideManager::kFirstReference;
  }
  void OnShow(int64_t variableId) {
    if (IsShownFor(variableId)) Apply(true);
  }
  void OnHide(int64_t) { Apply(false); }

  Subscription m_Show, m_Hide;
};

/// Sets a Boolean animator parameter while the step is shown.
class GuideButtonEffect : public GuideDecoration {
  REFLECTED(GuideButtonEffect);

 public:
  Weak<Animator> animator;
  std::string parameterName;

 protected:
  void Apply(bool shown) override {
    const Ptr<Animator> target = animator;
    if (!target || parameterName.empty()) return;
    if (shown) target->SetEnabled(true);
    target->SetBool(parameterName, shown);
  }
};

/// The same, for the step of a line elsewhere.
class GuideButtonEffectForCustomGuideLine : public GuideButtonEffect {
  REFLECTED(GuideButtonEffectForCustomGuideLine);

 public:
  Weak<GuideLine> guideLine;

 protected:
  Ptr<GuideLine> Line() const override { return guideLine; }
  bool FollowsFirstStep() const override { return false; }
};

/// Enables a renderer or a behaviour while the step is shown; other components are left alone.
class GuideComponentEnable : public GuideDecoration {
  REFLECTED(GuideComponentEnable);

 public:
  Weak<Component> targetComponent;

 protected:
  void Apply(bool shown) override {
    if (const Ptr<Component> target = targetComponent) target->SetEnabled(shown);
  }
};

class GuideObjectActive : public GuideDecoration {
  REFLECTED(GuideObjectActive);

 public:
  Weak<SceneObject> targetObject;

 protected:
  void Apply(bool shown) override {
    if (const Ptr<SceneObject> target = targetObject) target->SetActive(shown);
  }
};

}  // namespace project
