// The game's movement effects: direction bits for the player control, mirroring by direction, standing still, and
// pushing overlapping entities apart.
#include "project/fight/sprite_effects/movement_effects.h"
#include "display/physics/colliders.h"
#include "display/physics/physics_body.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "fight_scene/ability/move_effects.h"
#include "fight_scene/drawer_attributes.h"
#include "fight_scene/fight.h"
#include "project/common.h"
#include "project/player_control/player_control_manager.h"

namespace project {

using fight_scene::effect::FightEffect;

namespace {

// The player control's direction bits.
constexpr uint32_t kUp = 1, kDown = 2, kLeft = 4, kRight = 8;

Ptr<SceneObject> OwnerOf(const FightEffect& effect) {
  Ptr<fight_scene::Fight> fight = effect.Fight();
  return fight ? fight->SceneObject() : nullptr;
}

}  // namespace

/// The eight-way direction bits of a move direction.
uint32_t DirectionBits(Vec2 v) {
  const float lengths = v.Length();
  float theta = lengths < 1e-15f ? 0 : std::acos(std::clamp(v.x / lengths, -1.0f, 1.0f)) * kDegreesPerRadian;
  if (v.y < 0) theta = -theta;
  if (theta > -22.5f && theta < 22.5f) return kRight;
  if (theta >= 22.5f && theta <= 67.5f) return kUp | kRight;
  if (theta > 67.5f && theta < 112.5f) return kUp;
  if (theta >= 112.5f && theta <= 157.5f) return kUp | kLeft;
  if (theta > 157.5f) return kLeft;
  if (theta >= -67.5f && theta <= -22.5f) return kDown | kRight;
  if (theta > -112.5f && theta < -67.5f) return kDown;
  if (theta >= -157.5f && theta <= -112.5f) return kDown | kLeft;
  return kLeft;
}

namespace {

/// Steers by its fight's move direction: by the present one when it fires, and by each change from Initialize to
/// Dispose.
class SteeredByMoveDirection : public FightEffect {
 public:
  bool Fire(int64_t nowTime) override {
    if (!FightEffect::Fire(nowTime)) return false;
    if (Ptr<fight_scene::Fight> fight = Fight()) OnMoveDirectionChange(fight->MoveDirection());
    return true;
  }

 protected:
  void Initialize() override {
    if (Ptr<fight_scene::Fight> fight = Fight())
      fight->OnMoveDirectionChange.Add(this, &SteeredByMoveDirection::OnMoveDirectionChange);
  }
  void Dispose() override {
    if (Ptr<fight_scene::Fight> fight = Fight())
      fight->OnMoveDirectionChange.Remove(this, &SteeredByMoveDirection::OnMoveDirectionChange);
  }
  virtual void OnMoveDirectionChange(Vec3 direction) = 0;
};

}  // namespace

/// While it fires, the move direction steers the player control's direction bits.
class FightEffectPlayerControlByMoveDirection : public SteeredByMoveDirection {
  REFLECTED(FightEffectPlayerControlByMoveDirection);

 public:
  bool Over() override {
    if (!FightEffect::Over()) return false;
    // The input commands steer again.
    if (Ptr<PlayerControlManager> manager = PlayerControlManager::Instance()) manager->PlayerControl();
    return true;
  }
  /// The bits of the last direction it steered by; 0 before any.
  uint32_t Bits() const { return m_Bits; }

 private:
  void OnMoveDirectionChange(Vec3 v) override {
    if (!FireState() || v.LengthSquared() < 1e-10f) return;
    m_Bits = DirectionBits(v.XY());
    if (Ptr<PlayerControlManager> manager = PlayerControlManager::Instance())
      manager->PlayerControl((manager->ControlType() & ~PlayerControlManager::DIRECTION_CONTROL) | m_Bits, 0);
  }

  uint32_t m_Bits = 0;
};

/// Mirrors the sprite by the direction it moves in. The last flip stays after the effect ends.
class FightEffectFlip : public SteeredByMoveDirection {
  REFLECTED(FightEffectFlip);

 public:
  enum Flip : uint32_t { X = 1, Y = 2 };
  struct FlipInfo {
    RECORD(FlipInfo);
    /// Direction bits of the player control.
    uint32_t control = 0;
    /// Flip flags.
    uint32_t flip = 0;
  };

  std::vector<FlipInfo> flips;

 private:
  void OnMoveDirectionChange(Vec3 v) override {
    Ptr<SceneObject> owner = OwnerOf(*this);
    if (!FireState() || !owner || v.LengthSquared() < 1e-10f) return;
    uint32_t control = 0;
    if (std::abs(v.x) >= 0.5f) control |= v.x > 0 ? kRight : kLeft;
    if (std::abs(v.y) >= 0.5f) control |= v.y > 0 ? kUp : kDown;
    const Vec3 scale = owner->GetTransform()->LocalScale();
    float x = std::abs(scale.x), y = std::abs(scale.y);
    for (const FlipInfo& info : flips) {
      if (info.control != control) continue;
      if (info.flip & X) x = -x;
      if (info.flip & Y) y = -y;
    }
    owner->GetTransform()->SetLocalScale({x, y, std::abs(scale.z)});
  }
};

/// Holds the body still while it fires.
class FightEffectStand : public FightEffect, public fight_scene::IUpdate {
  REFLECTED(FightEffectStand);

 public:
  void Update() override {
    Ptr<PhysicsBody> body = m_Rigidbody2D.Get();
    if (FireState() && body && body->Velocity().LengthSquared() >= 1e-10f) body->SetVelocity({});
  }

 protected:
  void Initialize() override {
    if (Ptr<SceneObject> owner = OwnerOf(*this)) m_Rigidbody2D = owner->FindInChildren<PhysicsBody>(Inactive::Include);
  }
  void Dispose() override { m_Rigidbody2D.Reset(); }

 private:
  Weak<PhysicsBody> m_Rigidbody2D;
};

/// Pushes apart entities whose circle colliders overlap, half the overlap each, while it fires.
class FightEffectNonOverlapping : public FightEffect, public fight_scene::IUpdate {
  REFLECTED(FightEffectNonOverlapping);

 public:
  bool Fire(int64_t nowTime) override {
    FightEffect::Fire(nowTime);
    if (Ptr<SceneObject> owner = OwnerOf(*this)) {
      auto& list = Registered()[owner.Get()];
      if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
    }
    return true;
  }
  void Update() override {
    Ptr<SceneObject> owner = OwnerOf(*this);
    if (!FireState() || !owner) return;
    Ptr<CircleCollider> own = owner->FindComponent<CircleCollider>();
    if (!own) return;
    const Vec2 p = owner->GetTransform()->Position().XY() + own->Offset();
    const float r1 = own->Radius();
    const auto registered = Registered();  // a copy: moving objects may change nothing here, but stay safe
    for (const auto& [object, effects] : registered) {
      if (object == owner.Get() || effects.empty()) continue;
      Ptr<SceneObject> other = OwnerOf(*effects.front());
      if (!other) continue;
      Ptr<CircleCollider> theirs = other->FindComponent<CircleCollider>();
      if (!theirs) return;
      const Vec2 q = other->GetTransform()->Position().XY() + theirs->Offset();
      const float r2 = theirs->Radius();
      const float distance = (p - q).Length();
      if (distance >= r1 + r2) continue;
      Vec2 n = distance > 1e-5f ? (p - q) / distance : Vec2{};
      if (n.LengthSquared() < 1e-10f) n = {1, 0};
      const float push = (r1 + r2 - distance) * 0.5f;
      const Vec3 mine = owner->GetTransform()->LocalPosition();
      owner->GetTransform()->SetLocalPosition({mine.x + push * n.x, mine.y + push * n.y, mine.z});
      const Vec3 them = other->GetTransform()->LocalPosition();
      other->GetTransform()->SetLocalPosition({them.x - push * n.x, them.y - push * n.y, them.z});
    }
  }

 protected:
  void Dispose() override { Leave(); }
  void UndoFire() override { Leave(); }

 private:
  /// The firing effects of each entity, in the order in which the entities first fired: a pass meets them so, and
  /// stops at the first without a circle. Main thread.
  static OrderedMap<const SceneObject*, std::vector<FightEffectNonOverlapping*>>& Registered() {
    static OrderedMap<const SceneObject*, std::vector<FightEffectNonOverlapping*>> map;
    return map;
  }
  void Leave() {
    auto& map = Registered();
    for (auto& [object, effects] : map) {
      if (std::erase(effects, this) == 0) continue;
      const SceneObject* const emptied = object;
      if (effects.empty()) map.Remove(emptied);
      return;
    }
  }
};

DESCRIBE(FightEffectPlayerControlByMoveDirection, "Project.Fight.Effect")
    .Menu("基础效果-玩家操控（通过移动方向）")
    .With(fight_scene::drawer::DisallowMultipleAttribute{});
DESCRIBE(FightEffectFlip::FlipInfo, "Project.Fight.Effect.FightEffectFlip")
    .Field(FIELD(control), "玩家操作")
    .Field(FIELD(flip), "翻转方向");
DESCRIBE(FightEffectFlip, "Project.Fight.Effect")
    .Menu("基础效果-翻转")
    .With(fight_scene::drawer::DisallowMultipleAttribute{})
    .Field(FIELD(flips), "翻转配置");
DESCRIBE(FightEffectStand, "Project.Fight.Effect")
    .Menu("基础效果-保持停止移动")
    .With(fight_scene::drawer::DisallowMultipleAttribute{});
DESCRIBE(FightEffectNonOverlapping, "Project.Fight.Effect")
    .Menu("基础效果-精灵不允许重叠")
    .With(fight_scene::drawer::DisallowMultipleAttribute{});

}  // namespace project
