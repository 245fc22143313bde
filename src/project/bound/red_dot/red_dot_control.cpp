/*
 * Carries a node's state to the looks of a UI entry. Binding finds the node, subscribes to its
 * state and release events and shows its current state at once; later changes arrive through the
 * same handler, which raises the control's own event only when the shown state differs. A release
 * unbinds and posts a new bind, and the last look stays until that runs.
 */
#include "project/bound/red_dot/red_dot_control.h"

#include "engine/frame/frame.h"
#include "engine/scene/transform.h"
#include "orvanta/thread/thread_manager.h"

namespace project {

bool ShowRedDotState(const RedDotComponents& components, const RedDotObjects& objects, IRedDot::State& shown,
                     IRedDot::State stat) {
  if (stat == shown) return false;
  // Weak (1) gives index 0 and Strong (2) index 1; None gives -1, which matches no element, so
  // everything goes off.
  const int32_t on = static_cast<int32_t>(stat) - 1;
  for (size_t i = 0; i < components.size(); ++i) {
    const Ptr<Component> component = components[i];
    // Every behaviour and renderer has its switch; a transform has none.
    if (component && !Is<Transform>(component)) component->SetEnabled(static_cast<int32_t>(i) == on);
  }
  for (size_t i = 0; i < objects.size(); ++i) {
    if (const Ptr<SceneObject> object = objects[i]) object->SetActive(static_cast<int32_t>(i) == on);
  }
  shown = stat;
  return true;
}

template <class Control>
void RedDotBinding<Control>::Bind() {
  Control& control = static_cast<Control&>(*this);
  m_RedDot = control.FindRedDot();
  // A node class that refuses leaves the control unbound and showing None.
  if (!m_RedDot) return control.OnRedDotStateChange(IRedDot::State::None);
  m_RedDot->RedDotStateChanged.Add(&control, &Control::OnRedDotStateChange);
  m_RedDot->RedDotReleased.Add(&control, &RedDotBinding::OnRedDotReleased);
  control.OnRedDotStateChange(m_RedDot->RedDotState());
}

template <class Control>
void RedDotBinding<Control>::Unbind() {
  Control& control = static_cast<Control&>(*this);
  if (m_RedDot) {
    m_RedDot->RedDotStateChanged.Remove(&control, &Control::OnRedDotStateChange);
    m_RedDot->RedDotReleased.Remove(&control, &RedDotBinding::OnRedDotReleased);
  }
  m_RedDot = nullptr;
}

template <class Control>
void RedDotBinding<Control>::OnRedDotReleased() {
  Unbind();
  // The flag lets several releases before the posted call share one post.
  if (!std::exchange(m_Rebind, true)) Frame::Post(Action(static_cast<Control*>(this), &RedDotBinding::Rebind));
}

template <class Control>
void RedDotBinding<Control>::Rebind() {
  // Does nothing if the control was disabled meanwhile, which clears the flag, or if a parameter
  // change has already bound it.
  if (!std::exchange(m_Rebind, false) || m_RedDot) return;
  Bind();
}

// The header declares these two instantiations extern, and the member bodies are visible only
// here.
template class RedDotBinding<RedDotControlComponentBase>;
template class RedDotBinding<RedDotControlDRCore>;

void RedDotControlComponentBase::OnRedDotStateChange(State stat) {
  if (ShowRedDotState(controlComponents, controlObjects, m_State, stat)) OnRedDotStateChanged.Raise(stat);
}

void RedDotControlComponentBase::OnEnabled() {
  Component::OnEnabled();
  Bind();
}

void RedDotControlComponentBase::OnDisabled() {
  m_Rebind = false;
  Unbind();
  Component::OnDisabled();
}

DESCRIBE(RedDotControlComponentBase, "Project.RedDot")
    .Implements<IRedDotControl>()
    .Field(FIELD(controlComponents))
    .Field(FIELD(controlObjects));

BindingFamily& RedDotControlDataRenderingBase::Family() {
  // Never deleted, so it stays usable while other statics are destroyed at exit.
  static BindingFamily& family = *new BindingFamily;
  return family;
}

void RedDotControlDataRenderingBase::InitializeRelyHandler() {
  DataRendering::InitializeRelyHandler(TypeOf<RedDotControlDataRenderingBase>());
}

void RedDotControlDataRenderingBase::Defer(Action completion) {
  ThreadManager::Instance()->DoIdle(nullptr, [] {}, std::move(completion), "");
}

void RedDotControlDataRenderingBase::OnRedDotStateChange(State stat) {
  if (ShowRedDotState(controlComponents, controlObjects, m_State, stat)) OnRedDotStateChanged.Raise(stat);
}

DESCRIBE(RedDotControlDataRenderingBase, "Project.RedDot")
    .Implements<IRedDotControl>()
    .Field(FIELD(controlComponents))
    .Field(FIELD(controlObjects));

void RedDotControlDRCore::OnParamChanged() {
  // Bind overwrites the node reference, so without unbinding first the former node would keep
  // calling this control.
  Unbind();
  Bind();
}

void RedDotControlDRCore::UnRegisterEvent() {
  RedDotControlDataRenderingBase::UnRegisterEvent();
  m_Rebind = false;
  Unbind();
}

DESCRIBE(RedDotControlDRCore, "Project.RedDot");

}  // namespace project
