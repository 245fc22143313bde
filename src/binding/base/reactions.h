// Triggers and controls are put together from two halves: when something happens, and what is then done.
//
//     class Shout : public Reaction<DataControl> { void React() override; };
//     DescribeAs<ByClick<Shout>>("Project.DataControl.DCShoutByClick");
//
// A class that needs only one of the occasions derives from it: `class DCShout : public
// ByClick<Reaction<DataControl>>`.
#pragma once

#include "binding/base/data_consumer.h"
#include "binding/base/source_type.h"
#include "binding/common.h"
#include "forms/touch/touch_util.h"
#include "orvanta/data_structure/scalar.h"
#include "orvanta/time/time.h"

namespace binding {

template <class Family>
class Reaction : public Family {
  REFLECTED(Reaction);

 protected:
  virtual void React() = 0;
};

/// At each click on its object, while it is initialised. A trigger shown again takes a click at once: initialising
/// is put off to the frame's budget, which on a busy frame comes some frames after the button is seen, so the click
/// stays bound while its object is switched off, and a click that comes first initialises it.
template <class Base>
class ByClick : public Base {
  REFLECTED(ByClick);

 protected:
  /// Asked at each initialisation. With none, nothing is bound.
  virtual Ptr<SceneObject> ClickTarget() { return this->Owner(); }
  virtual void OnClicked() { this->React(); }

  void Initialize() override {
    const Ptr<SceneObject> target = ClickTarget();
    if (Same(target, m_ClickTarget)) return;
    Unbind();
    m_ClickTarget = target;
    if (m_ClickTarget) TouchUtil::OnClick(m_ClickTarget, {this, &Self::OnClick});
  }

  void OnDestroyed() override {
    Unbind();
    Base::OnDestroyed();
  }

 private:
  bool OnClick() {
    // Switched off itself on a shown object, it keeps the click, as the object would with nothing bound; on a hidden
    // object it lets a click elsewhere, on a form's mask, pass on.
    if (!this->IsRunning()) return this->Enabled() || !this->Owner()->IsActive();
    if (!this->Initialized()) this->DoInitialize();
    if (!this->Initialized()) return true;
    OnClicked();
    return false;
  }

  void Unbind() {
    if (const Ptr<SceneObject> target = std::exchange(m_ClickTarget, nullptr))
      TouchUtil::OffClick(target, {this, &Self::OnClick});
  }

  Weak<SceneObject> m_ClickTarget;
};

/// At the second of two quick clicks. A third begins a new pair.
template <class Base>
class ByDoubleClick : public ByClick<Base> {
  REFLECTED(ByDoubleClick);

  static void Describe(DescriptionOf<Self> type) { type.Field(FIELD(doubleClickTime)); }

  void OnClicked() override {
    const int64_t now = Time::NowMillisecond();
    const bool isSecond = now - m_LastClickTime <= doubleClickTime;
    m_LastClickTime = isSecond ? 0 : now;
    if (isSecond) this->React();
  }

  /// In milliseconds.
  int64_t doubleClickTime = 500;
  int64_t m_LastClickTime = 0;
};

/// Each time a flag turns true, even if it is false again by the end of the frame.
template <class Base>
class ByStatus : public WithSourceType<Base, Boolean> {
  REFLECTED(ByStatus);

 public:
  Input<Boolean> dataProvider;
  /// A flag that is true at initialisation counts as having turned.
  bool doByInitialize = true;

 protected:
  void Initialize() override {
    if (doByInitialize && *dataProvider) ReactOnce();
    if (this->Initialized()) this->Watch(dataProvider);  // the reaction may have disabled it
  }

  void OnEachValueChange(const ValueChange& change) override {
    if (change.value.boolValue() && !change.oldValue.boolValue()) ReactOnce();
  }

 private:
  static void Describe(DescriptionOf<Self> type) {
    type.Relied(FIELD(dataProvider), "状态数据提供器").Field(FIELD(doByInitialize), "初始[真]也需要执行状态变化");
  }

  /// A reaction that makes a relied provider rebuild brings the component back to Initialize.
  void ReactOnce() {
    if (m_State) return;
    ScopedValue reacting(m_State, true);
    this->React();
  }

  bool m_State = false;
};

/// At each enabling. If a provider has no value then, it writes at every initialisation instead, until it is next
/// enabled.
template <class Base>
class ByEnable : public Base {
  REFLECTED(ByEnable);

  void OnEnabled() override {
    Base::OnEnabled();
    m_Owed = !this->AllHaveValues(this->GetDataProviders());
    if (!m_Owed) this->React();
  }

  void Initialize() override {
    if (m_Owed) this->React();
  }

  bool m_Owed = false;
};

/// At each disabling, before its providers are let go, if they all have values.
template <class Base>
class ByDisable : public Base {
  REFLECTED(ByDisable);

  void OnDisabled() override {
    ScopeExit release([this] { Base::OnDisabled(); });
    if (this->AllHaveValues(this->GetDataProviders())) this->React();
  }
};

}  // namespace binding
