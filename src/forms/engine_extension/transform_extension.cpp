/*
 * Every walk here uses one recursive, depth-first search that stops at the first child its test
 * accepts. Visiting all descendants is the same search with a test that never accepts. The tag
 * searches run at once, while the layer list only stores its search for a later walk.
 */
#include "forms/engine_extension/transform_extension.h"

namespace forms {
namespace {

/// The first descendant that passes the test.
Ptr<SceneObject> FindDescendant(Ptr<SceneObject> root, const std::function<bool(Ptr<SceneObject>)>& test) {
  // The index moves on only past a child that survived its test. If child 0 of three is destroyed,
  // the next lookup at 0 gives the former child 1, so none is skipped.
  for (int index = 0; index < root->ChildCount();) {
    const Ptr<SceneObject> child = root->Child(index);
    if (test(child)) return child;
    if (!child) continue;  // destroyed: the next child stands in its place
    if (Ptr<SceneObject> found = FindDescendant(child, test)) return found;
    ++index;
  }
  return nullptr;
}

}  // namespace

void TransformExtension::ForeachChild(Ptr<SceneItem> transform, const std::function<void(Ptr<SceneObject>)>& visit) {
  // The comma yields false after each visit, so no child ends the search.
  FindDescendant(transform->Owner(), [&](Ptr<SceneObject> child) { return visit(child), false; });
}

void TransformExtension::SetChildrenActive(Ptr<SceneItem> transform, bool active) {
  ForeachChild(transform, [=](Ptr<SceneObject> child) { child->SetActive(active); });
}

void TransformExtension::DestroyChildren(Ptr<SceneItem> transform, float delayTime) {
  // With a positive delay the child still stands, so the walk enters it and schedules its
  // descendants too.
  ForeachChild(transform,
               [=](Ptr<SceneObject> child) { delayTime < 0 ? DestroyNow(child) : Destroy(child, delayTime); });
}

bool TransformExtension::IsParent(Ptr<SceneItem> transform, Ptr<SceneItem> target) {
  return transform && target && target->Owner()->IsWithin(transform->Owner());
}

Ptr<SceneObject> TransformExtension::FindWithTag(Ptr<SceneItem> transform, std::string_view tag) {
  return FindDescendant(transform->Owner(), [=](Ptr<SceneObject> child) { return child->Tag() == tag; });
}

TransformExtension::Objects TransformExtension::FindsWithTag(Ptr<SceneItem> transform, std::string_view tag) {
  Objects found;
  ForeachChild(transform, [&](Ptr<SceneObject> child) {
    if (child->Tag() == tag) found.push_back(child);
  });
  return found;
}

Ptr<SceneObject> TransformExtension::FindWithLayer(Ptr<SceneItem> transform, int32_t layer) {
  return FindDescendant(transform->Owner(), [=](Ptr<SceneObject> child) { return child->Layer() == layer; });
}

Descendants<SceneObject> TransformExtension::FindsWithLayer(Ptr<SceneItem> transform, int32_t layer) {
  // Captured by value, since the test runs after this call has returned.
  return Finds<SceneObject>(transform,
                            [=](Ptr<SceneObject> child) { return child->Layer() == layer ? child : nullptr; });
}

}  // namespace forms
