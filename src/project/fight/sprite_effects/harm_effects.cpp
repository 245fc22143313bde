// The effects that turn an attack pairing into harm: one hit when the pairing opens, and at its close the harm
// number, the report to the server where the target is scene state, and the end of the ability once the target died.
#include "project/fight/sprite_effects/harm_effects.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "fight_scene/ability/ability.h"
#include "fight_scene/ability/animator_binding.h"
#include "fight_scene/ability/fight_effect.h"
#include "fight_scene/drawer_attributes.h"
#include "fight_scene/fight.h"
#include "orvanta/time/time.h"
#include "project/base/error_handler.h"
#include "project/common.h"
#include "project/fight/fight_fly_text_show.h"
#include "project/fight/persistence/fight_persistence_data_manager.h"
#include "project/fight/scene_report.h"
#include "project/fight/sprite/sprite_alive.h"
#include "project/fight/sprite_kinds/sprite_parts.h"
#include "project/fight/sprite_kinds/sprite_resource.h"
#include "project/scene/scene_tid.h"
#include "project/ui/object_fly_effect.h"
#include "rules/fight/fight_calculate.h"
#include "rules/network/commands.h"
#include "rules/network/server_failure.h"
#include "rules/protobuf/net_scene.pb.h"
#include "rules/table/fight.schema.h"
#include "rules/table/scenes.schema.h"
#include "rules/table/text.schema.h"

namespace project {

using Code = FightAttributeTypeCode;
using fight_scene::effect::FightEffect;

namespace {

// Null when the map has no such entry, so callers check before reading. The fight itself must not
// be null.
Ref<Int64> Current(Ptr<fight_scene::Fight> fight, int64_t id) { return fight->Attr().AttributeMap->GetItem(id); }

// A missing attribute counts as not above 0.
bool Above0(Ptr<fight_scene::Fight> fight, int64_t id) {
  const Ref<Int64> value = Current(fight, id);
  return value && value->Value() > 0;
}

// Reads the sprite from the fight's custom data, where SpriteUnder searches the scene objects.
// Null when the custom data is of another kind.
Ptr<SpriteAlive> SpriteOf(Ptr<fight_scene::Fight> fight) {
  return fight ? As<SpriteAlive>(fight->CustomData()) : nullptr;
}

/// The living sprite on the fight's scene object or under it.
Ptr<SpriteAlive> SpriteUnder(Ptr<fight_scene::Fight> fight) {
  // Inactive objects are searched as well, so a sprite that has been switched off is still found.
  const Ptr<SceneObject> object = fight ? fight->SceneObject() : nullptr;
  return object ? object->FindInChildren<SpriteAlive>(Inactive::Include) : nullptr;
}

}  // namespace

// The array is static because the returned span only points at it.
std::span<const TypeInfo* const> FightEffectHarm::BeforeAt() const {
  static const TypeInfo* const kTypes[] = {&TypeOf<fight_scene::effect::FightEffectAnimatorBindingBase>()};
  return kTypes;
}

// ApplyingHarm does the work and is reached only while firing and with both fights present.
// AttackBegin keeps the answer in m_AttackState, by which the close of the pairing knows whether
// there is anything to finish.
bool FightEffectHarm::Hit(Ptr<fight_scene::Fight> target) {
  const Ptr<fight_scene::Fight> own = Fight();
  return FireState() && own && target && target->ApplyingHarm(own);
}

// Reads what the hit left in the target's own attributes, so it has to run before anything resets
// HARM there. A missing or zero harm shows no number.
void FightEffectHarm::ShowNumber(Ptr<fight_scene::Fight> target) {
  const Ref<Int64> harm = Current(target, Code::HARM);
  if (!harm || harm->Value() <= 0) return;
  FightFlyTextShow::ShowHarm(SpriteOf(Fight()), SpriteOf(target), harm->Value(), Above0(target, Code::CRITICAL_STATE));
}

// Hp below 1 counts as dead. The target is not checked for null here; callers come through Landed,
// which has done so.
void FightEffectHarm::OverAfterDeath(Ptr<fight_scene::Fight> target) {
  const Ptr<fight_scene::Fight> own = Fight();
  if (!own || target->Hp() >= 1) return;
  // The effect may be gone when this runs, so it is held weakly. Only a direct parent that is an
  // ability is cancelled.
  own->DoInAttackEndOver([weak = Weak<FightEffectHarm>(this)] {
    const Ref<FightEffectHarm> effect = weak.Lock();
    if (const Ptr<fight_scene::container::Ability> ability =
            effect ? As<fight_scene::container::Ability>(effect->Parent()) : nullptr)
      ability->Cancel();
  });
}

// Listeners are told last, after the number is shown and the end of the ability has been arranged.
// A pairing that did not land raises nothing.
void FightEffectHarmNormal::AttackEnd(Ptr<fight_scene::Fight> target) {
  if (!Landed(target)) return;
  CloseHit(target, overAfterTargetDeath);
  if (const Ptr<fight_scene::Fight> own = Fight(); own && !OnMosAttack.Empty()) OnMosAttack.Raise(own, target);
}

/// Ordinary combat that may stagger the target for a while.
class FightEffectHarmNormalForStiffnessTime : public FightEffectHarmNormal {
  REFLECTED(FightEffectHarmNormalForStiffnessTime);

 public:
  /// Milliseconds.
  int32_t stiffnessTime = 500;
  /// Out of 10000.
  int32_t probability = 10000;

  // The base call comes first because it makes the hit and sets m_AttackState. A landed hit also
  // proves that target is not null, so the writes below need no check.
  void AttackBegin(Ptr<fight_scene::Fight> target) override {
    FightEffectHarmNormal::AttackBegin(target);
    if (!m_AttackState) return;
    // Staggers when the draw is below the probability: at 2500 a draw of 2499 staggers and one of
    // 2500 does not.
    if (FightCalculate::Draw(0, 10000) >= probability) return;
    target->Attr().AttributeMap->SetItem(Code::STIFFNESS, int64_t{1});
    target->Attr().AttributeMap->SetItem(Code::STIFFNESS_TIME, int64_t{stiffnessTime});
  }
  // The flag is lowered after the base has closed the hit, so listeners of OnMosAttack still find
  // STIFFNESS at 1. It is lowered even when the hit did not land; STIFFNESS_TIME keeps its value.
  void AttackEnd(Ptr<fight_scene::Fight> target) override {
    FightEffectHarmNormal::AttackEnd(target);
    if (target) target->Attr().AttributeMap->SetItem(Code::STIFFNESS, int64_t{0});
  }
};

/// Monsters: every landed hit staggers a target whose stagger probability is at least 1.
class FightEffectHarmSprite : public FightEffectHarm {
  REFLECTED(FightEffectHarmSprite);

 public:
  // Ends the ability when a landed hit leaves the target with Hp below 1.
  bool overAfterTargetDeath = false;

  bool Fire(int64_t nowTime) override { return CanFire() && FightEffect::Fire(nowTime); }
  void AttackBegin(Ptr<fight_scene::Fight> target) override {
    // Stored also when the hit fails, so that AttackEnd does not act on the result of an earlier
    // pairing.
    m_AttackState = Hit(target);
    if (!m_AttackState) return;
    // A draw below the probability out of the probability itself always succeeds, so none is drawn.
    const Ref<Int64> chance = Current(target, Code::STIFFNESS_PROBABILITY);
    if (chance && chance->Value() >= 1) target->Attr().AttributeMap->SetItem(Code::STIFFNESS, int64_t{1});
  }
  void AttackEnd(Ptr<fight_scene::Fight> target) override {
    if (!Landed(target)) return;
    // Written only when the flag is up, so a target without this attribute does not gain an entry.
    // Unlike in FightEffectHarmNormalForStiffnessTime, the flag goes down before the hit is
    // closed.
    if (Above0(target, Code::STIFFNESS)) target->Attr().AttributeMap->SetItem(Code::STIFFNESS, int64_t{0});
    CloseHit(target, overAfterTargetDeath);
  }
};

// The plainest of the family: a landed hit is closed with its number and, if asked for, the end of
// the ability, without stagger or event. Fire is not overridden, so no CanFire check is added at
// this level.
class FightEffectHarmTree : public FightEffectHarm {
  REFLECTED(FightEffectHarmTree);

 public:
  bool overAfterTargetDeath = false;

  void AttackEnd(Ptr<fight_scene::Fight> target) override {
    if (Landed(target)) CloseHit(target, overAfterTargetDeath);
  }
};

/// Mineral points: the ability ends at a death only for a point that yields packages.
class FightEffectHarmMineral : public FightEffectHarm {
  REFLECTED(FightEffectHarmMineral);

 public:
  // Not enough by itself: the target's table row must list packages too.
  bool overAfterTargetDeath = false;

  void AttackEnd(Ptr<fight_scene::Fight> target) override {
    // The sprite and its row are looked up only when overAfterTargetDeath is set.
    if (Landed(target)) CloseHit(target, overAfterTargetDeath && YieldsPackages(target));
  }

 private:
  // Without a sprite or a table row the answer is false, and the ability then goes on after the
  // death.
  static bool YieldsPackages(Ptr<fight_scene::Fight> target) {
    const Ptr<SpriteAlive> sprite = SpriteUnder(target);
    const auto row = sprite ? FightSpriteTable::Get(sprite->spriteId) : nullptr;
    return row && !row->package.empty();
  }
};

/// Interactive sprites: a landed hit is reported as an interaction.
class FightEffectHarmInteract : public FightEffectHarm {
  REFLECTED(FightEffectHarmInteract);

 public:
  bool Fire(int64_t nowTime) override { return CanFire() && FightEffect::Fire(nowTime); }
  // CloseHit is not called, so an interaction shows no harm number and does not end the ability.
  void AttackEnd(Ptr<fight_scene::Fight> target) override {
    if (!Landed(target)) return;
    const Ptr<SpriteAlive> sprite = SpriteUnder(target);
    const Ptr<FightPersistenceDataManager> persistence = FightPersistenceDataManager::Instance();
    // Without a sprite, the persistence manager or an unarmed output on the sprite's object, the
    // hit has no further effect here.
    if (!sprite || !persistence || !HasUnarmedOutput(sprite->Owner())) return;
    persistence->InteractSprite(sprite);
  }
};

// Every check comes before the request is built, so a target without a sprite, a scene marker or a
// scene id sends nothing. No harm number is shown on this path.
void FightEffectHarmCollection::AttackEnd(Ptr<fight_scene::Fight> target) {
  if (!Landed(target)) return;
  const Ptr<SpriteAlive> sprite = SpriteOf(target);
  if (!sprite) return;
  const Ptr<SceneTid> marker = ReportSceneOf(sprite);
  if (!marker) return;
  // Taken now because the sprite may be gone when the reply comes; OnReply starts the flying
  // resources from here.
  const Vec3 position = ReportPositionOf(sprite, marker);
  // A negative id cannot name a sprite to the server.
  if (sprite->uidInScene < 0) return;
  pb::net_scene_sub_durability request;
  request.set_scene_id(marker->sceneTid);
  request.set_resource_uid(0);
  request.set_value(0);
  // One entry for each request, which is why OnReply reads only the first entry of the reply.
  pb::net_scene_sub_durability_sprite* entry = request.add_sprites();
  entry->set_sprite_id(sprite->uidInScene);
  entry->mutable_position()->set_x(position.x);
  entry->mutable_position()->set_y(position.y);
  entry->mutable_position()->set_z(position.z);
  // A missing HARM is sent as 0; the request still goes out.
  const Ref<Int64> harm = Current(target, Code::HARM);
  entry->set_harm(harm ? harm->Value() : 0);
  // Drawn once, before the request is handed over, so a repeat of the same request carries the
  // same id.
  request.set_hit_id(NextHitId());
  // The sprite is held weakly and reaches OnReply as null if it has gone. The scene id and
  // position are copied, so the marker need not outlive this call.
  Cmd::SceneSubDurability.Repeating(
      request,
      {this, [this, weak = Weak<SpriteAlive>(sprite), sceneTid = marker->sceneTid, position](
                 const pb::net_scene_sub_durability_back& back) { OnReply(back, weak.Get(), sceneTid, position); }});
}

void FightEffectHarmCollection::OnReply(const pb::net_scene_sub_durability_back& back, Ptr<SpriteAlive> sprite,
                                        int64_t sceneTid, Vec3 position) {
  // A refused hit changes nothing: no presence, no flying resources, no event.
  if (!back.state()) return;
  // A reply without a sprite entry still carries the gains: the presence stays as it is.
  if (sprite && back.sprites_size() > 0) {
    // The point is present from its birth time on. At a time of 5000, a birth of 8000 hides it,
    // while one of 5000 or earlier shows it.
    const int64_t birth = back.sprites(0).birth_time();
    const bool present = orvanta::Time::NowMillisecond() >= birth;
    sprite->SetActive(present);
    sprite->SetInteractionState(present);
    // Passes on the birth time and not just the present state, which holds only for this moment.
    if (const Ptr<FightPersistenceDataManager> persistence = FightPersistenceDataManager::Instance())
      persistence->SetSpriteActive(sceneTid, sprite->uidInScene, birth);
  }
  // One flying object for each id in the reply, all starting from the position of the hit. The
  // callback copies position and id, so it does not depend on the reply or the sprite.
  for (const int64_t tid : back.resources()) {
    ObjectFlyEffect::Take(resourceFlyTemplate, [position, tid](Ptr<SceneObject> fly) {
      fly->GetTransform()->SetPosition(position);
      SetResourceOfFly(fly, tid);
    });
  }
  // The gains are the player's also when the point has gone meanwhile: the listeners hear them, with no sprite.
  if (!OnCollectEnd.Empty())
    OnCollectEnd.Raise(sprite, std::vector<pb::resource>(back.temp_resources().begin(), back.temp_resources().end()));
}

/// Dropped resources: a pairing while firing picks the drop up and flies it into the bag.
class FightEffectHarmPickup : public FightEffectHarm {
  REFLECTED(FightEffectHarmPickup);

 public:
  std::string resourceFlyTemplate;

  // Makes no hit, so m_AttackState stays false. That is why AttackEnd asks FireState and not
  // Landed.
  void AttackBegin(Ptr<fight_scene::Fight>) override {}
  void AttackEnd(Ptr<fight_scene::Fight> target) override {
    if (!FireState() || !target) return;
    const Ptr<SceneObject> object = target->SceneObject();
    const Ptr<SpriteResource> drop = object ? object->FindInChildren<SpriteResource>(Inactive::Include) : nullptr;
    const Ptr<FightPersistenceDataManager> persistence = FightPersistenceDataManager::Instance();
    if (!drop || !persistence) return;
    // Position and id are copied before the pickup starts, so the callbacks do not need the drop
    // to be there still.
    const Vec3 position = drop->Position();
    const Tid tid = drop->resourceTid;
    // Neither callback captures this effect; the template name is copied as well, so both can run
    // after the effect has gone.
    persistence->PickupResource(
        drop,
        [](bool fits) {
          // Only a drop that does not fit is reported; one that fits needs no message here.
          if (!fits) ErrorHandler::ShowError(ErrorDescription(ErrorCode::RESOURCE_FULL).value_or(""));
        },
        [name = resourceFlyTemplate, position, tid] {
          ObjectFlyEffect::Take(name, [position, tid](Ptr<SceneObject> fly) {
            fly->GetTransform()->SetPosition(position);
            SetResourceOfFly(fly, tid);
          });
        });
  }
};

DESCRIBE(FightEffectHarm, "Project.Fight.Effect");
DESCRIBE(FightEffectHarmNormal, "Project.Fight.Effect")
    .With(fight_scene::drawer::DisallowMultipleAttribute{})
    .Field(FIELD(overAfterTargetDeath));
// Lists only its own fields, as overAfterTargetDeath is inherited and described with
// FightEffectHarmNormal.
DESCRIBE(FightEffectHarmNormalForStiffnessTime, "Project.Fight.Effect")
    .With(fight_scene::drawer::DisallowMultipleAttribute{})
    .Field(FIELD(stiffnessTime))
    .Field(FIELD(probability));
// This class and the next two each declare an overAfterTargetDeath of their own and do not derive
// from FightEffectHarmNormal, so each has to list it.
DESCRIBE(FightEffectHarmSprite, "Project.Fight.Effect")
    .With(fight_scene::drawer::DisallowMultipleAttribute{})
    .Field(FIELD(overAfterTargetDeath));
DESCRIBE(FightEffectHarmTree, "Project.Fight.Effect")
    .With(fight_scene::drawer::DisallowMultipleAttribute{})
    .Field(FIELD(overAfterTargetDeath));
DESCRIBE(FightEffectHarmMineral, "Project.Fight.Effect")
    .With(fight_scene::drawer::DisallowMultipleAttribute{})
    .Field(FIELD(overAfterTargetDeath));
DESCRIBE(FightEffectHarmInteract, "Project.Fight.Effect").With(fight_scene::drawer::DisallowMultipleAttribute{});
DESCRIBE(FightEffectHarmCollection, "Project.Fight.Effect")
    .With(fight_scene::drawer::DisallowMultipleAttribute{})
    .Field(FIELD(resourceFlyTemplate));
DESCRIBE(FightEffectHarmPickup, "Project.Fight.Effect")
    .With(fight_scene::drawer::DisallowMultipleAttribute{})
    .Field(FIELD(resourceFlyTemplate));

}  // namespace project
