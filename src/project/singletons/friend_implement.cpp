/*
 * Remembers under a lock which roles were sent a request, and announces each new one on the main
 * thread.
 */
#include "project/singletons/friend_implement.h"

#include "orvanta/thread/thread_manager.h"

namespace project {

void FriendImplement::SentRequest(Uid roleId) {
  // The lock ends with this statement, before the dispatch.
  if (const std::lock_guard lock(s_Mutex); !SentRequestList.Add(roleId)) return;
  ThreadManager::Instance()->DoInMainThread(nullptr, [] { OnFriendRequestSent(); }, "FriendImplement.SentRequest");
}

bool FriendImplement::ExistSentRequest(Uid roleId) {
  const std::lock_guard lock(s_Mutex);
  return SentRequestList.Contains(roleId);
}

}  // namespace project
