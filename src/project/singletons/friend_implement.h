#pragma once

#include "project/common.h"

namespace project {

// TODO(singletons): this is a singleton, which also keeps the details of the roles that the server pushes.
class FriendImplement {
 public:
  // Any thread. Requests are remembered for as long as the game runs.
  static void SentRequest(Uid roleId);
  static bool ExistSentRequest(Uid roleId);

  /// Main thread: a request has gone to a role that had none yet.
  static inline Event<> OnFriendRequestSent;

 private:
  static inline std::mutex s_Mutex;
  static inline OrderedSet<Uid> SentRequestList;
};

}  // namespace project
