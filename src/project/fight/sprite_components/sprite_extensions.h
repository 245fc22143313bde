// Small components beside a sprite that each add one narrow behaviour. Each takes its object's sprite when created.
#pragma once

#include "binding/renderer/template_load.h"
#include "display/render/sprite.h"
#include "display/timeline/timeline_director.h"
#include "project/fight/sprite/sprite_alive.h"

namespace project {

/// Makes another object the sprite's root: it moves, scales and activates that one instead of its own.
class SpriteCustomRoot : public Component {
  REFLECTED(SpriteCustomRoot);

 public:
  Weak<Transform> transform;

 protected:
  void OnCreated() override;
};

/// Gives the sprite these renderers in place of the ones it found.
class SpriteMultipleRenderer : public Component {
  REFLECTED(SpriteMultipleRenderer);

 public:
  std::vector<Weak<Renderer>> renderers;

 protected:
  void OnCreated() override;
};

/// A collider that only describes the sprite's footprint: it is switched off, and the sprite measures by it.
class SpriteSize : public Component {
  REFLECTED(SpriteSize);

 public:
  Weak<Collider> size;

 protected:
  void OnCreated() override;
};

/// Keeps the sprite shown whatever the view says.
class SpriteForbidViewCheck : public Component {
  REFLECTED(SpriteForbidViewCheck);

 protected:
  void OnEnabled() override;
  void OnDisabled() override { m_VisibleChange = {}; }

 private:
  Subscription m_VisibleChange;
};

/// Switches an object on exactly while the sprite is shown.
class SpriteSceneObjectActiveBindVisible : public Component {
  REFLECTED(SpriteSceneObjectActiveBindVisible);

 public:
  Weak<SceneObject> targetSceneObject;

 protected:
  void OnCreated() override { m_SpriteBase = FindComponent<SpriteBase>(); }
  void OnEnabled() override;
  void OnDisabled() override { m_VisibleChange = {}; }

 private:
  void Apply(bool visible);

  Weak<SpriteBase> m_SpriteBase;
  Subscription m_VisibleChange;
};

/// Colliders that work only while the sprite is shown and drawn.
class SpriteCollider2D : public Component {
  REFLECTED(SpriteCollider2D);

 public:
  std::vector<Weak<Collider>> collider2ds;

 protected:
  void OnCreated() override { m_SpriteBase = FindComponent<SpriteBase>(); }
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  void OnChanged();

  Weak<SpriteBase> m_SpriteBase;
  Subscription m_VisibleChange;
  Subscription m_RenderStateChange;
};

/// Runs or pauses the sprite's behaviour while a timeline plays: with `isPlaying` false it pauses while the timeline
/// plays; with true it runs only then.
class SpriteBehaviorStateInPlayableDirectorState : public Component {
  REFLECTED(SpriteBehaviorStateInPlayableDirectorState);

 public:
  Weak<SpriteAlive> sprite;
  Weak<TimelineDirector> playableDirector;
  bool isPlaying = false;

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  void SetState(bool state) {
    if (const Ptr<SpriteAlive> alive = sprite) alive->SetBehaviorTreeState(state);
  }

  std::vector<Subscription> m_DirectorEvents;
};

/// Deactivates the sprite `life` ms after the last hit that took hit points.
class SpriteDisappearOnAttacked : public Component {
  REFLECTED(SpriteDisappearOnAttacked);

 public:
  uint32_t life = 5000;

  virtual void OnHpChange(Ptr<Object> value, const int64_t& oldHp, const int64_t& hp);

 protected:
  void OnEnabled() override;
  void OnDisabled() override { m_HpWatch = {}; }

 private:
  uint32_t m_Timer = 0;
  Subscription m_HpWatch;
};

/// The task that unlocks a facility, from the facility's table row.
class SpriteFacilityHelper : public Component {
  REFLECTED(SpriteFacilityHelper);

 public:
  Tid TaskForUnlock() const { return m_TaskForUnlock; }
  /// Looked up on every read.
  Ptr<SpriteAlive> SpriteAlive() const { return FindComponent<project::SpriteAlive>(); }

 protected:
  void OnFirstFrame() override;

 private:
  Tid m_TaskForUnlock = 0;
};

/// Puts the sprites of what a template renderer loads on top of this sprite.
class SpriteOnTopForTemplateLoad : public Component {
  REFLECTED(SpriteOnTopForTemplateLoad);

 public:
  Weak<binding::DRTemplateLoad> templateLoad;

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  void OnLoaded(Ptr<binding::DRTemplateLoad> renderer, Ptr<SceneObject> instance);

  binding::DRTemplateLoad::InstanceCallback m_Callback;
};

/// A sprite that tool balls can hit, with the effect shown where they do.
class SpriteToolBallTarget : public Component {
  REFLECTED(SpriteToolBallTarget);

 public:
  std::string effectAsset;
  Weak<Transform> effectPosition;
  /// The tool types whose balls affect it.
  std::vector<int64_t> toolTypes;

  Ptr<SpriteAlive> Sprite() const { return m_Sprite; }
  void ShowHarmEffect(Ptr<display::Sprite> toolSprite);

 protected:
  void OnCreated() override { m_Sprite = FindComponent<SpriteAlive>(); }
  void OnEnabled() override;

 private:
  Weak<SpriteAlive> m_Sprite;
};

}  // namespace project
