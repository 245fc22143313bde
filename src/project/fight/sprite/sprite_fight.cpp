/*
 * Turns changes of hit points into death and revival, and keeps collider, interaction and
 * attributes in step with them. While the sprite is enabled, a subscription on its HP value leads
 * into OnHpChange, which switches it through SetActive; that call rewrites the attributes,
 * reapplies the collider rule and, on death, asks for regeneration. Attackers are kept in a
 * separate list of weak references, each with a subscription that drops the entry once the
 * attacker turns inactive.
 */
#include "project/fight/sprite/sprite_fight.h"

#include "rules/fight/fight_calculate.h"
#include "rules/table/fight.schema.h"

namespace project {

namespace {

using Code = FightAttributeTypeCode;

// Keeps the low 32 bits, so 4294967301 becomes 5 instead of being clamped.
int32_t Truncated(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

}  // namespace

int64_t SpriteFight::FightAttributeTid() const {
  const auto row = FightSpriteTable::Get(spriteId);
  return row ? row->attribute : 0;
}

Vec2i SpriteFight::GetFlushTime() const {
  const auto row = FightSpriteTable::Get(spriteId);
  return row ? Vec2i{Truncated(row->min_flush_time), Truncated(row->max_flush_time)} : Vec2i{};
}

void SpriteFight::OnCreated() {
  SpriteAlive::OnCreated();
  if (const Ptr<Collider> collider = Owner()->FindComponent<Collider>()) {
    collider->SetTrigger(true);
    collider->SetUsedByEffector(false);
    m_Collider2D = collider;
  }
}

void SpriteFight::OnEnabled() {
  SpriteAlive::OnEnabled();
  if (!Fight()) return;
  const Ref<Int64> hp = Fight()->Attr().AttributeMap->GetItem(Code::HP);
  if (!hp) return;
  m_WatchedHp = hp;
  m_HpWatch = hp->OnValueChanged.Subscribe(this, &Self::OnHpChange);
}

void SpriteFight::OnDisabled() {
  SpriteAlive::OnDisabled();
  m_HpWatch = {};
  m_WatchedHp = nullptr;
}

// Acts only on a crossing of 1: with a uidInScene of -3, 5 to 0 kills, while 0 to 0 does nothing.
// With a uidInScene of 0 or more the same fall is ignored here, but a rise such as 0 to 30 revives
// whatever the uid.
void SpriteFight::OnHpChange(Ptr<Object>, const int64_t& oldHp, const int64_t& hp) {
  if (hp < 1 && oldHp > 0 && uidInScene < 0) {
    SetActive(false);
    if (!InteractionStateIgnoreDeath) SetInteractionState(false);
  } else if (oldHp < 1 && hp > 0) {
    SetActive(true);
    SetInteractionState(true);
  }
}

void SpriteFight::DoOnFlush() {
  if (OnFlush) OnFlush(this);
}

void SpriteFight::ApplyColliderRule(bool enabled) {
  if (const Ptr<Collider> collider = m_Collider2D; collider && !ColliderStateIgnoreDeath) collider->SetEnabled(enabled);
}

void SpriteFight::SetActive(bool state) {
  SpriteBase::SetActive(state);
  if (const Ref<fight_scene::Fight>& fight = Fight()) {
    fight_scene::Fight::Attribute& attr = fight->Attr();
    if (state && fight->Hp() < 1) {
      for (const auto& [id, value] : attr.AttributeMap->Value()) value->SetValue(0);
      FightCalculate::Reset(attr);
      SetInteractionState(true);
    } else if (!state) {
      // A sprite switched off with hit points left still ends at 0, so the next SetActive(true)
      // finds them below 1 and resets the attributes.
      attr.AttributeMap->SetItem(Code::HP, int64_t{0});
    }
  }
  // Takes the new state from the argument. The three setters apply the same three-way condition,
  // so the collider ends up alike in whatever order they are called.
  ApplyColliderRule(Visible() && state && InteractionState());
  if (state) {
    SetVisible(true);
  } else {
    DoOnFlush();
  }
}

void SpriteFight::SetVisible(bool state) {
  SpriteAlive::SetVisible(state);
  ApplyColliderRule(Visible() && Active() && InteractionState());
}

void SpriteFight::SetInteractionState(bool state) {
  SpriteBase::SetInteractionState(state);
  ApplyColliderRule(Visible() && state && Active());
}

void SpriteFight::RefillHp() {
  const Ref<fight_scene::Fight>& fight = Fight();
  if (!fight || fight->Hp() >= 1) return;
  const Ref<Int64> max = fight->Attr().MaxAttributeMap->GetItem(Code::HP);
  fight->Attr().AttributeMap->SetItem(Code::HP, max ? max->Value() : int64_t{0});
}

// Attackers

std::vector<Ptr<SpriteFight>> SpriteFight::AttackerList() const {
  std::vector<Ptr<SpriteFight>> list;
  for (const Attacker& each : m_AttackerList)
    if (each.sprite) list.push_back(each.sprite);
  return list;
}

void SpriteFight::AddAttacker(Ptr<SpriteFight> attacker) {
  if (!attacker) return;
  // A second entry would mean a second subscription and a second OnAttackerAdd.
  for (size_t index = m_AttackerList.size(); index-- > 0;)
    if (Same(m_AttackerList[index].sprite, attacker)) return;
  Subscription activity =
      attacker->OnActiveChange.Subscribe(this, [this, who = Weak<SpriteFight>(attacker)](bool active) {
        if (!active) RemoveAttacker(who);
      });
  m_AttackerList.push_back({attacker, std::move(activity)});
  OnAttackerAdd(attacker);
}

void SpriteFight::RemoveAttacker(Ptr<SpriteFight> attacker) {
  if (!attacker) return;
  for (size_t index = m_AttackerList.size(); index-- > 0;) {
    if (!Same(m_AttackerList[index].sprite, attacker)) continue;
    m_AttackerList.erase(m_AttackerList.begin() + static_cast<std::ptrdiff_t>(index));
    OnAttackerRemove(attacker);
    return;
  }
}

DESCRIBE(SpriteFight, "Project.Fight.Sprite");

}  // namespace project
