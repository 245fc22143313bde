/*
 * Brings components in line with their switch and their object, and runs their per-frame hooks.
 * Reconcile compares the wanted state with the flags and calls the hooks that are owed. A
 * component that begins to run first waits for its first frame, then takes a slot in the pass
 * lists. Leaving only nulls the slot, so hooks can leave in mid-pass without moving the others.
 */
#include "engine/scene/component.h"

#include "engine/frame/application.h"
#include "engine/frame/frame.h"
#include "engine/scene/scene_object.h"

namespace engine {
namespace {

/// Those that left are null, until the next run of the pass closes the gaps.
struct PassList {
  std::vector<Component*> components;
  bool hasGaps = false;
};

// Never destroyed: components that outlive main still leave their passes.
auto& s_Passes = *new std::array<PassList, 3>;
// Weak, since a component may be gone before its first frame comes.
std::vector<Weak<Component>> s_AwaitingFirstFrame;

}  // namespace

DESCRIBE(Component, "Engine").Field(FIELD_AS(m_Enabled, "enabled"));

Component::~Component() {
  StopRoutines();
  // The pass lists hold raw pointers, so any slot still taken must be nulled before the memory
  // goes.
  for (Pass pass : {kFixedUpdate, kUpdate, kLateUpdate}) ComponentPasses::Leave(*this, pass, kUnwanted);
}

void Component::SetEnabled(bool enabled) {
  if (m_Enabled == enabled) return;
  m_Enabled = enabled;
  Reconcile();
}

void Component::NotifyFieldsChanged() {
  // The direct write may have changed m_Enabled, which is itself a described field.
  Reconcile();
  Guarded([this] { OnFieldsChanged(); });
}

RoutineHandle Component::StartRoutine(Routine routine) {
  if (!OnActiveObject()) {
    Log::Error("{0} cannot start a routine while it is inactive", *this);
    return {};
  }
  // Ended routines are swept only when the list is full, which spreads the cost over many starts.
  // With 8 of 8 still running, room grows to 16; with 4 of 8, the freed places suffice.
  if (m_Routines.size() == m_Routines.capacity()) {
    std::erase_if(m_Routines, [](const RoutineHandle& each) { return !each.IsRunning(); });
    m_Routines.reserve(m_Routines.size() * 2);
  }
  // Listed before its first step, which may already deactivate this object.
  RoutineHandle handle = m_Routines.emplace_back(std::move(routine));
  // Works on a copy of the handle, since the first step may start or stop routines and so move or
  // empty the list.
  handle.Begin();
  return handle;
}

void Component::StopRoutines() {
  for (RoutineHandle& routine : std::exchange(m_Routines, {})) routine.Stop();
}

bool Component::OnActiveObject() const { return !m_Dying && m_Owner && m_Owner->IsActive(); }

void Component::Reconcile() {
  // A nested call made during OnCreated ends here; the outer one goes on below and acts on what
  // the hook changed.
  if (m_Creating) return;
  if (!m_Awake && OnActiveObject()) {
    ScopedValue creating(m_Creating, true);
    m_Awake = true;
    Guarded([this] { OnCreated(); });
  }
  if (!OnActiveObject()) StopRoutines();

  const bool shouldRun = m_Enabled && OnActiveObject();
  if (shouldRun == m_Running) return;
  // Set before the hooks, which may come back in here. If OnEnabled calls SetEnabled(false), the
  // nested call finds m_Running true and calls OnDisabled at once.
  m_Running = shouldRun;
  if (shouldRun) {
    ComponentPasses::Join(*this);
    Guarded([this] { OnEnabled(); });
  } else {
    // kUnlisted lets Join list the component again. A slot marked kUnwanted is already negative,
    // so Leave does not overwrite that mark.
    for (Pass pass : {kFixedUpdate, kUpdate, kLateUpdate}) ComponentPasses::Leave(*this, pass, kUnlisted);
    Guarded([this] { OnDisabled(); });
  }
}

void Component::Finish() {
  // OnActiveObject is false from here on, so Reconcile disables a running component and no new
  // routine can start.
  m_Dying = true;
  Reconcile();
  if (std::exchange(m_Finished, true) || !m_Awake) return;
  // Needed when OnCreated itself led here, because Reconcile then returned before stopping them.
  StopRoutines();
  Guarded([this] { OnDestroyed(); });
}

void Component::Demolish() {
  if (m_Owner && Same(GetTransform(), this)) throw Error(Format("{0} can only be destroyed with its object", *this));
  Finish();
  if (IsDestroyed()) return;  // a hook destroyed the whole object
  if (m_Owner) std::erase_if(m_Owner->m_Components, [this](const Ref<Component>& each) { return Same(each, this); });
  Bury();
}

// Reached only when the class does not override the hook. The mark keeps Join from ever listing it
// in this pass again; the two below do the same.
void Component::OnFixedUpdate() { ComponentPasses::Leave(*this, kFixedUpdate, kUnwanted); }

void Component::OnUpdate() { ComponentPasses::Leave(*this, kUpdate, kUnwanted); }

void Component::OnLateUpdate() { ComponentPasses::Leave(*this, kLateUpdate, kUnwanted); }

void ComponentPasses::Join(Component& component) {
  if (!component.m_Started) return s_AwaitingFirstFrame.push_back(&component);
  for (int pass = 0; pass < Component::kPassCount; ++pass) {
    if (component.m_PassSlots[pass] != Component::kUnlisted) continue;
    component.m_PassSlots[pass] = static_cast<int32_t>(s_Passes[pass].components.size());
    s_Passes[pass].components.push_back(&component);
  }
}

void ComponentPasses::Leave(Component& component, Component::Pass pass, int32_t mark) {
  int32_t& slot = component.m_PassSlots[pass];
  if (slot < 0) return;
  s_Passes[pass].components[slot] = nullptr;
  s_Passes[pass].hasGaps = true;
  slot = mark;
}

void ComponentPasses::RunFirstFrames() {
  // By index: a hook may enable more.
  for (size_t i = 0; i < s_AwaitingFirstFrame.size(); ++i) {
    Component* component = s_AwaitingFirstFrame[i].Get();
    // Enabled twice before its first frame, a component is listed twice, and m_Started lets only
    // one entry through. One that is not running keeps m_Started false, so its next Join lists it
    // again.
    if (!component || !component->m_Running || std::exchange(component->m_Started, true)) continue;
    Join(*component);
    Guarded([&] { component->OnFirstFrame(); });
  }
  s_AwaitingFirstFrame.clear();
}

void ComponentPasses::Run(Component::Pass pass, void (Component::*hook)()) {
  // Done before each pass, so a component enabled during the updates still gets its first frame
  // and its late update in this frame.
  RunFirstFrames();
  auto& [components, hasGaps] = s_Passes[pass];
  if (std::exchange(hasGaps, false)) {
    std::erase(components, nullptr);
    // Erasing shifts the rest, so slots are renumbered: in [A, null, B], B moves from 2 to 1.
    // Leave would otherwise null another component's entry.
    for (size_t i = 0; i < components.size(); ++i) components[i]->m_PassSlots[pass] = static_cast<int32_t>(i);
  }
  // Those that join in mid-pass wait for the next one.
  for (size_t i = 0, count = components.size(); i < count; ++i) {
    if (Component* component = components[i]) Guarded([&] { (component->*hook)(); });
  }
}

void ComponentPasses::Quit() {
  for (Ptr<SceneObject> root : Scene::AllRoots()) root->Broadcast([](Component& each) { each.OnQuit(); });
  Scene::UnloadAll();
}

void ComponentPasses::TellFocus(bool focused) {
  for (Ptr<SceneObject> root : Scene::AllRoots())
    root->Broadcast([=](Component& each) { each.OnFocusChanged(focused); });
}

ON_LOAD(ScenesInTheFrame) {
  // Filled by position, and the fields share one type, so a swapped pair would still compile.
  Frame::SetScenePasses({&ComponentPasses::RunFixedUpdate, &ComponentPasses::RunUpdate, &ComponentPasses::RunLateUpdate,
                         &DestructionPasses::DestroyDueItems, &DestructionPasses::FreeDestroyedItems});
  Application::SetSceneHooks(
      {&ComponentPasses::Quit, &DestructionPasses::FreeDestroyedItems, &ComponentPasses::TellFocus});
}

}  // namespace engine
