#pragma once

#include "project/singletons/state_singleton.h"

namespace project {

/// The two rankings, by level and by soda sales. Each request brings the whole board; details of roles that drop out
/// stay in the maps. It starts at once, without waiting for a login.
class Billboard : public StateSingletonOf<Billboard> {
  REFLECTED(Billboard);

 public:
  struct LevelBillboardRoleInfo {
    int64_t RoleId = 0;
    std::string NickName;
    int64_t Level = 0;
    int64_t ShipLevel = 0;
    int64_t ShipExp = 0;
  };
  struct SodaSellBillboardRoleInfo {
    int64_t RoleId = 0;
    std::string NickName;
    int64_t SellCoin = 0;
    int64_t Level = 0;
  };

  // Main thread.
  static inline Event<> OnLevelBillboardUpdate;
  static inline Event<> OnSodaSellBillboardUpdate;

  /// Milliseconds; of the last soda-sales reply, 0 before the first.
  static int64_t StartTimeForSodaSellBillboard() { return s_StartTimeForSodaSellBillboard; }

  /// Ask the server; the reply refills the board. A failure leaves it as it was.
  static void UpdateLevelBillboard();
  static void UpdateSodaSellBillboard();

  /// Role ids in rank order. Main thread.
  static const std::vector<Uid>& GetRoleListForLevel() { return RoleListForLevelBillboard; }
  static const std::vector<Uid>& GetRoleListForSodaSell() { return RoleListForSodaSellBillboard; }
  /// None for a role not seen in that board. Any thread.
  static std::optional<LevelBillboardRoleInfo> GetLevelBillboardRoleInfo(Uid roleId);
  static std::optional<SodaSellBillboardRoleInfo> GetSodaSellBillboardRoleInfo(Uid roleId);

 protected:
  bool WaitsForLogin() const override { return false; }
  void Derive() override {}

 private:
  /// Sent with each request; nothing changes them.
  static inline int64_t m_VersionForLevelBillboard = 0;
  static inline int64_t m_VersionForSodaSellBillboard = 0;
  static inline int64_t s_StartTimeForSodaSellBillboard = 0;
  static inline std::mutex s_LevelMutex;
  static inline OrderedMap<Uid, LevelBillboardRoleInfo> LevelBillboardRoleInfosMap;
  static inline std::mutex s_SodaSellMutex;
  static inline OrderedMap<Uid, SodaSellBillboardRoleInfo> SodaSellBillboardRoleInfosMap;
  static inline std::vector<Uid> RoleListForLevelBillboard;
  static inline std::vector<Uid> RoleListForSodaSellBillboard;
};

}  // namespace project
