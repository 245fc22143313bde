/*
 * Copies object trees and records through their described fields. The shape comes first, with
 * blank components and a map from each original to its copy; then the fields are copied, and
 * pointers into the tree are led to the copies through that map. Other pointers keep their target,
 * except strong ones to polymorphic records, which are cloned. The copy joins a parent or scene
 * only when all this is done.
 */
#include "engine/scene/instantiate.h"

namespace engine {
namespace {

const TypeInfo& ExactTypeOf(const Reflected& object) {
  const TypeInfo& type = object.GetTypeInfo();
  // A class without its own REFLECTED would report its base's type, and the copy would be a base
  // object lacking the derived part.
  if (type.Id() != typeid(object)) throw Error(Format("{0} is not REFLECTED", ReadableName(typeid(object))));
  return type;
}

class Cloner {
 public:
  Ref<SceneObject> CloneTree(const SceneObject& original) {
    Ref<SceneObject> copy = CopyShape(original);
    for (auto [from, to] : m_Components) CopyFields(*from, *to);
    // A loop of its own, so that when a hook runs, the fields of every component in the tree are
    // already copied.
    for (auto [from, to] : m_Components) to->NotifyFieldsChanged();
    return copy;
  }

  Ref<Reflected> CloneRecord(const Reflected& original) {
    Ref<Reflected> copy = ExactTypeOf(original).Create();
    CopyFields(original, *copy);
    return copy;
  }

  RefCounted* CopyOf(RefCounted* original) const {
    auto found = m_Copies.find(original);
    // What is not in the map comes back unchanged: null, or a target outside the copied tree.
    return found == m_Copies.end() ? original : found->second;
  }

 private:
  /// Objects and blank components first, so that every reference has something to lead to.
  Ref<SceneObject> CopyShape(const SceneObject& original) {
    Ref<SceneObject> copy = SceneObject::CreateDormant(original.Name());
    copy->SetTag(original.Tag());
    copy->SetLayer(original.Layer());
    copy->SetActive(original.ActiveSelf());
    m_Copies.emplace(&original, copy.Get());
    for (const Ref<Component>& component : original.ComponentsView()) {
      Component* blank = copy->AttachComponent(ExactTypeOf(*component)).Get();
      m_Copies.emplace(component.Get(), blank);
      m_Components.emplace_back(component.Get(), blank);
    }
    for (const Ref<SceneObject>& child : original.ChildrenView()) CopyShape(*child)->SetParent(copy, Keep::LocalPose);
    return copy;
  }

  void CopyFields(const Reflected& from, Reflected& to) {
    for (const FieldInfo* field : from.GetTypeInfo().Fields()) Copy(field->Type(), field->In(from), field->In(to));
  }

  void Copy(const TypeInfo& type, const void* from, void* to) {
    switch (type.Kind()) {
      case TypeKind::Pointer: {
        RefCounted* target = type.GetPointer(from);
        // A null pointer casts to null and is then copied as null. Records are not entered in the
        // map, so two strong pointers to one record get a clone each.
        const auto* owned = type.IsWeak() ? nullptr : dynamic_cast<const PolymorphicRecord*>(target);
        // The temporary Ref keeps the clone alive until SetPointer has returned.
        return type.SetPointer(to, owned ? CloneRecord(*owned).Get() : CopyOf(target));
      }
      case TypeKind::Array:
      case TypeKind::Optional:
        // Resized first, so that each element has a place to be copied into.
        type.Resize(to, type.Count(from));
        for (size_t i = 0; i < type.Count(from); ++i)
          Copy(type.Element(), type.ElementAt(from, i), type.ElementAt(to, i));
        return;
      case TypeKind::Record:
        for (const FieldInfo* field : type.Fields()) Copy(field->Type(), field->InRecord(from), field->InRecord(to));
        return;
      default:
        return type.Assign(to, from);
    }
  }

  std::unordered_map<const RefCounted*, RefCounted*> m_Copies;
  std::vector<std::pair<const Component*, Component*>> m_Components;
};

void BringToLife(SceneObject& copy, Ptr<SceneObject> parent) {
  parent ? copy.SetParent(parent, Keep::LocalPose) : copy.MoveToScene(Scene::Active());
}

}  // namespace

Ref<SceneObject> CloneDormant(Ptr<const SceneObject> original) {
  if (!original) ThrowAbsent("scene object");
  return Cloner().CloneTree(*original);
}

Ptr<SceneObject> Instantiate(Ptr<const SceneObject> original, Ptr<SceneObject> parent) {
  Ref<SceneObject> copy = CloneDormant(original);
  BringToLife(*copy, parent);
  return copy;
}

Ptr<Component> InstantiateWith(Ptr<const Component> component, Ptr<SceneObject> parent) {
  Cloner cloner;
  Ref<SceneObject> copy = cloner.CloneTree(*component->Owner());
  // The map outlives CloneTree, so it can still lead from the component to its counterpart in the
  // copy. The const_cast only serves the lookup.
  auto* counterpart = static_cast<Component*>(cloner.CopyOf(const_cast<Component*>(component.Get())));
  BringToLife(*copy, parent);
  return counterpart;
}

// The map is empty here, so pointers to scene objects and components keep their targets, while
// owned records are still cloned.
Ref<Reflected> CloneFields(const Reflected& original) { return Cloner().CloneRecord(original); }

}  // namespace engine
