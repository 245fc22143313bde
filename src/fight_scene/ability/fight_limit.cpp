/*
 * Ties a condition to its fight by looking up through the parent: an ability is asked directly,
 * and an effect asks its own ability or buff in turn.
 */
#include "fight_scene/ability/fight_limit.h"

#include "fight_scene/ability/ability.h"
#include "fight_scene/ability/fight_effect.h"
#include "fight_scene/fight.h"

namespace fight_scene::limit {

DESCRIBE(FightLimit, "Fight.Limit");
DESCRIBE(FightLimitWait, "Fight.Limit").Field(FIELD(ensureExecute));
DESCRIBE(FightLimitAbort, "Fight.Limit");

Ptr<fight_scene::Fight> FightLimit::Fight() const {
  Ptr<ParentNode> parent = m_Parent.Get();
  if (auto ability = As<container::Ability>(parent)) return ability->Fight();
  if (auto effect = As<effect::FightEffect>(parent)) return effect->Fight();
  return nullptr;
}

Ptr<effect::FightEffect> FightLimit::ParentEffect() const { return As<effect::FightEffect>(m_Parent.Get()); }

void FightLimit::DoInitialize() {
  Initialize();
  JoinFight(Fight());
}

void FightLimit::DoDispose() {
  Dispose();
  // Has to come before the parent is reset, because Fight finds the fight through m_Parent.
  LeaveFight(Fight());
  m_Parent.Reset();
}

}  // namespace fight_scene::limit
