/*
 * Plans a navigation path to a clicked point and walks it by firing the player's move ability once
 * for each leg. WalkTo fills m_Path and picks the ability; OnUpdate aims the ability's move effect
 * at the corner at m_PathIndex and fires it; the effect's end calls OnOver, which advances the
 * index for the next update. The walk is over when the index reaches m_PathCount. The abilities in
 * use are also listed in a static list shared by all instances, through which Stop reaches them.
 */
#include "project/player_control/player_scene_click_command.h"

#include "display/events/pointer_event.h"
#include "display/render/components/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "fight_scene/ability/ability.h"
#include "fight_scene/ability/move_effects.h"
#include "fight_scene/asset/nodes_asset.h"
#include "fight_scene/fight.h"
#include "forms/touch/touch_util.h"
#include "orvanta/time/time.h"
#include "project/player_control/player_control_manager.h"
#include "project/scene/scene_manager.h"
#include "project/scene/scene_player.h"

namespace project {

using fight_scene::container::Ability;
using fight_scene::effect::FightEffectMoveToTargetPosition;

DESCRIBE(PlayerSceneClickCommand, "Project.Player.Control")
    .Field(FIELD(asset), "目标技能对象")
    .Field(FIELD(moveAbilityId), "移动技能");

void PlayerSceneClickCommand::Stop() {
  // Without a listed ability nothing is ended, not even a fired one that moves the player.
  if (s_AbilityList.empty()) return;
  static const std::array<const TypeInfo*, 3> s_MoveTypes = {
      &TypeOf<fight_scene::effect::FightEffectMoveToTarget>(),
      &TypeOf<fight_scene::effect::FightEffectMoveToTargetPosition>(),
      TypeRegistry::Find("Fight.Effect.FightEffectMoveForPlayerControl2DOverlook")};
  // The copy takes the fired abilities as well and holds a reference to each one while it is being
  // ended.
  std::vector<Ref<Ability>> abilities = s_AbilityList;
  if (Ptr<fight_scene::Fight> fight = s_AbilityList.front()->Fight())
    for (const Ref<Ability>& fired : fight->GetFiredAbilities()) {
      const bool listed = std::any_of(abilities.begin(), abilities.end(),
                                      [&](const auto& ability) { return ability.Get() == fired.Get(); });
      if (!listed) abilities.push_back(fired);
    }
  for (const Ref<Ability>& ability : abilities) {
    bool moves = false;
    // The type looked up by name may be null, hence the test before IsA.
    for (const Ref<fight_scene::effect::FightEffect>& effect : ability->Effects())
      for (const TypeInfo* type : s_MoveTypes) moves = moves || (type && effect->GetTypeInfo().IsA(*type));
    if (moves) ability->Over();
  }
  s_AbilityList.clear();
}

Ptr<Component> PlayerSceneClickCommand::ScenePlayer() const {
  const Ptr<SceneManager> manager = SceneManager::Instance();
  const Ptr<Component> player = manager ? manager->GetPlayer() : nullptr;
  return ScenePlayers::Face(player) ? player : nullptr;
}

void PlayerSceneClickCommand::OnEnabled() { forms::TouchUtil::OnClick(this, {this, &Self::OnClick}); }

void PlayerSceneClickCommand::OnDisabled() { forms::TouchUtil::OffClick(this, {this, &Self::OnClick}); }

bool PlayerSceneClickCommand::OnClick(Ptr<SceneObject>, display::PointerEvent& event, const Any&) {
  const Ptr<display::Camera> camera = display::Camera::Main();
  if (!camera) return true;
  Vec3 target = camera->ScreenToWorld({event.position.x, event.position.y, 0});
  // Walking takes place in the plane z = 0, whatever depth the camera gives.
  target.z = 0;
  WalkTo(target);
  return true;
}

void PlayerSceneClickCommand::WalkTo(Vec3 target) {
  const Ptr<Component> player = ScenePlayer();
  m_Player = player;
  IScenePlayer* const face = ScenePlayers::Face(player);
  if (!face) return;
  const Ptr<display::NavigationAgent> agent = player->Owner()->FindInChildren<display::NavigationAgent>();
  if (!agent || !agent->IsOnMesh()) return;
  // The path is calculated from the agent, so the agent is first put where the player stands.
  agent->Warp(face->Position());
  if (!agent->CalculatePath(target, m_NavMeshPath)) return;
  // A click during a walk keeps the ability and only replaces the path. A new walk does not start
  // while a direction is held, and without an ability of the set id OnUpdate has nothing to do.
  if (!m_MoveAbility) {
    const Ptr<PlayerControlManager> manager = PlayerControlManager::Instance();
    if (manager && (manager->ControlType() & PlayerControlManager::DIRECTION_CONTROL) != 0) return;
    if (face->Fight()) {
      for (const Ref<Ability>& each : face->Fight()->AbilityList()) {
        if (each->id != moveAbilityId) continue;
        s_AbilityList.push_back(each);
        m_MoveAbility = each;
        break;
      }
    }
  }
  m_PathIndex = 0;
  while (m_NavMeshPath.CornerCount() >= std::ssize(m_Path)) m_Path.resize(m_Path.size() * 2);
  // The buffer is kept larger than the corner count: 7 corners fit the initial 8 entries, 8
  // corners double it to 16.
  m_PathCount = m_NavMeshPath.CopyCorners(m_Path);
  // The first corner is normally the starting point itself and is skipped. If it is the only one,
  // index and count are both 1 and the next update ends the walk.
  if (m_PathCount > 0 && (agent->NextPosition().XY() - m_Path[0].XY()).Length() < 0.01f) m_PathIndex = 1;
  // A move under way is redirected here, because OnUpdate leaves a fired effect alone until it
  // ends.
  if (m_MoveEffect && m_PathIndex < m_PathCount) {
    m_MoveEffect->SetAnchorOffset({});
    m_MoveEffect->SetTargetPosition(m_Path[m_PathIndex]);
  }
}

void PlayerSceneClickCommand::EndWalk() {
  // The list entry is found through m_MoveAbility, so this must come before that is cleared.
  std::erase_if(s_AbilityList, [&](const Ref<Ability>& each) { return Same(each, m_MoveAbility); });
  m_MoveEffect = nullptr;
  m_PathIndex = m_PathCount;
  m_MoveAbility = nullptr;
}

void PlayerSceneClickCommand::OnUpdate() {
  if (!m_MoveAbility) return;
  const Ptr<Component> player = m_Player;
  IScenePlayer* const face = ScenePlayers::Face(player);
  if (m_PathIndex >= m_PathCount || !face || !face->Active() || !Same(ScenePlayer(), player)) {
    // Unsubscribed before the ability ends, so that this end is not counted as a finished leg.
    if (player && m_MoveEffect) m_MoveEffect->OverEvent.Remove(this, &Self::OnOver);
    m_MoveAbility->Over();
    EndWalk();
    return;
  }
  const Vec3 corner = m_Path[m_PathIndex];
  const Vec3 toCorner = corner - face->Position();
  if (toCorner.XY().Length() <= 0.01f && m_MoveAbility->FireState()) {
    // Ending the ability ends its move effect, whose end moves on to the next corner.
    m_MoveAbility->Over();
    CalcDirection(toCorner);
    return;
  }
  if (m_MoveEffect) {
    if (m_MoveEffect->FireState()) return;
    if (m_MoveEffect->State()) {
      m_MoveAbility->Over();
      CalcDirection(toCorner);
    }
  } else {
    for (const Ref<fight_scene::effect::FightEffect>& each : m_MoveAbility->Effects()) {
      if (const Ptr<FightEffectMoveToTargetPosition> mover = As<FightEffectMoveToTargetPosition>(each.Get())) {
        m_MoveEffect = mover;
        break;
      }
    }
  }
  if (!m_MoveEffect) {
    Log::Error("技能[{0}]中没有移动到目标处效果！", m_MoveAbility->ToString());
    return;
  }
  CalcDirection(toCorner);
  m_MoveEffect->SetAnchorOffset({});
  m_MoveEffect->SetTargetPosition(corner);
  // The same effect can come here more than once; a second subscription would advance the path by
  // two corners at one end.
  m_MoveEffect->OverEvent.AddUnique(this, &Self::OnOver);
  if (m_MoveAbility->FireState()) return;
  // Only Fail gives up the walk; after another status a later update can try again.
  if (m_MoveAbility->Fire(orvanta::Time::NowMillisecond()) == Ability::Status::Fail) EndWalk();
}

void PlayerSceneClickCommand::OnOver(Ptr<fight_scene::effect::FightEffect> effect) {
  // Each end of the effect counts as a leg done, whether or not the corner was reached. From index
  // 1 of 3 corners, two ends lead to 3 and finish the walk.
  ++m_PathIndex;
  effect->OverEvent.Remove(this, &Self::OnOver);
  m_MoveEffect = nullptr;
}

void PlayerSceneClickCommand::CalcDirection(Vec3 direction) {
  const Ptr<Component> player = m_Player;
  if (!player) return;
  const Ptr<engine::Transform> transform = player->Owner()->GetTransform();
  Vec3 scale = transform->LocalScale();
  // The product has the sign of direction.x, so -0.5 gives -1, which mirrors the player, and 0
  // gives 1.
  scale.x = direction.x * std::abs(scale.x) < 0 ? -1.f : 1.f;
  transform->SetLocalScale(scale);
}

}  // namespace project
