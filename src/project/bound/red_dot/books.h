// The dots of the world book's books: claimable rewards and new books.
#pragma once

#include "project/bound/red_dot/red_dot.h"

namespace project {

/// A leaf that mirrors one reward of a book. T gives `static bool Exists(Tid)`, `static bool IsAvailable(Tid)`,
/// `static bool IsClaimed(Tid)` (always false where a claimed reward may come back), `static Event<Tid>& Available()`
/// and `static Event<Tid>& Claimed()`. A reward already claimed when the node is made follows nothing; with kOnce each
/// event is followed until it has acted once for the node's id.
template <class T, IRedDot::State kState, bool kOnce = false>
class RedDotBonusLeaf : public RedDotNodeBaseById<T> {
 public:
  int64_t LayerTid() const override { return 0; }
  void UpdateState() override { this->SetState(m_Available ? kState : IRedDot::State::None); }

 protected:
  bool Initialize() override {
    const Tid id = this->param();
    if (!T::Exists(id)) return false;
    m_Available = false;
    if (T::IsClaimed(id)) return true;
    m_Available = T::IsAvailable(id);
    m_OnAvailable = T::Available().Subscribe(this, [this](Tid tid) { OnEvent(tid, true, m_OnAvailable); });
    m_OnClaimed = T::Claimed().Subscribe(this, [this](Tid tid) { OnEvent(tid, false, m_OnClaimed); });
    return true;
  }
  void OnRelease() override {
    m_OnAvailable.End();
    m_OnClaimed.End();
  }

 private:
  void OnEvent(Tid tid, bool available, Subscription& subscription) {
    if (tid != this->param()) return;
    if constexpr (kOnce) subscription.End();
    m_Available = available;
    UpdateState();
  }

  bool m_Available = false;
  Subscription m_OnAvailable, m_OnClaimed;
};

#define RED_DOT_BONUS_LEAF(Leaf, shown, once)                              \
  class Leaf : public RedDotBonusLeaf<Leaf, IRedDot::State::shown, once> { \
   public:                                                                 \
    static bool Exists(Tid tid);                                           \
    static bool IsAvailable(Tid tid);                                      \
    static bool IsClaimed(Tid tid);                                        \
    static Event<Tid>& Available();                                        \
    static Event<Tid>& Claimed();                                          \
  }

RED_DOT_BONUS_LEAF(RedDotFishBookLevelTaskCompleted, Strong, false);
RED_DOT_BONUS_LEAF(RedDotFishChallengeCompleted, Strong, false);
RED_DOT_BONUS_LEAF(RedDotHeaviestFishBonusComplete, Weak, false);
RED_DOT_BONUS_LEAF(RedDotFishFirstCatchBonusComplete, Weak, false);
RED_DOT_BONUS_LEAF(RedDotSodaBookLevelBonusAvailable, Strong, false);
RED_DOT_BONUS_LEAF(RedDotSodaChallengeCompleted, Strong, false);
RED_DOT_BONUS_LEAF(RedDotSodaFormulaProductBonusAvailable, Weak, false);
RED_DOT_BONUS_LEAF(RedDotAnswerBookPageGuideBonusAvailable, Strong, true);

#undef RED_DOT_BONUS_LEAF

/// A container whose children are fixed when it is made.
#define RED_DOT_FIXED_CONTAINER(Container, Base)    \
  class Container : public Base<Container> {        \
   public:                                          \
    int64_t LayerTid() const override { return 0; } \
                                                    \
   protected:                                       \
    bool Initialize() override;                     \
  }

RED_DOT_FIXED_CONTAINER(RedDotEntryForSodaBook, RedDotContainerBase);
RED_DOT_FIXED_CONTAINER(RedDotEntryForFishBook, RedDotContainerBase);
RED_DOT_FIXED_CONTAINER(RedDotEntryForColleBook, RedDotContainerBase);
RED_DOT_FIXED_CONTAINER(RedDotAnyFishCollectionCompleted, RedDotContainerBase);
RED_DOT_FIXED_CONTAINER(RedDotFishCollectionComplete, RedDotContainerBaseById);
RED_DOT_FIXED_CONTAINER(RedDotAnyFishBookLevelTaskCompleted, RedDotContainerBase);
RED_DOT_FIXED_CONTAINER(RedDotAnyFishChallengeCompleted, RedDotContainerBase);
RED_DOT_FIXED_CONTAINER(RedDotAnySodaChallengeCompleted, RedDotContainerBase);
RED_DOT_FIXED_CONTAINER(RedDotAnswerBookPageTypeAnyPageGuideBonusAvailable, RedDotContainerBaseById);

#undef RED_DOT_FIXED_CONTAINER

/// Nothing yet shows a dot in the answer book.
class RedDotEntryForAnswerBook : public RedDotContainerOfNodes<RedDotEntryForAnswerBook> {};
class RedDotFishBookPage : public RedDotContainerOfNodes<RedDotFishBookPage, RedDotAnyFishCollectionCompleted> {};

/// The entries of the unlocked world books that have one, in the order they were unlocked.
class RedDotEntryForWorldBook : public RedDotContainerBase<RedDotEntryForWorldBook> {
 public:
  using EntryFactory = Ptr<RedDotBase> (*)();

  int64_t LayerTid() const override { return 0; }
  /// The factory of a book's entry node, or null when the book has none.
  static EntryFactory GetRedDotFuncByTid(Tid bookTid);

 protected:
  bool Initialize() override;
  void OnRelease() override;

 private:
  void OnManagerInitialized();

  Subscription m_OnInitialized, m_OnShutdown, m_OnBookUnlocked;
};

/// The menu's entry: the world book, friends and the two billboards.
class RedDotEntryForMenu : public RedDotContainerBase<RedDotEntryForMenu> {
 public:
  int64_t LayerTid() const override { return 0; }

 protected:
  bool Initialize() override;
};

}  // namespace project
