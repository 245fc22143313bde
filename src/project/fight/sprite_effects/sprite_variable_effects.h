// A boolean sprite variable of the owner, held while an effect fires.
#pragma once

#include "fight_scene/ability/fight_effect.h"
#include "project/common.h"

namespace project {

/// Sets the variable to `targetValue` at the fire and to its opposite at the end.
class FightEffectSetSpriteVariableForBool : public fight_scene::effect::FightEffect {
  REFLECTED(FightEffectSetSpriteVariableForBool);

 public:
  bool targetValue = true;
  int64_t variableId = 0;

  bool Fire(int64_t nowTime) override;
  bool Over() override;

 protected:
  /// On the owner's sprite, when the owner is a living sprite.
  void SetSpriteVariable(bool value);
};

}  // namespace project
