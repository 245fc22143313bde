#pragma once

#include "engine/frame/routine.h"
#include "engine/scene/scene_item.h"

namespace engine {

/// Class annotation: components that are added along with this one. `.With(Requires<Canvas, CanvasGroup>())`
struct RequiredComponents {
  std::vector<TypeGetter> types;
};
template <class... Ts>
RequiredComponents Requires() {
  return {{&TypeOf<Ts>...}};
}

/// Class annotation: an object carries at most one component of this class and its subclasses.
struct OnePerObject {};

/// Behaviour on a scene object. Nothing runs until the object is first active; its methods may be called before that.
/// Any hook may activate, reparent, add and destroy anything. What a hook throws is logged, and the frame goes on.
class Component : public SceneItem {
  REFLECTED(Component);

 public:
  ~Component() override;

  /// Its own switch.
  bool Enabled() const { return m_Enabled; }
  void SetEnabled(bool enabled);
  /// Enabled, on an active object, and told so.
  bool IsRunning() const { return m_Running; }
  /// Whether OnCreated has been called.
  bool IsAwake() const { return m_Awake; }

  /// Runs the routine up to its first wait. It ends early when this component is destroyed or its object becomes
  /// inactive, so it may use `this` freely. On an inactive object this logs an error and starts nothing.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutines();

  /// For whoever writes described fields directly, as an animation does.
  void NotifyFieldsChanged();

 protected:
  Component() = default;

  /// Once, when its object is first active, even if the component is disabled. References are resolved by then.
  virtual void OnCreated() {}
  virtual void OnEnabled() {}
  /// Once, before its first update.
  virtual void OnFirstFrame() {}
  virtual void OnDisabled() {}
  /// Only after OnCreated.
  virtual void OnDestroyed() {}

  // These reach every awake component on an active object, enabled or not.

  virtual void OnFocusChanged(bool focused) {}
  virtual void OnQuit() {}
  /// The object, or one of its ancestors, has another parent.
  virtual void OnParentChanged() {}
  /// A direct child came, left or changed its place.
  virtual void OnChildrenChanged() {}
  /// Sent by game code, through SceneObject's broadcasts.
  virtual void OnTransformChanged() {}
  virtual void OnRectTransformChanged() {}

  /// Whether awake or not.
  virtual void OnFieldsChanged() {}

 private:
  friend class SceneObject;
  friend class ComponentPasses;
  friend class Transform;

  enum Pass { kFixedUpdate, kUpdate, kLateUpdate, kPassCount };
  static constexpr int32_t kUnlisted = -1;
  static constexpr int32_t kUnwanted = -2;

  // Override the ones you need. They are private because these defaults take the component off that pass for good,
  // which is why idle components cost nothing.
  virtual void OnFixedUpdate();
  virtual void OnUpdate();
  virtual void OnLateUpdate();

  /// Calls the hooks that bring the component in line with its switch and its object. Safe to repeat and to re-enter.
  void Reconcile();
  void Finish();
  void Demolish() override;
  bool OnActiveObject() const;

  bool m_Enabled = true;
  bool m_Awake = false;
  bool m_Creating = false;
  bool m_Running = false;
  bool m_Started = false;
  bool m_Finished = false;
  std::array<int32_t, kPassCount> m_PassSlots{kUnlisted, kUnlisted, kUnlisted};
  std::vector<RoutineHandle> m_Routines;
};

/// The per-frame passes over the running components, in the order in which those began to run. Driven by Frame.
class ComponentPasses {
 public:
  static void RunFixedUpdate() { Run(Component::kFixedUpdate, &Component::OnFixedUpdate); }
  static void RunUpdate() { Run(Component::kUpdate, &Component::OnUpdate); }
  static void RunLateUpdate() { Run(Component::kLateUpdate, &Component::OnLateUpdate); }
  /// Tells every component that the process ends (OnQuit), and unloads every scene.
  static void Quit();
  /// Tells every component of the change (OnFocusChanged).
  static void TellFocus(bool focused);

 private:
  friend class Component;

  static void Join(Component& component);
  static void Leave(Component& component, Component::Pass pass, int32_t mark);
  static void RunFirstFrames();
  static void Run(Component::Pass pass, void (Component::*hook)());
};

}  // namespace engine
