#pragma once

#include "rules/common.h"

namespace rules {

/// Who the player is, for the whole game: the uid and the name of the player's role. The providers DPRoleUid and
/// DPRoleName show them.
class PlayerRole {
 public:
  /// 0 before the first login. Any thread.
  static int64_t Uid() { return s_Uid; }
  static void SetUid(int64_t uid);
  /// Empty before login. Any thread.
  static std::string Name();
  static void SetName(std::string name);
  /// In the current language, for a role without a name of its own.
  static std::string DefaultName();

  /// After every SetUid, on its thread.
  static inline Event<> OnUidChanged;
  /// After every SetName, on its thread.
  static inline Event<> OnNameChanged;

 private:
  static inline std::atomic<int64_t> s_Uid = 0;
  static inline std::mutex s_Mutex;
  static inline std::string s_Name;
};

}  // namespace rules
