#pragma once

#include "rules/common.h"

namespace project {

/// What a visit copies in of another player: the entities and the resources that stand for theirs in the logic runtime
/// and the containers, and never reach the server. The display of the other player's ship records them on the worker
/// before they are added; the rules read them to leave the copies out. Any thread, so the two collections are locked.
class VisitedEntities {
 public:
  /// Uids of the entities copied in for the player on display.
  class UidSet {
   public:
    bool Add(Uid uid);
    bool Contains(Uid uid) const;
    bool Empty() const;
    void Clear();

   private:
    mutable std::mutex m_Mutex;
    OrderedSet<Uid> m_Uids;
  };

  /// Uid of each resource copied in, to the tid of the container it went into.
  class UidMap {
   public:
    void Set(Uid uid, Tid containerTid);
    bool Contains(Uid uid) const;
    /// 0 for a uid that is not there.
    Tid Get(Uid uid) const;
    bool Empty() const;
    void Clear();

   private:
    mutable std::mutex m_Mutex;
    OrderedMap<Uid, Tid> m_Uids;
  };

  static inline UidSet EntityUids;
  static inline UidMap ResourceUids;
};

}  // namespace project
