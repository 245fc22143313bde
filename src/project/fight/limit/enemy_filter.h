// The filters that narrow an enemy-wide effect to some of the scene's sprites. They never block their owner.
#pragma once

#include "fight_scene/ability/fight_limit.h"
#include "project/common.h"

namespace project {

class SpriteBase;

class FightLimitEnemyFilter : public fight_scene::limit::FightLimit {
  REFLECTED(FightLimitEnemyFilter);

 public:
  bool Check() override { return true; }
  /// Whether the effect that holds the filter reaches this sprite.
  virtual bool Filter(Ptr<SpriteBase> sprite) = 0;
};

}  // namespace project
