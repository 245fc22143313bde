// Effects that post or stop a named sound event on the fight's object, when fired, hitting or hit.
#include "display/audio/sound_assets.h"
#include "display/audio/sound_components.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "fight_scene/ability/ability.h"
#include "fight_scene/ability/by_attack.h"
#include "fight_scene/ability/fight_effect.h"
#include "fight_scene/drawer_attributes.h"
#include "fight_scene/fight.h"
#include "orvanta/asset/asset_manager.h"
#include "project/common.h"

namespace project {

using fight_scene::effect::FightEffect;

/// What the game's sound effects share: the emitter of their event, found under the fight's object or made there
/// once the event's asset has arrived, and the gate that lets them fire only in a passive ability or when they may.
class FightEffectSoundEventBase : public FightEffect {
  REFLECTED(FightEffectSoundEventBase);

 public:
  /// The sound event's asset name.
  std::string eEvent;
  /// A sound that it makes stays where it began, on an emitter that it made.
  bool isStatic = true;

  bool Fire(int64_t nowTime) override {
    if (!m_Event) return false;
    const Ptr<fight_scene::container::Ability> ability = ParentAbility();
    if (!(ability && ability->isPassivity) && !CanFire()) return false;
    FightEffect::Fire(nowTime);
    Sound(*m_Event);
    return true;
  }

 protected:
  /// What firing does with the emitter.
  virtual void Sound(display::SoundEmitter& emitter) = 0;

  void Initialize() override {
    const Ptr<fight_scene::Fight> fight = Fight();
    if (!fight || !fight->SceneObject() || eEvent.empty()) return;
    orvanta::AssetManager::LoadAssetAsync<display::SoundEvent>(
        eEvent, [weak = Weak<FightEffectSoundEventBase>(this)](Ref<display::SoundEvent> loaded) {
          if (const Ref<FightEffectSoundEventBase> self = weak.Lock()) self->Bind(loaded);
        });
  }
  void Dispose() override {
    const Ptr<display::SoundEmitter> emitter = m_Event;
    if (m_RequireDestroy && emitter && emitter->Owner()) DestroyNow(emitter->Owner());
    m_Event = nullptr;
    m_RequireDestroy = false;
  }

 private:
  /// The last active emitter of the event under the fight's object, or a new one on a child of its own. An event
  /// that could not be loaded leaves the effect unbound, so that it never fires.
  void Bind(Ptr<display::SoundEvent> event) {
    const Ptr<fight_scene::Fight> fight = Fight();
    const Ptr<SceneObject> owner = fight ? fight->SceneObject() : nullptr;
    if (!owner || !event) return;
    for (const Ptr<display::SoundEmitter>& each : owner->FindAllInChildren<display::SoundEmitter>()) {
      if (!Same(each->event, event)) continue;
      m_Event = each;
      m_RequireDestroy = false;
    }
    if (m_Event) return;
    const Ptr<SceneObject> made = SceneObject::Create(event->Name());
    made->SetParent(owner, Keep::LocalPose);
    made->GetTransform()->SetLocalPosition({});
    made->GetTransform()->SetLocalAngles({});
    made->GetTransform()->SetLocalScale(Vec3::One());
    m_Event = made->AddComponent<display::SoundEmitter>([&](display::SoundEmitter& emitter) {
      emitter.trigger = display::SoundTrigger::Never;
      emitter.event = event;
      emitter.isStatic = isStatic;
    });
    m_RequireDestroy = true;
  }

  Weak<display::SoundEmitter> m_Event;
  bool m_RequireDestroy = false;
};
// Every sound effect reads its parent as an ability, so the editor places them under abilities only.
DESCRIBE(FightEffectSoundEventBase, "Fight.Effect")
    .With(fight_scene::drawer::ParentLimitAttribute{{"Fight.Container.Ability"}})
    .Field(FIELD(eEvent), "声音事件")
    .Field(FIELD(isStatic), "声源位置不变");

namespace {

class FightEffectAudioForSoundEvent : public FightEffectSoundEventBase {
  REFLECTED(FightEffectAudioForSoundEvent);

 protected:
  void Sound(display::SoundEmitter& emitter) override { emitter.Post(); }
};
DESCRIBE(FightEffectAudioForSoundEvent, "Fight.Effect").Menu("基础效果-声音");

/// Sounds on the first hit of each firing of its ability.
class FightEffectAudioForSoundEventByAttack : public fight_scene::effect::ByAttackGate<FightEffectAudioForSoundEvent> {
  REFLECTED(FightEffectAudioForSoundEventByAttack);
};
DESCRIBE(FightEffectAudioForSoundEventByAttack, "Fight.Effect").Menu("基础效果-声音[通过击中其它战斗对象]");

/// Sounds on every hit: each ends the last before it fires.
class FightEffectAudioForSoundEventByAttacked
    : public fight_scene::effect::ByAttackedGate<FightEffectAudioForSoundEvent, true> {
  REFLECTED(FightEffectAudioForSoundEventByAttacked);
};
DESCRIBE(FightEffectAudioForSoundEventByAttacked, "Fight.Effect").Menu("基础效果-声音[通过被攻击]");

class FightEffectAudioStopForSoundEvent : public FightEffectSoundEventBase {
  REFLECTED(FightEffectAudioStopForSoundEvent);

 protected:
  void Sound(display::SoundEmitter& emitter) override { emitter.Stop(0); }
};
DESCRIBE(FightEffectAudioStopForSoundEvent, "Fight.Effect").Menu("基础效果-声音停止");

}  // namespace
}  // namespace project
