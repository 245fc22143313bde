#pragma once

#include "rules/common.h"

namespace rules {

/// What a visit copies in of another player: the entities and the resources that stand for theirs in the logic runtime
/// and the containers, and never reach the server. The display of the other player's ship records them on the worker
/// before they are added; the rules read them to leave the copies out. Any thread, so the two collections are locked.
class VisitedEntities {
  /// A collection of uids under its own lock.
  template <class Uids>
  class LockedUids {
   public:
    bool Contains(Uid uid) const {
      return WithUids([uid](const Uids& uids) { return uids.Contains(uid); });
    }
    bool Empty() const {
      return WithUids([](const Uids& uids) { return uids.Empty(); });
    }
    void Clear() {
      WithUids([](Uids& uids) { uids.Clear(); });
    }

   protected:
    /// Runs the step with the lock held.
    template <class Step>
    auto WithUids(Step step) const {
      const std::lock_guard lock(m_Mutex);
      return step(m_Uids);
    }
    template <class Step>
    auto WithUids(Step step) {
      const std::lock_guard lock(m_Mutex);
      return step(m_Uids);
    }

   private:
    mutable std::mutex m_Mutex;
    Uids m_Uids;
  };

 public:
  /// Uids of the entities copied in for the player on display.
  class UidSet : public LockedUids<OrderedSet<Uid>> {
   public:
    bool Add(Uid uid);
  };

  /// Uid of each resource copied in, to the tid of the container it went into.
  class UidMap : public LockedUids<OrderedMap<Uid, Tid>> {
   public:
    void Set(Uid uid, Tid containerTid);
    /// 0 for a uid that is not there.
    Tid Get(Uid uid) const;
  };

  static inline UidSet EntityUids;
  static inline UidMap ResourceUids;
};

}  // namespace rules
