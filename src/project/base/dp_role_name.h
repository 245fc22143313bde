#pragma once

#include "binding/base/data_provider_of.h"
#include "project/common.h"

namespace project {

/// The name of the player's role. With the uid beside it, it is who the player is, for the whole game: so it stands
/// in the base, though it is a provider too.
class DPRoleName : public ComputedProvider<String> {
  REFLECTED(DPRoleName);

 public:
  /// Empty before login. Any thread.
  static std::string RoleName();
  static void SetRoleName(std::string name);
  /// In the current language, for a role without a name of its own.
  static std::string DefaultName();

  /// After every SetRoleName, on its thread.
  static inline Event<> OnNameChanged;

 private:
  void Subscribe() override { Listen(OnNameChanged, &Self::Refresh); }
  std::string Compute() override { return RoleName(); }

  static inline std::mutex s_Mutex;
  static inline std::string s_RoleName;
};

}  // namespace project
