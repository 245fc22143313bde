#pragma once

#include "binding/base/data_provider_of.h"
#include "project/common.h"

namespace project {

/// The uid of the player's role, for the whole game (see dp_role_name.h).
class DPRoleUid : public ComputedProvider<Int64> {
  REFLECTED(DPRoleUid);

 public:
  /// 0 before the first login. Any thread.
  static int64_t RoleUid() { return s_RoleUid; }
  static void SetRoleUid(int64_t uid);

  /// After every SetRoleUid, on its thread.
  static inline Event<> OnUidChanged;

 private:
  void Subscribe() override { Listen(OnUidChanged, &Self::Refresh); }
  int64_t Compute() override { return RoleUid(); }

  static inline std::atomic<int64_t> s_RoleUid = 0;
};

}  // namespace project
