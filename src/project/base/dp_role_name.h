#pragma once

#include "binding/base/data_provider_of.h"
#include "project/common.h"
#include "rules/base/player_role.h"

namespace project {

/// The name of the player's role (see PlayerRole).
class DPRoleName : public ComputedProvider<String> {
  REFLECTED(DPRoleName);

 public:
  /// Empty before login. Any thread.
  static std::string RoleName() { return PlayerRole::Name(); }
  static void SetRoleName(std::string name) { PlayerRole::SetName(std::move(name)); }
  /// In the current language, for a role without a name of its own.
  static std::string DefaultName() { return PlayerRole::DefaultName(); }

 private:
  void Subscribe() override { Listen(PlayerRole::OnNameChanged, &Self::Refresh); }
  std::string Compute() override { return RoleName(); }
};

}  // namespace project
