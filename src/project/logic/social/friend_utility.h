#pragma once

#include "project/common.h"

namespace project::logic {

class FriendUtility {
 public:
  /// Only the server knows the roles, so the client lets every uid pass.
  static constexpr bool CheckRoleExist(Uid) { return true; }
};

}  // namespace project::logic
