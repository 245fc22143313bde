#pragma once

#include "rules/common.h"

namespace rules::logic {

class FriendUtility {
 public:
  using RoleCheck = std::function<bool(Uid)>;

  /// Whether a role of that uid exists. Only the server knows the roles: a client lets every uid pass, and the server
  /// answers from its database.
  static bool CheckRoleExist(Uid roleId) { return !s_RoleCheck || s_RoleCheck(roleId); }
  /// For the process that knows the roles; an empty check lets every uid pass again.
  static void SetRoleCheck(RoleCheck check) { s_RoleCheck = std::move(check); }
  /// Told of each friend request once it has gone out; set by the friend state, which remembers them. Any thread.
  static inline void (*RequestSent)(Uid roleId) = nullptr;

 private:
  static inline RoleCheck s_RoleCheck;
};

}  // namespace rules::logic
