/*
 * Makes one sprite trail another by recording points of the leader's path and walking to the
 * oldest one left. Each fixed update drops the points already reached, records the leader's
 * position once it has moved far enough, and then stands, walks or jumps to the leader. Ready must
 * succeed once after each enabling before any of this runs; OnDisabled clears the trail and that
 * flag. Running or standing is reported either to an animator or to a behaviour tree variable.
 */
#include "display/animation/animator.h"
#include "display/behaviour/behaviour_tree.h"
#include "display/behaviour/tree_variable.h"
#include "engine/frame/frame.h"
#include "engine/scene/transform.h"
#include "fight_scene/fight.h"
#include "orvanta/utility/base_utility.h"
#include "project/common.h"
#include "project/fight/sprite/sprite_alive.h"

namespace project {

/// Walks a follower along the trail its leader leaves: a point each `distanceRecord` the leader moves, eaten up as the
/// follower reaches it, standing still while the trail is `stopCount` points or shorter. Distances are in x and y.
class SpriteFollowQueue : public Component {
  REFLECTED(SpriteFollowQueue);

 public:
  Weak<SpriteAlive> sprite;
  Weak<SpriteBase> targetSprite;
  float distanceRecord = 0.35f;
  int32_t stopCount = 2;
  float distanceLimit = 10;
  bool telesportByOverLimit = true;
  bool isBehaviorTree = false;
  Weak<Animator> animator;
  std::string isRunning;
  std::string variableName;

  void SetAnimation(bool running) {
    if (isBehaviorTree) {
      if (m_SharedVariable) m_SharedVariable->SetValue(Any(running));
    } else if (const Ptr<Animator> target = animator) {
      target->SetBool(isRunning, running);
    }
  }

 protected:
  void OnEnabled() override {
    if (!targetSprite) {
      Log::Error("目标精灵为空,{0}", BaseUtility::GetPath(this));
      return;
    }
    Ready();
  }

  void OnDisabled() override {
    m_TargetPosition.reset();
    m_Ready = false;
    m_PosList.clear();
    // Must come before the variable is dropped, or a behaviour tree would keep the last running
    // value.
    SetAnimation(false);
    m_SharedVariable = nullptr;
  }

  void OnFixedUpdate() override {
    const Ptr<SpriteAlive> follower = sprite;
    const Ptr<SpriteBase> leader = targetSprite;
    if (!follower || !leader) return;
    if (!m_Ready && !Ready()) return;
    const Vec3 at = follower->Position();
    const Vec3 lead = leader->Position();
    while (!m_PosList.empty() && Flat(m_PosList.front() - at) < distanceRecord) m_PosList.erase(m_PosList.begin());
    if (m_PosList.empty()) {
      m_TargetPosition.reset();
      // Seeds the trail, so that back() has a point to measure from on the next update.
      m_PosList.push_back(lead);
    } else {
      if (Flat(lead - m_PosList.back()) > distanceRecord) m_PosList.push_back(lead);
      // With the defaults, one or two points keep the follower standing; a third sends it to the
      // first.
      m_TargetPosition = std::ssize(m_PosList) > stopCount ? std::optional(m_PosList.front()) : std::nullopt;
    }
    if (!m_TargetPosition) {
      SetAnimation(false);
      return;
    }
    // Measured to the next trail point, but the jump lands on the leader, so the points in between
    // are dropped.
    if (Flat(*m_TargetPosition - at) > distanceLimit && telesportByOverLimit) {
      follower->SetPosition(lead);
      m_TargetPosition.reset();
      m_PosList.clear();
      return;
    }
    Vec2 d = (*m_TargetPosition - at).XY();
    // A length near zero is not divided by; the zero direction then moves nothing and faces the
    // positive side.
    d = d.Length() > 1e-5f ? d / d.Length() : Vec2{};
    const Ptr<Transform> transform = follower->GetTransform();
    Vec3 scale = transform->LocalScale();
    scale.x = d.x >= 0 ? std::abs(scale.x) : -std::abs(scale.x);
    transform->SetLocalScale(scale);
    const float step = follower->Fight()->Velocity() * Frame::Delta();
    follower->SetPosition(at + Vec3{d.x * step, d.y * step, 0});
    SetAnimation(true);
  }

 private:
  static float Flat(Vec3 v) { return v.XY().Length(); }

  /// Whether it can start: the follower's fight is there, the tree's variable fetched when it has one, and the leader.
  bool Ready() {
    const Ptr<SpriteAlive> follower = sprite;
    if (!follower || !follower->Fight()) return false;
    // Fetching takes a call of its own: even when the variable is found this returns false, and
    // the next fixed update carries on. While the tree has no such variable the follower never
    // starts.
    if (isBehaviorTree && !variableName.empty() && !m_SharedVariable) {
      if (const Ptr<BehaviourTree> tree = follower->BehaviorTree()) m_SharedVariable = tree->GetVariable(variableName);
      return false;
    }
    const Ptr<SpriteBase> leader = targetSprite;
    if (!leader) return false;
    m_TargetPosition = leader->Position();
    m_Ready = true;
    return true;
  }

  std::vector<Vec3> m_PosList;
  std::optional<Vec3> m_TargetPosition;
  bool m_Ready = false;
  Ref<TreeVariable> m_SharedVariable;
};

DESCRIBE(SpriteFollowQueue, "Project.Runtime.Function")
    .Field(FIELD(sprite))
    .Field(FIELD(targetSprite))
    .Field(FIELD(distanceRecord))
    .Field(FIELD(stopCount))
    .Field(FIELD(distanceLimit))
    .Field(FIELD(telesportByOverLimit))
    .Field(FIELD(isBehaviorTree))
    .Field(FIELD(animator))
    .Field(FIELD(isRunning))
    .Field(FIELD(variableName));

}  // namespace project
