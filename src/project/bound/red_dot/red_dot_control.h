// The components that show a red-dot node's state on a UI entry: element i of their controlled components and objects
// is on for state i + 1, so the dots are authored off, and nothing is touched before the first state other than None.
#pragma once

#include "binding/base/data_consumer.h"
#include "engine/scene/scene_object.h"
#include "project/bound/red_dot/red_dot.h"

namespace project {

class IRedDotControl {
 public:
  using State = IRedDot::State;

  /// The state last shown.
  virtual State state() const = 0;
  /// Raised after the visuals have changed.
  Event<State> OnRedDotStateChanged;

  virtual ~IRedDotControl() = default;
};

/// Element 0 is the Weak look, 1 the Strong one; more are always off. The components are UI images, sprite renderers
/// and animators.
using RedDotComponents = std::vector<Weak<Component>>;
using RedDotObjects = std::vector<Weak<SceneObject>>;

/// Switches the looks for `stat` and stores it in `shown`; false when it was shown already.
bool ShowRedDotState(const RedDotComponents& components, const RedDotObjects& objects, IRedDot::State& shown,
                     IRedDot::State stat);

/// How both kinds of control stay bound to their node: each shows the node's state, and when the node goes back to its
/// pool at a fresh start, the control, still enabled, gets its node again next frame. `Control` gives `FindRedDot()`
/// and `OnRedDotStateChange(State)`, and befriends this.
template <class Control>
class RedDotBinding {
 protected:
  void Bind();
  void Unbind();

  Ref<RedDotBase> m_RedDot;
  /// A bind waits for next frame; false drops it.
  bool m_Rebind = false;

 private:
  void OnRedDotReleased();
  void Rebind();
};

/// A control whose node needs no parameter.
class RedDotControlComponentBase : public Component,
                                   public IRedDotControl,
                                   public RedDotBinding<RedDotControlComponentBase> {
  REFLECTED(RedDotControlComponentBase);
  friend class RedDotBinding<Self>;

 public:
  State state() const override { return m_State; }

 protected:
  virtual Ptr<RedDotBase> GetRedDot() = 0;

  void OnEnabled() override;
  void OnDisabled() override;
  void OnRedDotStateChange(State stat);

  RedDotComponents controlComponents;
  RedDotObjects controlObjects;
  State m_State = State::None;

 private:
  Ptr<RedDotBase> FindRedDot() { return GetRedDot(); }
};

/// A control that takes its node's parameter from data providers, a binding family of its own.
class RedDotControlDataRenderingBase : public DataConsumer, public IRedDotControl {
  REFLECTED(RedDotControlDataRenderingBase);

 public:
  static BindingFamily& Family();
  /// Reports the relied fields that hold no providers, once a class.
  static void InitializeRelyHandler();
  /// The family's events of the frame; the red-dot singleton's late pass, after the logic families.
  static void LateUpdateForDoEvent() { Family().LateUpdateForDoEvent(); }

  State state() const override { return m_State; }

 protected:
  BindingFamily& GetFamily() const final { return Family(); }
  /// A screen of many dots gets them one by one, when the worker has nothing more urgent, whatever its scene.
  void Defer(Action completion) override;
  virtual void OnRedDotStateChange(State stat);

  RedDotComponents controlComponents;
  RedDotObjects controlObjects;
  State m_State = State::None;
};

/// Binds to one node of a class, found by GetRedDot, and binds again when the parameter changes.
class RedDotControlDRCore : public RedDotControlDataRenderingBase, public RedDotBinding<RedDotControlDRCore> {
  REFLECTED(RedDotControlDRCore);
  friend class RedDotBinding<Self>;

 public:
  void UnRegisterEvent() override;
  void ReDoInitializeFrom(Ptr<DataProvider> sourceProvider) override { OnParamChanged(); }

 protected:
  virtual Ptr<RedDotBase> FindRedDot() = 0;
  void Initialize() override { Bind(); }
  void OnValueChange() override { OnParamChanged(); }
  virtual void OnParamChanged();

  /// The bound node's state, or None.
  State BoundState() const { return m_RedDot ? m_RedDot->RedDotState() : State::None; }
};

extern template class RedDotBinding<RedDotControlComponentBase>;
extern template class RedDotBinding<RedDotControlDRCore>;

template <class T>
class RedDotControlDRBase : public RedDotControlDRCore {
 protected:
  virtual Ptr<T> GetRedDot() = 0;
  Ptr<RedDotBase> FindRedDot() final { return GetRedDot(); }
};

/// A plain control of a node class: its single instance.
template <class Node>
class RedDotPlainControl : public RedDotControlComponentBase {
  REFLECTED(RedDotPlainControl);

  Ptr<RedDotBase> GetRedDot() override { return Node::Get(); }
};

/// A plain control of the instance of one fixed parameter.
template <class Node, int64_t kParam>
class RedDotFixedControl : public RedDotControlComponentBase {
  REFLECTED(RedDotFixedControl);

  Ptr<RedDotBase> GetRedDot() override { return Node::Get(kParam); }
};

/// A control whose parameter is the Int64 value of one relied provider, named by the control. `Control` gives
/// `Input<Int64>& Parameter()`.
template <class Node>
class RedDotKeyedControl : public RedDotControlDRBase<Node> {
 protected:
  virtual binding::Input<Int64>& Parameter() = 0;

  void Initialize() override {
    this->Watch(Parameter().Provider());
    RedDotControlDRBase<Node>::Initialize();
  }
  Ptr<Node> GetRedDot() override { return Node::Get(*Parameter()); }
};

}  // namespace project

/// One keyed control: its class, node class and parameter field.
#define RED_DOT_KEYED_CONTROL(Control, Node, field)               \
  class Control : public ::project::RedDotKeyedControl<Node> {    \
    REFLECTED(Control);                                           \
    binding::Input<Int64> field;                                  \
    binding::Input<Int64>& Parameter() override { return field; } \
  };                                                              \
  DESCRIBE(Control, "Project.RedDot").Relied(FIELD(field))
