/*
 * Plays short tweens on an object that appears or is pressed, and rescales list items directly on
 * each update. For entering, the base class finishes older tweens, the derived Play puts the
 * object at its start and returns the tween back to rest, and the base then applies the curve. For
 * pressing, touch handlers hooked up on enabling lead to one scaling helper, and disabling unhooks
 * them.
 */
#include "project/effect/object_effects.h"

#include "display/tween/tween.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "forms/touch/touch_util.h"

namespace project {
namespace {

// Zero or a negative duration becomes 0.01 and 5 becomes 2. Its callers run it at creation only,
// so a duration assigned later is used as it is.
float ClampDuration(float seconds) { return std::clamp(seconds, 0.01f, 2.f); }

void Ease(Tween& tween, const Curve& curve) {
  if (!curve.IsEmpty()) tween.SetEase(curve);
}

}  // namespace

// Entering

void ObjectEnterEffect::OnCreated() {
  duration = ClampDuration(duration);
  if (!go && altParentNode) go = Owner()->Parent();
}

void ObjectEnterEffect::OnEnabled() {
  const Ptr<SceneObject> object = go;
  if (!object) return;
  const Ptr<Transform> transform = object->GetTransform();
  // Must come before Play, which takes the transform's present value as the resting one. A pop cut
  // off at 0.75 of its height would otherwise make 0.75 the new rest.
  Tweens::CompleteAll(transform, false);
  const Ref<Tween> tween = Play(*transform);
  Ease(*tween, animationCurve);
}

// With a rest of (2, 2, 2) and the default beginScale, it starts at (2, 1, 2).
Ref<Tween> ObjectEnterEffectPop::Play(Transform& transform) {
  const Vec3 rest = transform.LocalScale();
  transform.SetLocalScale(rest * beginScale);
  return Tweens::ScaleLocal(&transform, rest, duration);
}

Ref<Tween> ObjectEnterEffectSlide::Play(Transform& transform) {
  const Vec3 rest = transform.Position();
  transform.SetPosition(rest + enterOffset);
  return Tweens::Move(&transform, rest, duration);
}

DESCRIBE(ObjectEnterEffect, "Project.Effect")
    .Field(FIELD(go))
    .Field(FIELD(altParentNode))
    .Field(FIELD(duration))
    .Field(FIELD(animationCurve));
DESCRIBE(ObjectEnterEffectPop, "Project.Effect").Field(FIELD(beginScale));
DESCRIBE(ObjectEnterEffectSlide, "Project.Effect").Field(FIELD(enterOffset));

// Pressing

void ObjectPressEffectScale::OnCreated() {
  downDuration = ClampDuration(downDuration);
  upDuration = ClampDuration(upDuration);
  m_OriginalScale = GetTransform()->LocalScale();
}

void ObjectPressEffectScale::OnEnabled() {
  if (altParentNode) {
    if (!monitorGO) monitorGO = Owner()->Parent();
    if (!effectGO) effectGO = Owner()->Parent();
  }
  // Kept apart from monitorGO so that disabling unhooks the same object even if monitorGO has
  // changed meanwhile.
  m_Bound = monitorGO;
  if (const Ptr<SceneObject> monitor = m_Bound) {
    TouchUtil::OnUp(monitor, {this, &ObjectPressEffectScale::OnPointerUp}, {}, true);
    TouchUtil::OnDown(monitor, {this, &ObjectPressEffectScale::OnPointerDown}, {}, true);
  }
}

void ObjectPressEffectScale::OnDisabled() {
  if (const Ptr<SceneObject> monitor = m_Bound) {
    TouchUtil::OffUp(monitor, {this, &ObjectPressEffectScale::OnPointerUp});
    TouchUtil::OffDown(monitor, {this, &ObjectPressEffectScale::OnPointerDown});
  }
  m_Bound = nullptr;
}

// Both callers pass a target derived from the stored scale, not the present one, so quick presses
// do not add up. The pointer handlers hand on its false when there is no effectGO.
bool ObjectPressEffectScale::ScaleTo(Vec3 scale, float seconds) {
  const Ptr<SceneObject> effect = effectGO;
  if (!effect) return false;
  const Ptr<Transform> transform = effect->GetTransform();
  Tweens::CompleteAll(transform, false);
  Ease(*Tweens::ScaleLocal(transform, scale, seconds), animationCurve);
  return true;
}

DESCRIBE(ObjectPressEffectScale, "Project.Effect")
    .Field(FIELD(monitorGO))
    .Field(FIELD(effectGO))
    .Field(FIELD(altParentNode))
    .Field(FIELD(downScale))
    .Field(FIELD(downDuration))
    .Field(FIELD(upDuration))
    .Field(FIELD(animationCurve));

// Focus scale

void ListEffectFocusScale::OnCreated() {
  if (originalTransform) m_OriginalScale = originalTransform->LocalScale();
}

// With the default settings an item 50 away gets t = 0.5 and a height factor of 0.9; from 100 on
// it stays at 0.8. Distances are between world positions.
void ListEffectFocusScale::OnUpdate() {
  const Ptr<SceneObject> content = listContentObject;
  if (!content) return;
  const Vec3 focus = GetTransform()->Position();
  for (const Ptr<SceneObject>& item : content->Children()) {
    const Ptr<Transform> transform = item->GetTransform();
    const float t = std::clamp((transform->Position() - focus).Length() / maxDistance, 0.f, 1.f);
    transform->SetLocalScale((closestScale + (farthestScale - closestScale) * t) * m_OriginalScale);
  }
}

DESCRIBE(ListEffectFocusScale, "Project.Effect")
    .Field(FIELD(listContentObject))
    .Field(FIELD(maxDistance))
    .Field(FIELD(closestScale))
    .Field(FIELD(farthestScale))
    .Field(FIELD(originalTransform));

}  // namespace project
