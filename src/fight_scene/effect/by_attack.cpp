/*
 * Describes the two attack-driven effect bases under the group Fight.Effect.
 */
#include "fight_scene/effect/by_attack.h"

namespace fight::effect {

DESCRIBE(FightEffectByAttack, "Fight.Effect");
DESCRIBE(FightEffectByAttacked, "Fight.Effect");

}  // namespace fight::effect
