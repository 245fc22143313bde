// The colour flash that a hit starts afresh.
#include "fight_scene/ability/by_attack.h"
#include "fight_scene/ability/color_effects.h"
#include "project/common.h"

namespace project {

/// Each hit on its fight stops a running flash, gives the colours back and flashes again from the start.
class FightEffectDoColorFlashByAttacked
    : public fight_scene::effect::ByAttackedGate<fight_scene::effect::FightEffectDoColorFlash, true> {
  REFLECTED(FightEffectDoColorFlashByAttacked);
};

DESCRIBE(FightEffectDoColorFlashByAttacked, "Fight.Effect").Menu("基础效果-闪烁[通过被攻击]");

}  // namespace project
