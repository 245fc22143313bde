#pragma once

#include "project/common.h"

namespace project {

/// Whose ship is on display, and which entities and resources are that player's copies. The copies are recorded on the
/// worker before they are added, and read on the main thread, so the two collections are locked.
// TODO(scene): make this the manager that shows another player's ship, and fills and empties these.
class OtherPlayerDisplayManager {
 public:
  /// Uids of the entities copied in for the player on display. Any thread.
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

  /// Uid of each resource copied in, to the tid of the container it went into. Any thread.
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

  static inline UidSet EntityUidSet;
  static inline UidMap ResourceUidMap;

  /// Main thread.
  static inline int64_t RoleUid = 0;
  static inline Event<> RoleChanged;
};

}  // namespace project
