/*
 * Finds components around an item and ends items in stages. Destroy queues an item by due time,
 * DestroyDueItems passes those that are due to DestroyNow, and that calls Demolish. Buried items
 * stay referenced in a list until FreeDestroyedItems lets them go, which keeps their memory valid
 * meanwhile.
 */
#include "engine/scene/scene_item.h"

#include "engine/frame/frame.h"
#include "engine/scene/scene_object.h"

namespace engine {
namespace {

std::atomic<int64_t> s_LastItemId = 0;
/// By the scaled time at which they are due; equal times keep their order.
std::multimap<double, Weak<SceneItem>> s_Doomed;
std::vector<Ref<SceneItem>> s_Buried;

}  // namespace

DESCRIBE(SceneItem, "Engine");

SceneItem::SceneItem() : m_Id(++s_LastItemId) {}

// Relies on the transform being the first component, which SceneObject's constructor and
// ReplaceTransform ensure. The item must still have its owner.
Ptr<Transform> SceneItem::GetTransform() const { return static_cast<Transform*>(Owner()->m_Components.front().Get()); }

Ptr<Scene> SceneItem::GetScene() const { return m_Owner ? m_Owner->m_Scene : nullptr; }

// An object gives "Root/Child", a component on it adds its class in parentheses. A destroyed
// object has lost its owner, so it takes the second form too.
std::string SceneItem::ToString() const {
  if (m_Owner == this) return m_Owner->Path();
  return Format("{0} ({1})", m_Owner ? m_Owner->Path() : "<destroyed>", GetTypeInfo());
}

Ptr<Component> SceneItem::FindComponent(const TypeInfo& type) const {
  for (const Ref<Component>& component : Owner()->m_Components) {
    if (type.IsInstance(component.Get())) return component;
  }
  return nullptr;
}

// Serves First, whose visitor stops at a match, and All, whose visitor never stops. The starting
// object is visited even when inactive. Going down, a child's own switch is tested, so a dormant
// tree can be searched with Skip. Going up, the effective state is tested, so dormant parents are
// found only with Include.
void SceneItem::Search(Reach reach, Inactive inactive, Visitor visit, void* result) const {
  auto visitComponents = [&](const SceneObject& object) {
    return std::ranges::any_of(object.m_Components, [&](const auto& component) { return visit(*component, result); });
  };
  auto visitTree = [&](auto& self, const SceneObject& object) -> bool {
    return visitComponents(object) || std::ranges::any_of(object.m_Children.Items(), [&](const auto& child) {
             return (child->m_ActiveSelf || inactive == Inactive::Include) && self(self, *child);
           });
  };

  const SceneObject& start = *Owner();
  if (reach == Reach::Children) return void(visitTree(visitTree, start));
  if (visitComponents(start) || reach == Reach::Self) return;
  for (const SceneObject* object = start.m_Parent; object; object = object->m_Parent) {
    if ((object->m_Active || inactive == Inactive::Include) && visitComponents(*object)) return;
  }
}

// The list takes a reference before the tree drops its own, so pointers to the item can still be
// tested.
void SceneItem::Bury() {
  m_Dying = true;
  m_Owner = nullptr;
  MarkDestroyed();
  s_Buried.push_back(this);
}

// A negative delay counts as zero. At time 10, a delay of 2 makes the item due at 12.
void Destroy(Ptr<SceneItem> item, float delay) {
  if (item) s_Doomed.emplace(Frame::Time() + (delay > 0 ? delay : 0), item);
}

void DestroyNow(Ptr<SceneItem> item) {
  // The flag is set before an object's hooks run, so a hook that destroys its own object again
  // does nothing here.
  if (!item || item->m_Dying) return;
  Ref<SceneItem> held = item;
  held->Demolish();
}

void DestructionPasses::DestroyDueItems() {
  while (!s_Doomed.empty() && s_Doomed.begin()->first <= Frame::Time()) {
    // Taken out of the map before any hook runs, since hooks may queue more. What they queue
    // without delay is due at once and goes in this same loop.
    Weak<SceneItem> item = std::move(s_Doomed.extract(s_Doomed.begin()).mapped());
    Guarded([&] { DestroyNow(item); });
  }
}

void DestructionPasses::FreeDestroyedItems() {
  // A destructor may destroy more, into the list that has just been emptied. Both lists keep their room, so that a
  // large teardown does not grow them again each time.
  static std::vector<Ref<SceneItem>> freeing;
  // If freeing A destroys B, the first round frees A and buries B, and the second frees B.
  while (!s_Buried.empty()) {
    freeing.swap(s_Buried);
    freeing.clear();
  }
}

}  // namespace engine
