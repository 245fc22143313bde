// The bag soda percentage: a value that the server's logic holds while the effect fires.
#pragma once

#include "fight_scene/ability/fight_effect.h"
#include "project/common.h"

namespace project {

/// Runs a logic flow with its percentage when it fires and with 0 when it ends. The pending reset is kept in two device
/// preferences until the server accepts it, and is sent again after each login.
class FightEffectBagSodaAddForPercent : public fight_scene::effect::FightEffect {
  REFLECTED(FightEffectBagSodaAddForPercent);

 public:
  static constexpr std::string_view kEntityUidKey = "FightEffectBagSodaAddForPercent.entityUid";
  static constexpr std::string_view kFlowTidKey = "FightEffectBagSodaAddForPercent.flowTid";
  /// Milliseconds before a refused reset is sent again; each refusal doubles it, up to kLongestRetry.
  static constexpr uint32_t kFirstRetry = 1000, kLongestRetry = 60'000;

  float percent = 1;
  int64_t entityTid = 0;
  int64_t flowTid = 0;

  bool Fire(int64_t nowTime) override;

  /// Sends the recorded reset after each successful login. Called once by the game's composition root.
  static Subscription InitializeOnLoad();
  /// The server accepted a reset of this effect's fire.
  void ResetDone();

 protected:
  /// Runs the flow with 0.
  void UndoFire() override;

 private:
  /// This effect, from a fire whose reset has not yet been accepted.
  Weak<FightEffectBagSodaAddForPercent> m_FiredEffect;
};

}  // namespace project
