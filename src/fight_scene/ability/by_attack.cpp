/*
 * Gives the reflection descriptions of the two attack-driven base effects.
 */
#include "fight_scene/ability/by_attack.h"

namespace fight_scene::effect {

DESCRIBE(FightEffectByAttack, "Fight.Effect");
DESCRIBE(FightEffectByAttacked, "Fight.Effect");

}  // namespace fight_scene::effect
