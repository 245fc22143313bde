// The dots of the menu's billboards and of feedback.
#pragma once

#include "project/red_dot/red_dot_data_manager.h"
#include "project/singletons/state_singleton.h"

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

/// Weak while the friend entity's request list holds a request.
class RedDotFriend : public RedDotNodeBaseOf<RedDotFriend> {
 public:
  int64_t LayerTid() const override { return 0; }
  void UpdateState() override { SetState(m_Requests && m_Requests->Count() > 0 ? State::Weak : State::None); }

 protected:
  bool Initialize() override;
  void OnRelease() override;

 private:
  void Follow(Ptr<List<Int64>> requests);

  Ref<Entity> m_Entity;
  Ref<List<Int64>> m_Requests;
  PropertyWait<List<Int64>> m_Wait;
  Subscription m_OnAdd, m_OnDelete;
};

class RedDotEntryForFriend : public RedDotContainerBase<RedDotEntryForFriend> {
 public:
  int64_t LayerTid() const override { return 0; }

 protected:
  bool Initialize() override {
    AddNode(RedDotFriend::Get(), false);
    return true;
  }
};

}  // namespace project
