// The dots of the letter box: letters not read and letters whose resources wait to be taken.
#pragma once

#include <map>

#include "orvanta/data_structure/dictionary.h"
#include "orvanta/data_structure/list.h"
#include "orvanta/data_structure/reference.h"
#include "project/bound/red_dot/red_dot.h"
#include "project/singletons/state_singleton.h"
#include "rules/structure/records/player.h"

namespace project {

/// Watches the letter entity's list and one of its status maps (T gives `kStatusMap`), and keeps one `Leaf` per
/// letter. The stored statuses outlive the leaves of deleted entries, until the container is released.
template <class T, class Leaf>
class RedDotAnyLetterOf : public RedDotContainerBase<T> {
 public:
  int64_t LayerTid() const override { return 0; }

  /// Raised whenever a status is stored, with the letter's id.
  static inline Event<int64_t> OnLetterStateChanged;
  static const std::map<int64_t, bool>& LetterStatMap() { return s_LetterStatMap; }

 protected:
  bool Initialize() override;
  void OnRelease() override;

 private:
  void AttachList(Ptr<List<DSLetter>> letters);
  void AttachMap(Ptr<Dictionary<int64_t, Boolean>> statuses);
  void OnLetterAdded(Ptr<DSLetter> letter);
  void OnStatusAdded(int64_t id, Ptr<Boolean> status);
  void OnStatusDeleted(int64_t id);
  static void Store(int64_t id, bool status);

  static inline std::map<int64_t, bool> s_LetterStatMap;
  static inline std::map<int64_t, Subscription> s_Callbacks;

  /// Until both have come, each one that the entity is given anew is attached too.
  void StopWaitingOnceBothCame();

  Ref<Entity> m_Entity;
  bool m_ListMissing = true, m_MapMissing = true;
  PropertyFollow<List<DSLetter>> m_ListWait;
  PropertyFollow<Dictionary<int64_t, Boolean>> m_MapWait;
  Subscription m_OnLetterAdd, m_OnStatusAdd, m_OnStatusDelete;
};

/// Strong while its container has stored false for its letter. Every letter's change makes it read its own again.
template <class T, class Container>
class RedDotLetterLeafOf : public RedDotNodeBaseById<T> {
 public:
  int64_t LayerTid() const override { return 0; }
  void UpdateState() override;

 protected:
  bool Initialize() override { return Container::LetterStatMap().contains(this->param()); }
  void OnRelease() override { m_OnLetterStateChanged.End(); }

 private:
  Subscription m_OnLetterStateChanged;
};

class RedDotAnyLetterNotViewed;
class RedDotAnyLetterResourceNotReceived;

class RedDotLetterNotViewed : public RedDotLetterLeafOf<RedDotLetterNotViewed, RedDotAnyLetterNotViewed> {};
class RedDotLetterResourceNotReceived
    : public RedDotLetterLeafOf<RedDotLetterResourceNotReceived, RedDotAnyLetterResourceNotReceived> {};

class RedDotAnyLetterNotViewed : public RedDotAnyLetterOf<RedDotAnyLetterNotViewed, RedDotLetterNotViewed> {
 public:
  static const Tid kStatusMap;
};

class RedDotAnyLetterResourceNotReceived
    : public RedDotAnyLetterOf<RedDotAnyLetterResourceNotReceived, RedDotLetterResourceNotReceived> {
 public:
  static const Tid kStatusMap;
};

/// The letter box; it holds nothing when it is made before the letter entity exists.
class RedDotLetterBox
    : public RedDotContainerOfNodes<RedDotLetterBox, RedDotAnyLetterNotViewed, RedDotAnyLetterResourceNotReceived> {};

}  // namespace project
