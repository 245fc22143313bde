// Footsteps: a step sound on an animation frame event, switched by the floor that the sprite stands on, whose surface
// attribute the fight keeps at 1 while it is under the sprite.
#pragma once

#include <unordered_map>

#include "display/animation/animator.h"
#include "display/audio/sound_assets.h"
#include "display/audio/sound_components.h"
#include "display/physics/collider.h"
#include "display/render/components/renderer.h"
#include "engine/scene/scene_object.h"
#include "fight_scene/ability/ability.h"
#include "fight_scene/ability/fight_effect.h"
#include "fight_scene/component/animator_event.h"
#include "fight_scene/component/trigger_attach_2d.h"
#include "fight_scene/fight.h"
#include "orvanta/asset/asset_manager.h"
#include "project/common.h"
#include "project/fight/sprite/interaction_tag.h"
#include "project/fight/sprite/sprite_base.h"

namespace project {

/// Posts its step sound on a frame event of its animator; the floor under the sprite picks the switch.
class FightEffectAudioForFootstep : public fight_scene::effect::FightEffect {
  REFLECTED(FightEffectAudioForFootstep);

 public:
  /// A floor surface: the interaction tag that marks it, its sound switch and its fight attribute.
  struct Event {
    RECORD(Event);

   public:
    // Compared with interactionTagId of the tags on a floor's object.
    int64_t tag = 0;
    // Asset name of the switch value and also its key in m_Switches. Left empty, the surface still
    // sets its attribute but changes no sound.
    std::string sSwitch;
    // Held at 1 while this surface is the chosen one. Entries may share an attribute, since
    // SwitchFloor compares the attribute and not the entry.
    int64_t attributeType = 0;
  };

  // The animator is recognised by this controller asset. Left empty, no animator is looked for and
  // Fire keeps answering false.
  std::string animatorAsset;
  // Must stay the same from FindAnimator to Dispose, which unregisters the handler under this
  // name.
  std::string eventName;
  /// Stored for the editor; never read.
  std::string defaultEvent;
  std::vector<Event> events;

  // Inside a passive ability CanFire is not asked, but even there nothing fires until FindAnimator
  // has bound an animator, which happens only after its controller has loaded.
  bool Fire(int64_t nowTime) override {
    const Ptr<fight_scene::container::Ability> ability = ParentAbility();
    if (!m_Animator || (!(ability && ability->isPassivity) && !CanFire())) return false;
    return fight_scene::effect::FightEffect::Fire(nowTime);
  }

 protected:
  // The loads may finish after the effect has gone, so each callback holds it weakly and locks it
  // before touching a member.
  void Initialize() override {
    const Weak<FightEffectAudioForFootstep> weak(this);
    for (const Event& each : events) {
      orvanta::AssetManager::LoadAssetAsync<display::SoundSwitchValue>(
          each.sSwitch, [weak, name = each.sSwitch](Ref<display::SoundSwitchValue> loaded) {
            // An empty result is stored too; OnBlockChange checks the value and not just the key.
            if (const Ref<FightEffectAudioForFootstep> self = weak.Lock()) self->m_Switches[name] = loaded;
          });
    }
    if (!animatorAsset.empty()) {
      orvanta::AssetManager::LoadAssetAsync<display::AnimatorController>(
          animatorAsset, [weak](Ref<display::AnimatorController> loaded) {
            if (const Ref<FightEffectAudioForFootstep> self = weak.Lock()) self->FindAnimator(loaded);
          });
    }
    const Ptr<fight_scene::Fight> fight = Fight();
    const Ptr<SceneObject> owner = fight ? fight->SceneObject() : nullptr;
    if (owner) {
      m_Event = owner->FindComponent<display::SoundEmitter>();
      m_Switch = owner->FindComponent<display::SoundSwitch>();
    }
    // The subscriptions below tell only of later changes, so the floor already under the sprite is
    // picked here once.
    if (const Ptr<fight_scene::component::TriggerAttach2D> trigger = Trigger()) {
      const auto [name, attribute] = PickFloor(*trigger);
      SwitchFloor(attribute);
      if (!name.empty() && m_Switch) {
        // Loaded separately because the load that fills m_Switches may not have finished yet. The
        // attribute is already set by now; only the sound waits.
        orvanta::AssetManager::LoadAssetAsync<display::SoundSwitchValue>(
            name, [weak](Ref<display::SoundSwitchValue> loaded) {
              const Ref<FightEffectAudioForFootstep> self = weak.Lock();
              // Dispose clears m_Switch, so a load that ends after it is dropped here.
              if (!self || !self->HasScene() || !self->m_Switch || !loaded) return;
              self->m_Switch->value = loaded;
              self->m_Switch->Post();
            });
      }
      m_Subscriptions.push_back(trigger->OnTriggerEnter.Subscribe(this, &Self::OnBlockChange));
      m_Subscriptions.push_back(trigger->OnTriggerExit.Subscribe(this, &Self::OnBlockChange));
    }
    // Posts the value the switch holds at setup, also when there is no trigger or no floor.
    if (const Ptr<display::SoundSwitch> soundSwitch = m_Switch) soundSwitch->Post();
  }

  // Undoes Initialize. The frame event handler has to be unregistered before m_Animator and
  // m_StepToken are reset, as both are needed to find it. With m_AttributeType back at 0, the next
  // surface with a non-zero attribute is written to the maps again.
  void Dispose() override {
    m_Switches.clear();
    m_Subscriptions.clear();
    m_Event = nullptr;
    m_Switch = nullptr;
    if (const Ptr<display::Animator> animator = m_Animator) {
      if (const Ptr<fight_scene::component::AnimatorEvent> events =
              animator->FindComponent<fight_scene::component::AnimatorEvent>())
        events->UnRegister(eventName, m_StepToken);
    }
    m_Renderer = nullptr;
    m_Animator = nullptr;
    m_StepToken = 0;
    m_AttributeType = 0;
  }

 private:
  bool HasScene() const { return Fight() && Fight()->SceneObject(); }

  /// The trigger attachment of the owner sprite's body.
  Ptr<fight_scene::component::TriggerAttach2D> Trigger() const {
    // Looked up on each call and not cached. A missing fight, sprite, body or component gives
    // null, and both callers then leave the floor as it is.
    const Ptr<fight_scene::Fight> fight = Fight();
    const Ptr<SpriteBase> sprite = fight ? As<SpriteBase>(fight->CustomData()) : nullptr;
    const Ptr<Collider> body = sprite ? sprite->Attach2D() : nullptr;
    return body ? body->Owner()->FindComponent<fight_scene::component::TriggerAttach2D>() : nullptr;
  }

  // Searches from the last animator to the first, so of two that run the same controller the later
  // one is bound. Without a match m_Animator stays empty.
  void FindAnimator(Ptr<display::AnimatorController> controller) {
    const Ptr<fight_scene::Fight> fight = Fight();
    if (!controller || !fight || !fight->SceneObject()) return;
    const auto& animators = fight->Animators();
    for (auto each = animators.rbegin(); each != animators.rend(); ++each) {
      const Ptr<display::Animator> animator = each->Get();
      if (!animator || !Same(animator->Controller(), controller)) continue;
      m_Animator = animator;
      m_Renderer = animator->FindComponent<Renderer>();
      m_StepToken = animator->Owner()->FindOrAddComponent<fight_scene::component::AnimatorEvent>()->Register(
          eventName, [weak = Weak<FightEffectAudioForFootstep>(this)](const std::string&) {
            if (const Ref<FightEffectAudioForFootstep> self = weak.Lock()) self->OnStepChange();
          });
      return;
    }
  }

  // A step is heard while the animator's renderer is enabled, or when it has none. Whether the
  // effect is firing is not asked.
  void OnStepChange() {
    const Ptr<Renderer> renderer = m_Renderer;
    if (const Ptr<display::SoundEmitter> emitter = m_Event; emitter && (!renderer || renderer->Enabled()))
      emitter->Post();
  }

  // Serves both enter and exit. The collider passed in is ignored and the floor is picked afresh
  // from the whole list, so on leaving one of two overlapping floors the other takes over.
  void OnBlockChange(Ptr<Collider>) {
    if (events.empty()) return;
    const Ptr<fight_scene::component::TriggerAttach2D> trigger = Trigger();
    if (!trigger) return;
    const auto [name, attribute] = PickFloor(*trigger);
    // Comes before the sound checks: the attribute follows the floor even when the switch value is
    // not loaded, in which case the previous sound stays.
    SwitchFloor(attribute);
    const auto found = m_Switches.find(name);
    if (name.empty() || !m_Switch || found == m_Switches.end() || !found->second) return;
    m_Switch->value = found->second;
    m_Switch->Post();
  }

  /// The first surface event that one of the tags matches, in `events` order.
  const Event* Select(std::span<const Ptr<InteractionTag>> tags) const {
    // The order of `events` decides, not that of the tags: with entries for tags 5 and 7 and an
    // object that carries 7 and then 5, the entry for 5 is returned. The pointer leads into
    // `events` and holds only while that vector is unchanged.
    for (const Event& each : events)
      for (const Ptr<InteractionTag>& tag : tags)
        if (tag->interactionTagId == each.tag) return &each;
    return nullptr;
  }

  /// The surface under the sprite: the first tagged contact, replaced only by one drawn strictly higher.
  std::pair<std::string, int64_t> PickFloor(const fight_scene::component::TriggerAttach2D& trigger) {
    std::string chosen;
    int64_t attribute = 0;
    // Starts at the lowest value and stays there for a floor without a renderer, so such a floor
    // gives way to a later one with any higher order.
    int32_t best = std::numeric_limits<int32_t>::min();
    std::vector<Ptr<InteractionTag>> tags;  // one collider's
    for (const Weak<Collider>& each : trigger.TriggerList()) {
      const Ptr<Collider> collider = each.Get();
      if (!collider || !collider->Owner()) continue;
      tags.clear();
      for (const Ref<Component>& component : collider->Owner()->ComponentsView())
        if (const Ptr<InteractionTag> tag = As<InteractionTag>(component.Get())) tags.push_back(tag);
      const Event* surface = Select(tags);
      if (!surface) continue;
      const Ptr<Renderer> renderer = collider->Owner()->FindInParents<Renderer>();
      // Contacts with orders 3, 5 and 5 leave the second chosen: 5 beats 3, and the equal third
      // does not replace it. A contact without a renderer can be the first choice but never
      // replaces one that has a switch name.
      if (!chosen.empty() && !(renderer && renderer->sortingOrder > best)) continue;
      if (renderer) best = renderer->sortingOrder;
      chosen = surface->sSwitch;
      attribute = surface->attributeType;
    }
    // With no tagged contact this is an empty name and 0, which SwitchFloor takes as no surface.
    return {chosen, attribute};
  }

  /// Only the surface under the sprite has its attribute at 1, in all three maps.
  void SwitchFloor(int64_t attributeType) {
    // With attributes 11, 12 and 13 in `events`, a change to 12 writes 0, 1 and 0, and a change to
    // 0 then clears all three. An unchanged surface writes nothing.
    const Ptr<fight_scene::Fight> fight = Fight();
    if (attributeType == m_AttributeType || !fight) return;
    for (const Event& each : events) {
      const int64_t value = each.attributeType == attributeType ? 1 : 0;
      for (const Ref<fight::AttributeMap>& map :
           {fight->Attr().BaseAttributeMap, fight->Attr().AttributeMap, fight->Attr().MaxAttributeMap}) {
        // A value already in the map is changed in place, so other holders of that object see it.
        // A missing one is created separately for each map, so that the maps do not share one
        // object.
        if (const Ref<Int64> held = map->GetItem(each.attributeType)) {
          held->SetValue(value);
        } else {
          map->SetItem(each.attributeType, Int64::New(value));
        }
      }
    }
    m_AttributeType = attributeType;
  }

  Weak<display::Animator> m_Animator;
  Weak<Renderer> m_Renderer;
  Weak<display::SoundSwitch> m_Switch;
  Weak<display::SoundEmitter> m_Event;
  // The attribute last written as 1; 0 stands for no surface.
  int64_t m_AttributeType = 0;
  // Names this effect's handler at the AnimatorEvent, so that Dispose removes that one.
  uint64_t m_StepToken = 0;
  // Strong references keep the values loaded, so a change of floor needs no new load.
  std::unordered_map<std::string, Ref<display::SoundSwitchValue>> m_Switches;
  std::vector<Subscription> m_Subscriptions;
};
}  // namespace project
