// The dots of tasks and automation.
#pragma once

#include "orvanta/data_structure/reference.h"
#include "project/bound/red_dot/red_dot.h"
#include "project/singletons/state_singleton.h"

namespace project {

/// Strong while the task is complete and its input is at hand, so that it can be handed in.
class RedDotTaskIsCompleteAndInputEnough : public RedDotNodeBaseById<RedDotTaskIsCompleteAndInputEnough> {
 public:
  int64_t LayerTid() const override { return 0; }
  void UpdateState() override;

 protected:
  bool Initialize() override;
  void OnRelease() override;

 private:
  /// The resources of the task's input, by tid.
  std::unordered_set<Tid> m_InputTides;
  std::vector<Subscription> m_Subscriptions;
};

/// Weak while automated work lacks bubbles.
class RedDotAutomationBubbleNoEnough : public RedDotNodeBaseOf<RedDotAutomationBubbleNoEnough> {
 public:
  int64_t LayerTid() const override { return 0; }
  void UpdateState() override { SetState(m_NoEnough ? State::Weak : State::None); }

 protected:
  bool Initialize() override;
  void OnRelease() override { m_Subscription.End(); }

 private:
  bool m_NoEnough = false;
  Subscription m_Subscription;
};

/// Weak while the automated ship has main experience waiting.
class RedDotHasAutomationShipMainExp : public RedDotNodeBaseOf<RedDotHasAutomationShipMainExp> {
 public:
  int64_t LayerTid() const override { return 0; }
  void UpdateState() override { SetState(m_HasExp ? State::Weak : State::None); }

 protected:
  bool Initialize() override;
  void OnRelease() override;

 private:
  void Follow(Ptr<Int64> count);

  bool m_HasExp = false;
  Ref<Int64> m_Count;
  PropertyWait<Int64> m_Wait;
  Subscription m_OnValueChange;
};

/// The automation configuration's entry.
class RedDotAutomationConfigEntry
    : public RedDotContainerOfNodes<RedDotAutomationConfigEntry, RedDotHasAutomationShipMainExp> {};

/// Weak while the shown guide task, not yet complete, points at a character (T = the sprite leaf) or a guide category.
template <class T>
class RedDotGuideMatched : public RedDotNodeBaseById<T> {
 public:
  int64_t LayerTid() const override { return 0; }
  void UpdateState() override { this->SetState(m_Matched ? IRedDot::State::Weak : IRedDot::State::None); }

 protected:
  bool Initialize() override;
  void OnRelease() override {
    m_OnTask.End();
    m_OnActive.End();
  }

 private:
  void Recompute();

  bool m_Matched = false;
  Subscription m_OnTask, m_OnActive;
};

class RedDotGuideTaskReddotSpriteMatched : public RedDotGuideMatched<RedDotGuideTaskReddotSpriteMatched> {
 public:
  static bool Exists(Tid spriteTid);
  static bool Matches(Tid spriteTid);
};

class RedDotGuideTaskTypeActivated : public RedDotGuideMatched<RedDotGuideTaskTypeActivated> {
 public:
  static bool Exists(Tid taskTypeTid);
  static bool Matches(Tid taskTypeTid);
};

}  // namespace project
