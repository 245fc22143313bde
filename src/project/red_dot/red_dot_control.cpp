/*
 * Turns the state of a red dot node into visible components and objects, at most one index of each
 * list being on. A plain component base and a data rendering base share ShowRedDotState, and both
 * raise OnRedDotStateChanged only when the state really changes. The component follows its node
 * from OnEnabled to OnDisabled. RedDotControlDRCore does so between Bind and Unbind, and binds
 * again when its parameter changes.
 */
#include "project/red_dot/red_dot_control.h"

#include "display/animation/animator.h"
#include "display/render/components/renderer.h"
#include "display/ui/graphics/image.h"

namespace project {

bool ShowRedDotState(const RedDotComponents& components, const RedDotObjects& objects, IRedDot::State& shown,
                     IRedDot::State stat) {
  // A repeated state ends here, so the callers raise no event for it.
  if (stat == shown) return false;
  // The state's value less one is the index to light: value 2 lights index 1, and value 0 gives
  // -1, which matches no index and turns all off.
  const int32_t on = static_cast<int32_t>(stat) - 1;
  for (size_t i = 0; i < components.size(); ++i) {
    const Ptr<Component> component = components[i];
    // Components of other kinds are left as they are but still take up an index, so the later
    // entries keep their state.
    if (component && (Is<Graphic>(component) || Is<Renderer>(component) || Is<Animator>(component))) {
      component->SetEnabled(static_cast<int32_t>(i) == on);
    }
  }
  for (size_t i = 0; i < objects.size(); ++i) {
    if (const Ptr<SceneObject> object = objects[i]) object->SetActive(static_cast<int32_t>(i) == on);
  }
  shown = stat;
  return true;
}

void RedDotControlComponentBase::OnRedDotStateChange(State stat) {
  if (ShowRedDotState(controlComponents, controlObjects, m_State, stat)) OnRedDotStateChanged.Raise(stat);
}

void RedDotControlComponentBase::OnEnabled() {
  Component::OnEnabled();
  m_RedDot = GetRedDot();
  if (!m_RedDot) return OnRedDotStateChange(State::None);
  m_RedDot->RedDotStateChanged.Add(this, &Self::OnRedDotStateChange);
  // The subscription reports later changes only, so the present state is applied by hand.
  OnRedDotStateChange(m_RedDot->RedDotState());
}

void RedDotControlComponentBase::OnDisabled() {
  if (m_RedDot) m_RedDot->RedDotStateChanged.Remove(this, &Self::OnRedDotStateChange);
  m_RedDot = nullptr;
  Component::OnDisabled();
}

DESCRIBE(RedDotControlComponentBase, "Project.RedDot")
    .Implements<IRedDotControl>()
    .Field(FIELD(controlComponents))
    .Field(FIELD(controlObjects));

BindingFamily& RedDotControlDataRenderingBase::Family() {
  // Allocated once and never deleted, so the family stays usable while other statics are being
  // destroyed.
  static BindingFamily& family = *new BindingFamily;
  return family;
}

void RedDotControlDataRenderingBase::InitializeRelyHandler() {
  DataRendering::InitializeRelyHandler(TypeOf<RedDotControlDataRenderingBase>());
}

void RedDotControlDataRenderingBase::OnRedDotStateChange(State stat) {
  if (ShowRedDotState(controlComponents, controlObjects, m_State, stat)) OnRedDotStateChanged.Raise(stat);
}

DESCRIBE(RedDotControlDataRenderingBase, "Project.RedDot")
    .Implements<IRedDotControl>()
    .Field(FIELD(controlComponents))
    .Field(FIELD(controlObjects));

void RedDotControlDRCore::Bind() {
  m_RedDot = FindRedDot();
  if (!m_RedDot) return OnRedDotStateChange(State::None);
  m_RedDot->RedDotStateChanged.Add(this, &Self::OnRedDotStateChange);
  OnRedDotStateChange(m_RedDot->RedDotState());
}

void RedDotControlDRCore::Unbind() {
  if (m_RedDot) m_RedDot->RedDotStateChanged.Remove(this, &Self::OnRedDotStateChange);
  // Cleared so that a second Unbind, or one without a node, does nothing.
  m_RedDot = nullptr;
}

void RedDotControlDRCore::OnParamChanged() {
  // Unbind must come first, while m_RedDot still names the old node; after Bind its subscription
  // could no longer be removed.
  Unbind();
  Bind();
}

void RedDotControlDRCore::UnRegisterEvent() {
  RedDotControlDataRenderingBase::UnRegisterEvent();
  Unbind();
}

DESCRIBE(RedDotControlDRCore, "Project.RedDot");

}  // namespace project
