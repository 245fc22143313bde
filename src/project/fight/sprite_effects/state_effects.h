// The fishing presentation's hooks among the fight effects.
#pragma once

#include "fight_scene/ability/fight_effect.h"
#include "project/common.h"

namespace project {

/// Tells whoever listens that the player reeled in too early.
class FightEffectForFishingEndPrematurely : public fight_scene::effect::FightEffect {
  REFLECTED(FightEffectForFishingEndPrematurely);

 public:
  /// Any thread may subscribe.
  static inline Event<> OnFishingEndPrematurely;

  bool Fire(int64_t nowTime) override;
};

/// Tells whoever listens that the fish got away.
class FightEffectForFishingFail : public fight_scene::effect::FightEffect {
  REFLECTED(FightEffectForFishingFail);

 public:
  static inline Event<> OnFishingFail;

  bool Fire(int64_t nowTime) override;
};

}  // namespace project
