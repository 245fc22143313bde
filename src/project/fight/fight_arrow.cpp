/*
 * Flies an arrow and turns its contact with a sprite into one durability report. Aim must set
 * weapon and velocity before OnEnabled, which launches the body, subscribes to the trigger and
 * opens the contact map. A contact ends by a trigger exit, by OnUpdate finding its collider gone,
 * or by Disappear, and the first to end becomes the report's entry. Disappear stops the arrow,
 * starts the animation, closes the contacts and sends the report; OnLateUpdate destroys the object
 * when the animation is over. An enabled animator therefore means that the arrow is already
 * disappearing.
 */
#include "project/fight/fight_arrow.h"

#include "display/animation/animator.h"
#include "display/physics/colliders.h"
#include "display/physics/physics_body.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "fight_scene/component/trigger_attach_2d.h"
#include "fight_scene/fight.h"
#include "project/fight/durability_report.h"
#include "project/fight/scene_report.h"
#include "project/fight/shots.h"
#include "project/fight/sprite/sprite_player.h"
#include "project/scene/scene_tid.h"
#include "rules/network/commands.h"
#include "rules/table/fight.schema.h"

namespace project {

using Code = FightAttributeTypeCode;

DESCRIBE(FightArrow, "Project.Fight").Field(FIELD(attach)).Field(FIELD(animator)).Field(FIELD(spriteTypes));

namespace {

// Copies the pairs, so that a caller can loop over them while AttackEnd or Remove changes the map
// or Disappear destroys it.
std::vector<std::pair<Weak<SpriteFight>, Weak<Collider>>> Snapshot(
    const OrderedMap<Weak<SpriteFight>, Weak<Collider>>& map) {
  std::vector<std::pair<Weak<SpriteFight>, Weak<Collider>>> items;
  for (const auto& [sprite, collider] : map) items.emplace_back(sprite, collider);
  return items;
}

}  // namespace

void FightArrow::OnCreated() {
  m_SpritePlayer = SpritePlayer::InCurrentScene();
  m_Rigidbody2D = Owner()->FindComponent<display::PhysicsBody>();
}

void FightArrow::OnEnabled() {
  // The animator's enabled state tells OnUpdate, OnLateUpdate and Disappear that the end has
  // begun, so it has to be off during the flight.
  if (const Ptr<display::Animator> shown = animator.Get()) shown->SetEnabled(false);
  const Ptr<display::PhysicsBody> body = m_Rigidbody2D.Get();
  if (body) body->SetVelocity(m_LaunchVelocity);
  m_StartPosition = GetTransform()->Position().XY();
  m_RequestParameter.Clear();
  m_Reported = false;
  for (const Weak<SceneTid>& each : SceneTid::Instances())
    if (const Ptr<SceneTid> marker = each.Get(); marker && Same(marker->GetScene(), GetScene())) {
      m_RequestParameter.set_scene_id(marker->sceneTid);
      break;
    }
  m_RequestParameter.set_resource_uid(m_Weapon ? m_Weapon->Uid() : 0);
  m_RequestParameter.set_value(1);
  const Ptr<fight_scene::component::TriggerAttach2D> trigger = attach.Get();
  // Without a player there is neither a subscription nor a map, and the contact methods return
  // early; the arrow still flies.
  if (!m_SpritePlayer.Get()) return;
  if (trigger) {
    trigger->OnTriggerEnter.Add(this, &FightArrow::OnAttackTriggerEnter2D);
    trigger->OnTriggerExit.Add(this, &FightArrow::OnAttackTriggerExit2D);
    m_Subscribed = true;
  }
  m_FightAttackMap.emplace();
}

void FightArrow::OnUpdate() {
  if (const Ptr<display::Animator> shown = animator.Get(); shown && shown->Enabled()) return;
  const Ptr<display::PhysicsBody> body = m_Rigidbody2D.Get();
  const Vec2 velocity = body ? body->Velocity() : Vec2{};
  // A velocity that differs from the launch by a fifth of its speed ends the flight. Launched at
  // (10, 0) the limit is 2: (9, 0) flies on, while (7, 0) or a bounce to (-10, 0) disappears. A
  // missing body reads as zero velocity and ends it too.
  if ((velocity - m_LaunchVelocity).Length() >= 0.2f * m_LaunchVelocity.Length()) return Disappear();
  const Ptr<SpritePlayer> shooter = m_SpritePlayer.Get();
  const Ptr<fight_scene::Fight> fight = shooter ? shooter->Fight() : nullptr;
  const Ref<Int64> distance = fight ? fight->Attr().BaseAttributeMap->GetItem(Code::ATTACK_DISTANCE) : nullptr;
  const auto row = FightAttributeTypeTable::Get(Code::ATTACK_DISTANCE);
  // The attribute is fixed-point: with a base value of 100, an ATTACK_DISTANCE of 550 gives a
  // range of 5.5. The lower bound of 1 keeps the division valid. Without the attribute the range
  // is 0 and the arrow disappears at its first update.
  const float unit = static_cast<float>(std::max<int64_t>(row ? row->base_value : 1, 1));
  const float range = static_cast<float>(distance ? distance->Value() : 0) / unit;
  if ((GetTransform()->Position().XY() - m_StartPosition).Length() >= range) return Disappear();
  const Ptr<fight_scene::component::TriggerAttach2D> trigger = attach.Get();
  if (!trigger || !m_FightAttackMap || m_FightAttackMap->Empty()) return;
  // Finds contacts whose collider has left the trigger's list although no exit removed them from
  // the map.
  const auto contacts = Snapshot(*m_FightAttackMap);
  for (const auto& [sprite, collider] : contacts) {
    if (!m_FightAttackMap) break;  // disappeared: every pairing is closed
    const bool inside = std::ranges::any_of(
        trigger->TriggerList(), [&](const Weak<Collider>& each) { return Same(each.Get(), collider.Get()); });
    if (inside) continue;
    const Ptr<SpriteFight> target = sprite.Get();
    if (target && target->Fight()) {
      AttackEnd(target->Fight(), true);
      if (shooter && shooter->Fight()) shooter->Fight()->AttackEnd(target->Fight());
    }
    if (m_FightAttackMap) m_FightAttackMap->Remove(sprite);
  }
}

void FightArrow::OnAttackTriggerEnter2D(Ptr<Collider> collider) {
  const Ptr<SpritePlayer> shooter = m_SpritePlayer.Get();
  if (!shooter || !collider || !m_FightAttackMap) return;
  const Ptr<SpriteFight> candidate = ShotTarget(collider, shooter, spriteTypes);
  // A sprite already in contact is not hit again through a second collider; its pair keeps the one
  // that entered first.
  if (!candidate || m_FightAttackMap->Contains(candidate)) return;
  shooter->Fight()->AttackBegin(candidate->Fight());
  AttackBegin(candidate->Fight());
  // Stored only after both AttackBegin calls, because the arrow's own takes an empty map as the
  // sign of the first target.
  if (m_FightAttackMap) m_FightAttackMap->Set(candidate, collider);
}

void FightArrow::OnAttackTriggerExit2D(Ptr<Collider> collider) {
  const Ptr<SpritePlayer> shooter = m_SpritePlayer.Get();
  if (!shooter || !collider) return;
  const Ptr<SpriteFight> target = collider->Owner()->FindComponent<SpriteFight>();
  if (!target || !target->Fight() || !m_FightAttackMap || !m_FightAttackMap->Contains(target)) return;
  shooter->Fight()->AttackEnd(target->Fight());
  AttackEnd(target->Fight(), true);
  if (m_FightAttackMap) m_FightAttackMap->Remove(target);
}

// Applies the harm on entry. AfterShotHit follows only for a target that finds the map empty; a
// second sprite touched during the first contact still goes through ApplyingHarm.
void FightArrow::AttackBegin(Ptr<fight_scene::Fight> target) {
  const Ptr<SpritePlayer> shooter = m_SpritePlayer.Get();
  if (!shooter || !target || !target->ApplyingHarm(shooter->Fight())) return;
  if (m_FightAttackMap && !m_FightAttackMap->Empty()) return;
  AfterShotHit(target, shooter);
}

// Writes the hit into the report, once: a report that has an entry turns later calls away. The
// target must still be in the map, so callers remove it afterwards. Disappear passes `destroy` as
// false, being already at work.
void FightArrow::AttackEnd(Ptr<fight_scene::Fight> target, bool destroy) {
  if (!m_SpritePlayer.Get() || !m_FightAttackMap || !target) return;
  const Ptr<SpriteFight> sprite = As<SpriteFight>(target->CustomData());
  if (!sprite || !m_FightAttackMap->Contains(sprite) || m_RequestParameter.sprites_size() > 0) return;
  pb::net_scene_sub_durability_sprite* entry = m_RequestParameter.add_sprites();
  entry->set_sprite_id(std::max(sprite->uidInScene, 0));
  const Vec3 position = sprite->Position();
  entry->mutable_position()->set_x(position.x);
  entry->mutable_position()->set_y(position.y);
  entry->mutable_position()->set_z(position.z);
  const Ref<Int64> harm = target->Attr().AttributeMap->GetItem(Code::HARM);
  entry->set_harm(harm ? harm->Value() : 0);
  Stop();
  if (destroy) Disappear();
}

void FightArrow::Disappear() {
  const Ptr<display::Animator> shown = animator.Get();
  if (shown && shown->Enabled()) return;
  if (shown) {
    shown->SetEnabled(true);
    shown->Play(shown->CurrentState(0).nameHash, 0, 0);
  }
  Stop();
  Unsubscribe();
  const Ptr<SpritePlayer> shooter = m_SpritePlayer.Get();
  // Contacts still open, as when the range runs out inside a target, end here so that the hit is
  // in the report before it is sent. The map goes last, since AttackEnd looks the target up in it.
  if (m_FightAttackMap) {
    const auto contacts = Snapshot(*m_FightAttackMap);
    for (const auto& [sprite, collider] : contacts) {
      const Ptr<SpriteFight> target = sprite.Get();
      if (!target || !target->Fight()) continue;
      AttackEnd(target->Fight(), false);
      if (shooter && shooter->Fight()) shooter->Fight()->AttackEnd(target->Fight());
    }
    m_FightAttackMap.reset();
  }
  if (m_Reported) return;
  m_Reported = true;
  // A miss is reported as well, with value 1 and no sprites.
  const int32_t sceneHandle = GetScene() ? GetScene()->Handle() : 0;
  const int64_t sceneTid = m_RequestParameter.scene_id();
  // The answer releases the weapon's pre-deduction, also after the arrow is gone, and so does a failure.
  Cmd::SceneSubDurability.OrElse(
      m_RequestParameter,
      [weapon = m_Weapon, sceneHandle, sceneTid](const pb::net_scene_sub_durability_back& back) {
        ApplyDurabilityReply(weapon, sceneHandle, sceneTid, back);
      },
      [weapon = m_Weapon] { ReleasePreDeduction(weapon); });
}

void FightArrow::OnLateUpdate() {
  const Ptr<display::Animator> shown = animator.Get();
  if (!shown || !shown->Enabled()) return;
  // Without a controller there is no state to wait for, so the object goes at once.
  if (!shown->Controller() || shown->CurrentState(0).normalizedTime >= 1) DestroyNow(Owner());
}

void FightArrow::OnDisabled() {
  // Disabling sends no report; if the arrow is then destroyed, OnDestroyed gives the pre-deduction
  // back.
  Stop();
  Unsubscribe();
  m_FightAttackMap.reset();
}

void FightArrow::OnDestroyed() {
  // Removed before it disappeared, it sends nothing: the launch's pre-deduction would stay for the process's life.
  if (!m_Reported) {
    m_Reported = true;
    ReleasePreDeduction(m_Weapon);
  }
}

void FightArrow::Unsubscribe() {
  // Both Disappear and a later OnDisabled come here; the flag turns the second call into a no-op.
  if (!m_Subscribed) return;
  m_Subscribed = false;
  if (const Ptr<fight_scene::component::TriggerAttach2D> trigger = attach.Get()) {
    trigger->OnTriggerEnter.Remove(this, &FightArrow::OnAttackTriggerEnter2D);
    trigger->OnTriggerExit.Remove(this, &FightArrow::OnAttackTriggerExit2D);
  }
}

void FightArrow::Stop() {
  if (const Ptr<display::PhysicsBody> body = m_Rigidbody2D.Get()) body->SetVelocity({0, 0});
}

}  // namespace project
