/*
 * Shows a hit as a floating number: a text object comes from one of two pools or from a template,
 * hangs under the victim's anchor and returns to its pool once its animator has played through.
 * The static ShowHarm filters hits and hands them to the enabled instance, Show starts a text,
 * OnUpdate collects the finished ones and OnLateUpdate corrects their mirroring. A running text is
 * known by its animator, in m_RunningList for the sweep and in m_RunningMap for the text and its
 * pool, so both have to change together.
 */
#include "project/fight/fight_fly_text_show.h"

#include "binding/provider/storage/storage.h"
#include "display/animation/animator.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "orvanta/asset/asset_manager.h"
#include "project/fight/sprite/sprite_fight.h"
#include "project/fight/sprite/sprite_player.h"
#include "project/fight/sprite_kinds/sprite_parts.h"

namespace project {
namespace {

/// A sprite faces the other way by a negative scale, which its numbers must not take on: they follow it, and still read
/// the right way round.
void KeepUpright(SceneObject& text) {
  Transform& own = *text.GetTransform();
  const Ptr<Transform> parent = own.Parent();
  const Vec3 outer = parent ? parent->Scale() : Vec3::One();
  const Vec3 scale = own.LocalScale();
  // Only the sign comes from the parent: under a parent of x scale -1, a local 0.5 becomes -0.5
  // and the product is positive again. Repeating the call changes nothing, so it can run every
  // frame.
  own.SetLocalScale({std::copysign(scale.x, outer.x), std::copysign(scale.y, outer.y), scale.z});
}

}  // namespace

DESCRIBE(FightFlyTextShow, "Project.Fight").Field(FIELD(normalHarmTemplate)).Field(FIELD(criticalHarmTemplate));

void FightFlyTextShow::ShowHarm(Ptr<SpriteAlive> attacker, Ptr<SpriteAlive> victim, int64_t harm, bool isCritical) {
  const Ptr<FightFlyTextShow> instance = s_Instance.Get();
  if (!instance || !victim) return;
  if (!Is<SpritePlayer>(attacker) && !Is<SpritePlayer>(victim)) return;
  if (!Is<SpriteFight>(victim)) return;
  Ptr<Transform> anchor = FlyTextPointOf(victim->Owner());
  if (!anchor) anchor = victim->GetTransform();
  instance->ShowHarm(anchor, harm, isCritical);
}

void FightFlyTextShow::ShowHarm(Ptr<Transform> targetTransform, int64_t harm, bool isCritical) {
  Pool& pool = PoolOf(isCritical);
  // The pool holds weak references, so a text destroyed while idle is dropped here and the next
  // one tried.
  while (!pool.empty()) {
    const Ptr<SceneObject> idle = pool.back().Get();
    pool.pop_back();
    if (idle) return Show(idle, isCritical, targetTransform, harm);
  }
  const std::string& name = isCritical ? criticalHarmTemplate : normalHarmTemplate;
  // The load can outlast the victim, so its anchor is held weakly and Show copes with a null one.
  AssetManager::InstantiateAssetAsync(
      name, {this, [this, isCritical, anchor = Weak<Transform>(targetTransform), harm](Ptr<SceneObject> text) {
               Show(text, isCritical, anchor.Get(), harm);
             }});
}

void FightFlyTextShow::Show(Ptr<SceneObject> text, bool critical, Ptr<Transform> anchor, int64_t harm) {
  if (!text) return;
  const Ptr<binding::DPStorageForString> storage = text->FindComponent<binding::DPStorageForString>();
  const Ptr<display::Animator> animator = text->FindInChildren<display::Animator>(Inactive::Include);
  if (!storage || !animator) {
    if (storage) Destroy(storage);
    return;
  }
  // An anchor that went away meanwhile: the text waits in its pool for the next number.
  if (!anchor) {
    if (const Ptr<SceneObject> cache = m_Cache.Get()) text->SetParent(cache, Keep::LocalPose);
    PoolOf(critical).emplace_back(text);
    return;
  }
  text->SetParent(anchor->Owner(), Keep::LocalPose);
  text->GetTransform()->SetLocalPosition({0, 0, 0});
  // Has to follow SetParent, because it reads the new parent's scale.
  KeepUpright(*text);
  storage->SetValue(Format("{0}", harm));
  text->SetActive(true);
  m_RunningMap.Set(animator, Running{text, critical});
  m_RunningList.emplace_back(animator);
}

void FightFlyTextShow::OnFirstFrame() {
  const Ptr<SceneObject> cache = SceneObject::Create("FightFlyTextShowCache", Owner());
  cache->GetTransform()->SetLocalPosition({0, 0, 0});
  cache->SetActive(false);
  m_Cache = cache;
}

void FightFlyTextShow::OnEnabled() { s_Instance = this; }

void FightFlyTextShow::OnDisabled() {
  // If another instance was enabled since, it stays registered.
  if (Same(s_Instance.Get(), this)) s_Instance.Reset();
}

void FightFlyTextShow::OnUpdate() {
  // Runs backwards, so that erasing an entry does not shift those still to be visited.
  for (size_t i = m_RunningList.size(); i-- > 0;) {
    const Weak<display::Animator> key = m_RunningList[i];
    const Ptr<display::Animator> animator = key.Get();
    if (animator && animator->CurrentState(0).normalizedTime < 1) continue;
    m_RunningList.erase(m_RunningList.begin() + static_cast<std::ptrdiff_t>(i));
    const Running running = m_RunningMap.GetOr(key);
    m_RunningMap.Remove(key);
    const Ptr<SceneObject> text = running.text.Get();
    // A text or animator destroyed while running leaves both collections and is not pooled.
    if (!animator || !text) continue;
    if (const Ptr<SceneObject> cache = m_Cache.Get()) text->SetParent(cache, Keep::LocalPose);
    PoolOf(running.critical).emplace_back(text);
  }
}

void FightFlyTextShow::OnLateUpdate() {
  for (const auto& [animator, running] : m_RunningMap) {
    if (const Ptr<SceneObject> text = running.text.Get()) KeepUpright(*text);
  }
}

}  // namespace project
