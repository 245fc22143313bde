// The dots of the menu's billboards, friends, sign-in, community links, questionnaires and feedback.
#pragma once

#include "project/bound/red_dot/red_dot_data_manager.h"
#include "project/singletons/community/community_url.h"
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

/// Weak while fewer days are signed than the player has been active (0 before the login data).
class RedDotSign : public RedDotNodeBaseOf<RedDotSign> {
 public:
  int64_t LayerTid() const override { return 0; }
  void UpdateState() override;

 protected:
  bool Initialize() override;
  void OnRelease() override {
    m_Follow.Stop();
    m_OnValueChange.End();
    m_SignDays = nullptr;  // the next life may find none yet
  }

 private:
  void Follow(Ptr<Int64> signDays);

  Ref<Int64> m_SignDays;
  PropertyFollow<Int64> m_Follow;
  Subscription m_OnValueChange;
};

/// A community link or a questionnaire by its row tid: Weak while it is open, Strong once done, None while locked and
/// for good once over. Pages is the singleton (`CommunityURL` or `Questionnaire`).
template <class T, class Pages>
class RedDotForWebPage : public RedDotNodeBaseById<T> {
 public:
  enum class State { Over = 0, Locking = 1, Unlocked = 2, Completed = 3 };

  int64_t LayerTid() const override { return 0; }
  void UpdateState() override {
    static constexpr IRedDot::State kShown[] = {IRedDot::State::None, IRedDot::State::None, IRedDot::State::Weak,
                                                IRedDot::State::Strong};
    this->SetState(kShown[static_cast<int>(m_State)]);
  }

 protected:
  bool Initialize() override;
  void OnRelease() override { DropAll(); }

 private:
  void Open();
  void DropAll() {
    m_OnUnlocked.End();
    m_OnCompleted.End();
    m_OnOver.End();
  }

  State m_State = State::Over;
  Subscription m_OnUnlocked, m_OnCompleted, m_OnOver;
};

class RedDotForCommunityURL : public RedDotForWebPage<RedDotForCommunityURL, CommunityURL> {};
class RedDotForQuestionnaire : public RedDotForWebPage<RedDotForQuestionnaire, Questionnaire> {};

class RedDotForCommunityEntry : public RedDotContainerBase<RedDotForCommunityEntry> {
 public:
  int64_t LayerTid() const override { return 0; }

 protected:
  bool Initialize() override;
};

class RedDotForQuestionnaireEntry : public RedDotContainerBase<RedDotForQuestionnaireEntry> {
 public:
  int64_t LayerTid() const override { return 0; }

 protected:
  bool Initialize() override;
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

class RedDotEntryForFriend : public RedDotContainerOfNodes<RedDotEntryForFriend, RedDotFriend> {};

}  // namespace project
