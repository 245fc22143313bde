/*
 * Collects role details from pushes and lookups, and remembers to whom friend requests went. The
 * two stores have separate mutexes, and events are raised outside them, so that handlers may query
 * the class. Sent requests arrive through a hook set at load, and their event is passed to the
 * main thread.
 */
#include "project/singletons/community/friend_implement.h"

#include "orvanta/thread/thread_manager.h"
#include "rules/logic/social/friend_utility.h"
#include "rules/network/commands.h"
#include "rules/protobuf/net_social.pb.h"

namespace project {

DESCRIBE(FriendImplement, "Project.Singletons");

void FriendImplement::Derive() {
  Port::UpdateRoleDataForFriendList(&OnRoleInfosUpdate);
  Port::UpdateRoleDataForReferringList(&OnRoleInfosUpdate);
}

void FriendImplement::SentRequest(Uid roleId) {
  // Add fails for a role already listed, so a repeated request raises no second event. The lock
  // ends with this statement, before the hand-off.
  if (const std::lock_guard lock(s_Mutex); !SentRequestList.Add(roleId)) return;
  ThreadManager::Instance()->DoInMainThread(nullptr, [] { OnFriendRequestSent(); }, "FriendImplement.SentRequest");
}

bool FriendImplement::ExistSentRequest(Uid roleId) {
  const std::lock_guard lock(s_Mutex);
  return SentRequestList.Contains(roleId);
}

// The caller must hold s_RoleInfosMutex; locking it here again would deadlock.
void FriendImplement::Store(const pb::net_lookup_role_info_back& role) {
  RoleInfo& info = RoleInfosMap[role.role_id()];
  info = {role.role_id(), role.nick_name(), role.level(), role.active_time()};
}

void FriendImplement::OnRoleInfosUpdate(const pb::net_lookup_roles_info_back& message) {
  {
    const std::lock_guard lock(s_RoleInfosMutex);
    for (const pb::net_lookup_role_info_back& role : message.roles()) Store(role);
  }
  OnInfosUpdate();
}

void FriendImplement::OnRoleInfoUpdate(const pb::net_lookup_role_info_back& message) {
  {
    const std::lock_guard lock(s_RoleInfosMutex);
    Store(message);
  }
  OnInfosUpdate();
}

std::optional<FriendImplement::RoleInfo> FriendImplement::GetRoleInfo(Uid roleId) {
  const std::lock_guard lock(s_RoleInfosMutex);
  const RoleInfo* info = RoleInfosMap.Find(roleId);
  return info ? std::optional(*info) : std::nullopt;
}

ON_LOAD(FriendRequestsSent) { logic::FriendUtility::RequestSent = &FriendImplement::SentRequest; }

}  // namespace project
