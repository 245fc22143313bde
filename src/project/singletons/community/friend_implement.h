#pragma once

#include "project/singletons/state_singleton.h"

namespace rules::pb {
class net_lookup_role_info_back;
class net_lookup_roles_info_back;
}  // namespace rules::pb

namespace project {

/// What the server tells of other players' roles (pushes for the friend and referral lists, and role lookups), and the
/// roles that the player has sent a friend request to in this run. It starts at once, without waiting for a login.
class FriendImplement : public StateSingletonOf<FriendImplement> {
  REFLECTED(FriendImplement);

 public:
  struct RoleInfo {
    int64_t RoleId = 0;
    std::string NickName;
    int64_t Level = 0;
    /// Milliseconds.
    int64_t ActiveTime = 0;
  };

  /// Main thread: role details were stored.
  static inline Event<> OnInfosUpdate;
  /// Main thread: a request has gone to a role that had none yet.
  static inline Event<> OnFriendRequestSent;

  // Any thread. Requests are remembered for as long as the game runs.
  static void SentRequest(Uid roleId);
  static bool ExistSentRequest(Uid roleId);

  /// Main thread: the pushes 2011 and 2012.
  static void OnRoleInfosUpdate(const pb::net_lookup_roles_info_back& message);
  /// Main thread: the reply of a role lookup.
  static void OnRoleInfoUpdate(const pb::net_lookup_role_info_back& message);
  /// None for a role not heard of. Any thread.
  static std::optional<RoleInfo> GetRoleInfo(Uid roleId);

 protected:
  bool WaitsForLogin() const override { return false; }
  void Derive() override;

 private:
  static void Store(const pb::net_lookup_role_info_back& role);

  static inline std::mutex s_Mutex;
  static inline OrderedSet<Uid> SentRequestList;
  static inline std::mutex s_RoleInfosMutex;
  static inline OrderedMap<Uid, RoleInfo> RoleInfosMap;
};

}  // namespace project
