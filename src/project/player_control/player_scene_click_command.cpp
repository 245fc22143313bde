#include "project/player_control/player_scene_click_command.h"
#include "fight/container/ability.h"
#include "fight/effect/move_effects.h"
#include "fight/fight.h"

namespace project {

void PlayerSceneClickCommand::Stop() {
  if (s_AbilityList.empty()) return;
  static const std::array<const TypeInfo*, 3> s_MoveTypes = {
      &TypeOf<fight::effect::FightEffectMoveToTarget>(), &TypeOf<fight::effect::FightEffectMoveToTargetPosition>(),
      TypeRegistry::Find("Fight.Effect.FightEffectMoveForPlayerControl2DOverlook")};
  std::vector<Ref<fight::container::Ability>> abilities = s_AbilityList;
  if (Ptr<fight::Fight> fight = s_AbilityList.front()->Fight())
    for (const Ref<fight::container::Ability>& fired : fight->GetFiredAbilities()) {
      const bool listed = std::any_of(abilities.begin(), abilities.end(),
                                      [&](const auto& ability) { return ability.Get() == fired.Get(); });
      if (!listed) abilities.push_back(fired);
    }
  for (const Ref<fight::container::Ability>& ability : abilities) {
    bool moves = false;
    for (const Ref<fight::effect::FightEffect>& effect : ability->Effects())
      for (const TypeInfo* type : s_MoveTypes) moves = moves || (type && effect->GetTypeInfo().IsA(*type));
    if (moves) ability->Over();
  }
  s_AbilityList.clear();
}

}  // namespace project
