#pragma once

#include "engine/scene/scene_object.h"

namespace engine {

/// A dormant copy of a subtree, be it a template or live. Only authored fields are copied. References to things inside
/// the subtree lead to their copies; other references are kept.
Ref<SceneObject> CloneDormant(Ptr<const SceneObject> original);

/// A copy under `parent`, or at the root of the active scene, with the original's name and local pose. If it is active
/// there, its components are created and enabled inside the call.
Ptr<SceneObject> Instantiate(Ptr<const SceneObject> original, Ptr<SceneObject> parent = nullptr);

/// Instantiates the component's whole object, and returns the component's copy.
Ptr<Component> InstantiateWith(Ptr<const Component> component, Ptr<SceneObject> parent = nullptr);

/// A new object of the same class with the same authored fields: for data assets and polymorphic records.
Ref<Reflected> CloneFields(const Reflected& original);

}  // namespace engine
