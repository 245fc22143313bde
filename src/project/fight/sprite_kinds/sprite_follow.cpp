/*
 * Each frame while `state` is on, OnUpdate chooses between idling near the player, leaving a
 * running walk alone, and planning a path and aiming the move ability at its current corner. The
 * corners, their count and the index are shared: CalculatePath refills them, OnOver steps the
 * index, and an index equal to the count means the path is used up. m_PlayerPosition holds where
 * the player was at the last plan, so that a walk in progress is not planned anew while the player
 * stands still.
 */
#include "project/fight/sprite_kinds/sprite_follow.h"

#include "fight_scene/ability/ability.h"
#include "fight_scene/ability/move_effects.h"
#include "fight_scene/fight.h"
#include "orvanta/time/time.h"
#include "project/scene/scene_manager.h"
#include "project/talk_window/talk_controller.h"
#include "rules/table/talks.schema.h"

namespace project {

using fight_scene::container::Ability;
using fight_scene::effect::FightEffect;
using fight_scene::effect::FightEffectMoveToTargetPosition;

namespace {

// Distance in x and y only: (0, 0, 9) and (3, 4, 0) are 5 apart.
float Planar(Vec3 a, Vec3 b) {
  const float x = a.x - b.x, y = a.y - b.y;
  return std::sqrt(x * x + y * y);
}

// Null while the sprite has no fight or the fight has no such ability. Callers cache only a found
// ability, so they look again later.
Ref<Ability> AbilityById(const Ptr<SpriteNpc>& sprite, uint32_t id) {
  if (!sprite || !sprite->Fight()) return nullptr;
  for (const Ref<Ability>& each : sprite->Fight()->AbilityList())
    if (each->id == id) return each;
  return nullptr;
}

int64_t Now() { return orvanta::Time::NowMillisecond(); }

/// Whether the talk window shows a line of this character; the player's options follow its line, which stays current.
bool InTalkWith(int64_t spriteId) {
  if (!TalkController::IsShowing()) return false;
  const RowPtr<NpcTalkTable> talk = NpcTalkTable::Get(TalkController::Instance()->GetCurrentTalk());
  return talk && talk->sprite == spriteId;
}

}  // namespace

void SpriteFollow::OnFirstFrame() {
  m_Sprite = FindComponent<SpriteNpc>();
  const Ptr<SpriteNpc> sprite = m_Sprite;
  const Ptr<SceneObject> root = sprite && sprite->Root() ? sprite->Root() : Owner();
  m_NavMeshAgent = root->FindInChildren<NavigationAgent>(Inactive::Include);
}

Ptr<SpriteBase> SpriteFollow::Player() const {
  const Ptr<SceneManager> manager = SceneManager::Instance();
  return manager ? As<SpriteBase>(manager->GetPlayer()) : nullptr;
}

// Only the sign of x matters: -3 gives an x scale of -1, while 0 or more gives 1.
void SpriteFollow::CalcDirection(Vec3 direction) {
  const Ptr<SpriteNpc> sprite = m_Sprite;
  const Ptr<SceneObject> root = sprite && sprite->Root() ? sprite->Root() : Owner();
  const Ptr<Transform> transform = root->GetTransform();
  Vec3 scale = transform->LocalScale();
  scale.x = direction.x * std::abs(scale.x) < 0 ? -1.f : 1.f;
  transform->SetLocalScale(scale);
}

void SpriteFollow::FaceCorner(Vec3 position) {
  if (m_PathIndex >= 0 && m_PathIndex < static_cast<int32_t>(m_Path.size()))
    CalcDirection(m_Path[m_PathIndex] - position);
}

// On every failure the previous corners, count and index stay as they were.
bool SpriteFollow::CalculatePath() {
  const Ptr<SceneManager> manager = SceneManager::Instance();
  if (manager && manager->IsShipScene()) return false;
  const Ptr<SpriteBase> player = Player();
  const Ptr<NavigationAgent> agent = m_NavMeshAgent;
  const Ptr<SpriteNpc> sprite = m_Sprite;
  if (!player || !sprite || !agent || !Same(player->GetScene(), GetScene())) return false;
  SpriteBase::EnterView(sprite);
  // The path starts at the agent, so the agent is first brought to where the character stands.
  agent->GetTransform()->SetPosition(sprite->GetTransform()->Position());
  agent->Warp(sprite->GetTransform()->Position());
  if (!agent->IsOnMesh() || !agent->CalculatePath(player->GetTransform()->Position(), m_NavMeshPath)) return false;
  m_PathIndex = 0;
  int count = m_NavMeshPath.CopyCorners(m_Path);
  // A full buffer may have cut the path short, so it is doubled until a slot stays free: 8 corners
  // in 8 slots grow it to 16. The count is therefore below the buffer size, and an index equal to
  // the count still lies inside the buffer.
  while (count >= static_cast<int>(m_Path.size())) {
    m_Path.assign(m_Path.size() * 2, Vec3{});
    count = m_NavMeshPath.CopyCorners(m_Path);
  }
  m_PathCount = count;
  // A first corner within 0.01 of the agent is already reached, so the walk aims at the next one.
  if (count > 0 && Planar(agent->NextPosition(), m_Path[0]) <= 0.01f) m_PathIndex = 1;
  if (m_MoveEffect && m_PathIndex < static_cast<int32_t>(m_Path.size()))
    m_MoveEffect->SetTargetPosition(m_Path[m_PathIndex]);
  return true;
}

// Dropping the subscription lets one end step the index only once; WatchOver subscribes again for
// the next target.
void SpriteFollow::OnOver(Ptr<FightEffect> effect) {
  ++m_PathIndex;
  m_FightEffectOverCallback = {};
}

void SpriteFollow::WatchOver(bool watch) {
  m_FightEffectOverCallback = {};
  if (watch && m_MoveEffect) m_FightEffectOverCallback = m_MoveEffect->OverEvent.Subscribe(this, &Self::OnOver);
}

void SpriteFollow::EndMove() {
  if (m_MoveAbility) m_MoveAbility->Over();
}

// m_DefaultAbilityState keeps the idle from firing every frame near the player. It is cleared when
// the character is out of range again or SetState switches.
void SpriteFollow::FireDefault() {
  if (!m_DefaultAbility) m_DefaultAbility = AbilityById(m_Sprite, defaultAbilityId);
  if (m_DefaultAbility && !m_DefaultAbility->FireState() && !m_DefaultAbilityState) {
    m_DefaultAbility->Fire(Now());
    m_DefaultAbilityState = true;
  }
}

void SpriteFollow::OnUpdate() {
  if (!state) return;
  const Ptr<SpriteNpc> sprite = m_Sprite;
  if (!sprite) return;
  m_Pause = InTalkWith(sprite->spriteId);
  // A walk already under way when the talk begins still gets the arrival check below, but no new
  // path.
  if (m_Pause && (!m_MoveAbility || !m_MoveAbility->FireState())) return;
  if (!m_MoveAbility) {
    const Ref<Ability> ability = AbilityById(sprite, moveAbilityId);
    if (!ability) return;
    for (const Ref<FightEffect>& each : ability->Effects())
      if (const Ptr<FightEffectMoveToTargetPosition> move = As<FightEffectMoveToTargetPosition>(each)) {
        m_MoveEffect = move;
        break;
      }
    // The ability is cached even without the effect, so this is logged once and not every frame;
    // later frames return at the check for m_MoveEffect.
    if (!m_MoveEffect) Log::Error("技能[{0}]中没有移动到目标处效果！", ability->ToString());
    m_MoveAbility = ability;
  }
  const Ptr<SpriteBase> player = Player();
  if (!m_MoveEffect || !player) return;
  const Vec3 v = player->Position();
  const Vec3 p = sprite->Position();
  if (Planar(v, p) <= minFollowDistance) {
    if (m_MoveAbility->FireState()) {
      m_MoveAbility->Over();
      FaceCorner(p);
    }
    FireDefault();
    // Forgotten on arrival, so that a path is planned at once when the player moves off.
    m_PlayerPosition.reset();
    return;
  }
  m_DefaultAbilityState = false;
  if (m_Pause) return;
  if (m_PlayerPosition) {
    const Vec3 moved = *m_PlayerPosition - v;
    const Ptr<PhysicsBody> body = sprite->Body();
    const float speed = body ? body->Velocity().Length() : 0.f;
    // The walk is left alone only if the player moved less than 0.00001 and the body is moving. A
    // body that stopped, or a missing one, leads to a new plan even for a player standing still.
    if (moved.x * moved.x + moved.y * moved.y + moved.z * moved.z < 1e-10f && speed >= 0.1f) return;
  }
  if (!CalculatePath()) {
    SpriteBase::EnterView(sprite);
    return;
  }
  m_PlayerPosition.reset();
  if (m_PathIndex >= m_PathCount) {
    // Dropped before the ability ends, so that its end cannot step the index through OnOver.
    m_FightEffectOverCallback = {};
    EndMove();
    m_PathIndex = m_PathCount;
    return;
  }
  // Already on the corner: the walk ends here, and as m_PlayerPosition was just cleared, the next
  // frame plans again.
  if (Planar(p, m_Path[m_PathIndex]) <= 0.01f && m_MoveAbility->FireState()) {
    EndMove();
    FaceCorner(p);
    return;
  }
  if (Planar(sprite->Position(), v) > maxFollowDistance)
    if (const std::optional<Vec3> landed = CatchUpPosition(Path(), v, maxFollowDistance)) {
      const Ptr<SceneObject> root = sprite->Root() ? sprite->Root() : sprite->Owner();
      root->GetTransform()->SetPosition(*landed);
      sprite->ResetPosition();
    }
  m_PlayerPosition = v;
  // CalculatePath has already given the running effect its new target, so nothing has to be fired.
  if (m_MoveEffect->FireState()) {
    SpriteBase::EnterView(sprite);
    return;
  }
  // The ability is still running without its move effect, so it is ended to let it be fired afresh
  // below.
  if (m_MoveEffect->State() || (!m_MoveEffect->FireState() && m_MoveAbility->FireState())) {
    EndMove();
    FaceCorner(sprite->Position());
  }
  FaceCorner(sprite->Position());
  m_MoveEffect->SetAnchorOffset({});
  m_MoveEffect->SetTargetPosition(m_Path[m_PathIndex]);
  WatchOver(true);
  if (!m_MoveAbility->FireState() && m_MoveAbility->Fire(Now()) == Ability::Status::Fail) m_PathIndex = m_PathCount;
}

std::optional<Vec3> SpriteFollow::CatchUpPosition(std::span<const Vec3> corners, Vec3 player, float maxDistance) {
  // Along the path from the player back, to where it is as far from the player as allowed.
  Vec3 prev{player.x, player.y, 0};
  float prevDist = 0;
  // With the player at 0, maxDistance 15 and corners at x 30, 20 and 10, the corner at 10 is
  // passed, the one at 20 is far enough, t is (15 - 10) / (20 - 10) = 0.5, and the landing is at x
  // 15.
  for (size_t k = corners.size(); k-- > 0;) {
    const Vec3 corner = corners[k];
    const float dk = Planar(corner, player);
    if (dk >= maxDistance) {
      const float t = std::clamp((maxDistance - prevDist) / (dk - prevDist), 0.f, 1.f);
      Vec3 landed = prev + (corner - prev) * t;
      landed.z = 0;
      return landed;
    }
    prev = corner;
    prevDist = dk;
  }
  return std::nullopt;
}

void SpriteFollow::SetState(bool followState) {
  if (followState == state) return;
  if (!followState) {
    const Ptr<SpriteNpc> sprite = m_Sprite;
    if (m_MoveAbility && m_MoveAbility->FireState()) {
      m_MoveAbility->Over();
      if (sprite) FaceCorner(sprite->Position());
    }
    FireDefault();
    m_PlayerPosition.reset();
  }
  state = followState;
  // Cleared after FireDefault has set it, so that the idle can fire again once following is
  // switched back on.
  m_DefaultAbilityState = false;
}

DESCRIBE(SpriteFollow, "Project.Fight.Sprite.Extension")
    .Field(FIELD(defaultAbilityId))
    .Field(FIELD(moveAbilityId))
    .Field(FIELD(minFollowDistance))
    .Field(FIELD(maxFollowDistance))
    .Field(FIELD(state));

}  // namespace project
