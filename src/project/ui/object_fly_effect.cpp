/*
 * Hands out flying objects by template name, moves each towards a receptor frame by frame, and
 * collects them again on arrival. Take records the template name and the root object on the
 * effect, and Land uses both to file the object under that name in s_ObjectMap, where the next
 * Take looks first. Receptors list themselves in a shared vector that the effects search by key.
 */
#include "project/ui/object_fly_effect.h"

#include "engine/render/components/camera.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "orvanta/asset/asset_manager.h"
#include "orvanta/form/form_manager.h"
#include "orvanta/time/time.h"

namespace project {

void ObjectFlyEffectReceptor::OnCreated() { m_Instances.emplace_back(this); }

void ObjectFlyEffectReceptor::OnDestroyed() {
  std::erase_if(m_Instances, [this](const Weak<ObjectFlyEffectReceptor>& each) { return !each || each.Is(this); });
}

DESCRIBE(ObjectFlyEffectReceptor, "Project.Effect").Field(FIELD(isUICoordinates)).Field(FIELD(templates));

void ObjectFlyEffect::Take(std::string_view templateName, Callback<void(Ptr<SceneObject>)> callback) {
  if (templateName.empty()) return;
  // Copied, because the load may finish after the caller's view of the name has ended.
  const std::string name(templateName);
  if (std::vector<Weak<SceneObject>>* idle = s_ObjectMap.Find(name)) {
    // An idle object that something else destroyed meanwhile is no longer there to give.
    while (!idle->empty()) {
      const Ptr<SceneObject> object = idle->back();
      idle->pop_back();
      if (!object) continue;
      object->SetActive(true);
      callback(object);
      return;
    }
  }
  AssetManager::InstantiateAssetAsync(name, [name, callback](Ptr<SceneObject> instance) {
    if (const Ptr<ObjectFlyEffect> effect = instance->FindInChildren<ObjectFlyEffect>(Inactive::Include)) {
      instance->MoveToScene(Scene::Persistent());
      // The name marks the object as pooled. One that did not come through here has none, and Land
      // destroys it.
      effect->m_TemplateName = name;
      effect->m_Object = instance;
    }
    callback(instance);
  });
}

size_t ObjectFlyEffect::PooledCount(std::string_view templateName) {
  const std::vector<Weak<SceneObject>>* idle = s_ObjectMap.Find(std::string(templateName));
  return idle ? static_cast<size_t>(std::ranges::count_if(*idle, [](const auto& each) { return bool(each); })) : 0;
}

// Set on enabling and not moved on by OnUpdate, so elapsed is the whole time since then, including
// any wait for a receptor.
void ObjectFlyEffect::OnEnabled() { m_LastTime = Time::NowMillisecond(); }

void ObjectFlyEffect::OnUpdate() {
  if (!m_Receptor) {
    for (const Weak<ObjectFlyEffectReceptor>& each : ObjectFlyEffectReceptor::Instances()) {
      if (each && std::ranges::find(each->templates, receptorKey) != each->templates.end()) {
        m_Receptor = each;
        break;
      }
    }
    if (!m_Receptor) return;
  }
  const Vec3 target = TargetPoint(*m_Receptor);
  const Ptr<Transform> transform = GetTransform();
  const Vec3 at = transform->Position();
  const float distance = (target.XY() - at.XY()).Length();
  const double elapsed = static_cast<double>(Time::NowMillisecond() - m_LastTime) / 1000.0;
  // The step is flyVelocity times the whole elapsed time, so it grows. At velocity 10 with 100
  // left, f after 1 s is 0.1 and the object moves 10. A distance of 0 gives infinity, which avoids
  // the division and lands at once.
  const double f = distance > 0 ? flyVelocity * elapsed / distance : std::numeric_limits<double>::infinity();
  if (f < 1) {
    const float share = std::clamp(static_cast<float>(f), 0.f, 1.f);
    transform->SetPosition(at + (target - at) * share);
    return;
  }
  Land();
}

Vec3 ObjectFlyEffect::TargetPoint(const ObjectFlyEffectReceptor& receptor) const {
  const Vec3 point = receptor.GetTransform()->Position();
  const Ptr<Camera> camera = Camera::Main();
  if (!receptor.isUICoordinates || !camera) return point;
  const Vec2 design = FormManager::Resolution;
  const Vec2 screen = FormManager::ScreenResolution;
  if (design.x == 0 || design.y == 0) return point;
  // Moves the origin from the centre of the design area to its corner, then scales to the screen.
  // With a design of 1000 x 500 and a screen of 2000 x 1000, (100, 50) becomes (1200, 600).
  return camera->ScreenToWorld(
      {(point.x + design.x * 0.5f) * screen.x / design.x, (point.y + design.y * 0.5f) * screen.y / design.y, point.z});
}

void ObjectFlyEffect::Land() {
  if (m_TemplateName.empty()) {
    DestroyNow(Owner());
    return;
  }
  const Ptr<SceneObject> object = m_Object;
  if (!object) return;
  // Switching off here and on again in Take is what runs OnEnabled and restarts the clock for the
  // next flight.
  object->SetActive(false);
  s_ObjectMap[m_TemplateName].emplace_back(object);
}

// receptorKey is described as "m_Template", but it is matched with receptors; the pool's key is
// m_TemplateName.
DESCRIBE(ObjectFlyEffect, "Project.Effect")
    .Field(FIELD_AS(receptorKey, "m_Template"))
    .Field(FIELD_AS(flyVelocity, "m_FlyVelocity"));

}  // namespace project
