/*
 * Keeps finished animation effects for reuse, in one stack of idle instances per template guid.
 * GetEffect pops an idle instance or instantiates the template, OnUpdate watches the animator, and
 * Recycle switches the object off, parks it under a shared persistent container and pushes it
 * back. The stacks hold weak references, so GetEffect skips an instance that was destroyed while
 * idle.
 */
#include "project/animator/animator_effect.h"

#include "engine/assets/template.h"
#include "engine/scene/scene.h"
#include "orvanta/asset/asset_manager.h"

namespace project {

Ptr<SceneObject> AnimatorEffect::GetEffect(const std::string& assetGuid) {
  if (std::vector<Weak<AnimatorEffect>>* stack = s_InstanceStackMap.Find(assetGuid)) {
    while (!stack->empty()) {
      const Ptr<AnimatorEffect> idle = stack->back();
      stack->pop_back();
      if (!idle) continue;  // destroyed with its container
      idle->Owner()->SetActive(true);
      idle->Owner()->SetParent(nullptr);
      return idle->Owner();
    }
  }
  const Ref<Template> original = AssetManager::LoadAsset<Template>(assetGuid);
  const Ptr<SceneObject> root = original ? original->Root() : nullptr;
  const Ptr<AnimatorEffect> effect = root ? root->FindComponent<AnimatorEffect>() : nullptr;
  // Tested on the template itself, so that nothing is instantiated for an asset without an effect
  // or without its animator.
  if (!effect || !effect->animator) return nullptr;
  const Ptr<SceneObject> instance = original->Instantiate();
  // Recycle picks the stack by this guid and ignores an effect whose guid is empty.
  instance->FindComponent<AnimatorEffect>()->m_AssetGuid = assetGuid;
  instance->SetActive(true);
  return instance;
}

void AnimatorEffect::Recycle(Ptr<AnimatorEffect> effect) {
  if (!effect || effect->m_AssetGuid.empty()) return;
  // Left set, it would make OnUpdate recycle the next use before the animator had entered the
  // state.
  effect->m_StatePlayed = false;
  if (!s_RecycledInstanceContainer) {
    const Ptr<SceneObject> container = SceneObject::Create("AnimatorEffectInstanceContainer");
    container->MoveToScene(Scene::Persistent());
    s_RecycledInstanceContainer = container;
  }
  effect->Owner()->SetActive(false);
  effect->Owner()->SetParent(s_RecycledInstanceContainer);
  s_InstanceStackMap[effect->m_AssetGuid].emplace_back(effect);
}

size_t AnimatorEffect::IdleCount(const std::string& assetGuid) {
  const std::vector<Weak<AnimatorEffect>>* stack = s_InstanceStackMap.Find(assetGuid);
  return stack ? static_cast<size_t>(std::ranges::count_if(*stack, [](const auto& each) { return bool(each); })) : 0;
}

void AnimatorEffect::OnUpdate() {
  const Ptr<Animator> played = animator;
  if (!played) {
    SetEnabled(false);
    return;
  }
  if (!played->IsInitialized() || !played->Owner()->IsActive() || !played->Enabled()) return;
  const AnimatorState state = played->CurrentState(layerIndex);
  if (state.Is(stateName)) {
    m_StatePlayed = true;
    if (state.normalizedTime >= 1) Recycle(this);
  } else if (m_StatePlayed) {
    // A transition can leave the state before an update sees normalizedTime reach 1.
    Recycle(this);
  }
}

DESCRIBE(AnimatorEffect, "Project.Animator")
    .Field(FIELD(animator))
    .Field(FIELD(layerIndex), "帧事件名称")
    .Field(FIELD(stateName), "状态名称");

}  // namespace project
