// The dots of the menu's billboards and of feedback.
#pragma once

#include "project/red_dot/red_dot_data_manager.h"

namespace project {

/// A billboard entry (id 0 only), which shows once its condition task is over until the entry is marked seen.
template <class T>
class RedDotForBillboardEntry : public RedDotPlayerPrefDataBase<T> {
 public:
  int64_t LayerTid() const override { return 0; }
  void UpdateState() override;

 protected:
  bool Initialize() override;
  void OnRelease() override { m_Subscription.End(); }

 private:
  Tid m_ConditionTask = 0;
  Subscription m_Subscription;
};

class RedDotForBillboardLevelEntry : public RedDotForBillboardEntry<RedDotForBillboardLevelEntry> {
 public:
  static constexpr std::string_view kShortName = "RedDotForBillboardLevelEntry";
  static void MarkLevelBillboardEntryOld() { AddToRecord(0); }
};

class RedDotForBillboardSellEntry : public RedDotForBillboardEntry<RedDotForBillboardSellEntry> {
 public:
  static constexpr std::string_view kShortName = "RedDotForBillboardSellEntry";
  static void MarkSellBillboardEntryOld() { AddToRecord(0); }
};

/// Never a dot: nothing reports unread feedback.
class RedDotFeedbackIsNew : public RedDotNodeBaseOf<RedDotFeedbackIsNew> {
 public:
  int64_t LayerTid() const override { return 0; }
  void UpdateState() override { SetState(State::None); }

 protected:
  bool Initialize() override { return true; }
};

}  // namespace project
