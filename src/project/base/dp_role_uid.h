#pragma once

#include "binding/base/data_provider_of.h"
#include "project/common.h"
#include "rules/base/player_role.h"

namespace project {

/// The uid of the player's role (see PlayerRole).
class DPRoleUid : public ComputedProvider<Int64> {
  REFLECTED(DPRoleUid);

 public:
  /// 0 before the first login. Any thread.
  static int64_t RoleUid() { return PlayerRole::Uid(); }
  static void SetRoleUid(int64_t uid) { PlayerRole::SetUid(uid); }

 private:
  void Subscribe() override { Listen(PlayerRole::OnUidChanged, &Self::Refresh); }
  int64_t Compute() override { return RoleUid(); }
};

}  // namespace project
