// How the player uses a decoration: a swing of the hand, or sitting or lying on it for as long as the pose lasts.
#pragma once

#include "display/animation/animator.h"
#include "display/physics/collider.h"
#include "engine/frame/routine.h"
#include "orvanta/utility/routine_utility.h"
#include "project/fight/sprite/sprite_base.h"
#include "project/fight/sprite_interaction/sprite_outline.h"
#include "project/scene/scene_manager.h"

namespace project {

namespace decorate {

/// The decoration's outline, switched off while the player uses it, so that it stops following the target.
inline void SetOutline(const Component& decoration, bool enabled) {
  if (const Ptr<SpriteOutline> found = decoration.FindComponent<SpriteOutline>()) found->SetEnabled(enabled);
}

inline void SetTrigger(const Weak<Animator>& animator, const std::string& parameter) {
  if (const Ptr<Animator> target = animator; target && !parameter.empty()) target->SetTrigger(parameter);
}

}  // namespace decorate

/// How the player uses a decoration: the player's task calls Trigger as its pose ability fires and Stop once it ends.
class SpriteDecorateInteraction : public Component {
  REFLECTED(SpriteDecorateInteraction);

 public:
  virtual void Trigger() = 0;
  virtual void Stop() {}
};

class SpriteDecorateInteractionHandSwing : public SpriteDecorateInteraction {
  REFLECTED(SpriteDecorateInteractionHandSwing);

 public:
  Weak<Animator> animator;
  std::string parameter;

  void Trigger() override { decorate::SetTrigger(animator, parameter); }
};

/// Plays the decoration's own animation while the pose lasts. Off until the pose begins.
class SpriteDecorateInteractionAnimationCustomization : public Component {
  REFLECTED(SpriteDecorateInteractionAnimationCustomization);

 public:
  Weak<Animator> animator;
  std::string triggerParameter;
  std::string stopParameter;

 protected:
  void OnCreated() override { SetEnabled(false); }
  void OnEnabled() override { decorate::SetTrigger(animator, triggerParameter); }
  void OnDisabled() override { decorate::SetTrigger(animator, stopParameter); }
};

/// Draws the player just in front of a renderer of the decoration while the pose lasts. Off until the pose begins.
class SpriteDecorateInteractionSortingLayerOrderCustomization : public Component {
  REFLECTED(SpriteDecorateInteractionSortingLayerOrderCustomization);

 public:
  Weak<Renderer> frontRenderer;

 protected:
  void OnCreated() override { SetEnabled(false); }
  void OnUpdate() override {
    const Ptr<Renderer> front = frontRenderer;
    const Ptr<SceneManager> manager = SceneManager::Instance();
    const Ptr<SpriteBase> player = manager ? As<SpriteBase>(manager->GetPlayer()) : nullptr;
    if (!front || !player) return;
    int32_t k = 0;
    for (const Ptr<Renderer> each : player->Renderers()) {
      if (!each) continue;
      each->sortingLayer = front->sortingLayer;
      each->sortingOrder = front->sortingOrder + 1 + k++;
    }
  }
};

/// Pins the player to an anchor of the decoration for as long as the pose lasts, and puts it back where it stood.
class SpriteDecorateInteractionPose : public SpriteDecorateInteraction {
  REFLECTED(SpriteDecorateInteractionPose);

 public:
  Weak<Transform> rootTransform;
  Weak<Transform> syncTransform;
  /// The anchor of the mirrored decoration.
  Weak<Transform> overturnSyncTransform;

  void Trigger() override {
    if (!rootTransform || !syncTransform || !overturnSyncTransform || m_UpdateRoutine.IsRunning()) return;
    const Ptr<SceneManager> manager = SceneManager::Instance();
    const Ptr<SpriteBase> player = manager ? As<SpriteBase>(manager->GetPlayer()) : nullptr;
    if (!player) return;
    m_SpritePlayer = player;
    decorate::SetOutline(*this, false);
    SetCompanions(true);
    const Ptr<SceneObject> root = PlayerRoot();
    if (const Ptr<Collider> collider = root->FindComponent<Collider>()) collider->SetEnabled(false);
    m_Position = root->GetTransform()->Position();
    m_UpdateRoutine = StartRoutine(Sync(this));
  }

  void Stop() override {
    SetCompanions(false);
    decorate::SetOutline(*this, true);
    if (!m_UpdateRoutine.IsRunning()) return;
    m_UpdateRoutine.Stop();
    PutBack();
  }

 protected:
  void OnCreated() override {
    m_SortingLayerOrderCustomization = FindComponent<SpriteDecorateInteractionSortingLayerOrderCustomization>();
    m_AnimationCustomization = FindComponent<SpriteDecorateInteractionAnimationCustomization>();
  }

 private:
  Ptr<SceneObject> PlayerRoot() const {
    const Ptr<SpriteBase> player = m_SpritePlayer;
    if (!player) return nullptr;
    return player->Root() ? player->Root() : player->Owner();
  }

  void SetCompanions(bool enabled) {
    if (const Ptr<Component> animation = m_AnimationCustomization) animation->SetEnabled(enabled);
    if (const Ptr<Component> sorting = m_SortingLayerOrderCustomization) sorting->SetEnabled(enabled);
  }

  void PutBack() {
    const Ptr<SceneObject> root = PlayerRoot();
    if (!root) return;
    const Ptr<Transform> transform = root->GetTransform();
    transform->SetLocalAngles({});
    transform->SetLocalScale({1, 1, 1});
    transform->SetPosition(m_Position);
    if (const Ptr<Collider> collider = root->FindComponent<Collider>()) collider->SetEnabled(true);
  }

  static Routine Sync(Ref<SpriteDecorateInteractionPose> self) {
    while (true) {
      const Ptr<SceneObject> root = self->PlayerRoot();
      const Ptr<Transform> decoration = self->rootTransform, seat = self->syncTransform,
                           mirrored = self->overturnSyncTransform;
      if (!root || !decoration || !seat || !mirrored) break;
      const Ptr<Transform> anchor = decoration->LocalScale().x > 0 ? seat : mirrored;
      const Ptr<Transform> transform = root->GetTransform();
      transform->SetPosition(anchor->Position());
      transform->SetLocalScale(anchor->LocalScale());
      transform->SetLocalAngles(anchor->LocalAngles());
      co_await RoutineUtility::WaitForEndOfFrameInstruction();
    }
    self->PutBack();
    self->m_UpdateRoutine = {};
  }

  Weak<SpriteBase> m_SpritePlayer;
  Weak<SpriteDecorateInteractionSortingLayerOrderCustomization> m_SortingLayerOrderCustomization;
  Weak<SpriteDecorateInteractionAnimationCustomization> m_AnimationCustomization;
  Vec3 m_Position;
  RoutineHandle m_UpdateRoutine;
};

class SpriteDecorateInteractionSitDown : public SpriteDecorateInteractionPose {
  REFLECTED(SpriteDecorateInteractionSitDown);

 public:
  enum class Mode : int32_t { Stretch = 0, Drop = 1 };

  Mode mode = Mode::Stretch;
};

class SpriteDecorateInteractionLieDown : public SpriteDecorateInteractionPose {
  REFLECTED(SpriteDecorateInteractionLieDown);
};

}  // namespace project
