// Friends across roles. A role changes its own friend entity in its flows, and the other role's through a letter.
#pragma once

#include "rules/protobuf/net_social.pb.h"
#include "server/store/mailbox.h"

namespace server {

/// The friend lists and request lists are no longer than this.
constexpr int64_t kMostFriends = 100;
constexpr int64_t kMostFriendRequests = 100;
/// Roles suggested at a time.
constexpr int64_t kSuggestedRoles = 5;

/// Worker thread, inside a transaction: the letter's change to the role that the managers hold. False, and nothing
/// changed, if the role cannot take it: it has no friend entity, or its list is full.
bool TakeLetter(const Letter& letter);

/// The uids on the held role's friend list (FRIEND_LIST), and those it has a request from. Worker thread.
std::vector<Uid> FriendsOfHeldRole();
std::vector<Uid> RequestersOfHeldRole();

/// How many friends a role has in its saved rows.
int64_t SavedFriendCount(const Path& folder, Uid roleId);

/// The short details of those roles that exist, for push 2011.
pb::net_lookup_roles_info_back RoleDetails(const Path& folder, const std::vector<Uid>& roleIds);
/// A few roles that are neither `roleId` nor among `known`, for push 2012.
pb::net_lookup_roles_info_back SuggestedRoles(const Path& folder, Uid roleId, const std::vector<Uid>& known);

}  // namespace server
