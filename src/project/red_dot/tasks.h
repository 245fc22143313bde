// The dots of tasks and automation.
#pragma once

#include "project/red_dot/red_dot.h"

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

}  // namespace project
