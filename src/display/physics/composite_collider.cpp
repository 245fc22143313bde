/*
 * Collects the areas of the colliders below it, in its own space, and merges them into outlines.
 * Merge is reached through Generate or, when automatic, through each GetPaths; it walks the
 * objects every time but computes outlines only when the collected input differs from m_Merged. As
 * GetPaths is const, the input and the outlines are mutable.
 */
#include "display/physics/composite_collider.h"

namespace display {

DESCRIBE(CompositeCollider, "Engine")
    .With(OnePerObject{})
    .With(Requires<PhysicsBody>())
    .Field(FIELD_AS(m_Automatic, "automatic"))
    .Field(FIELD_AS(m_VertexDistance, "vertexDistance"))
    .Field(FIELD_AS(m_OffsetDistance, "offsetDistance"));

const Contours& CompositeCollider::GetPaths() const {
  if (m_Automatic) Merge();
  return m_Outlines;
}

void CompositeCollider::OnEnabled() {
  Collider::OnEnabled();
  for (Ptr<Collider> collider : FindAllInChildren<Collider>()) collider->Invalidate();
}

void CompositeCollider::Merge() const {
  Input input{.vertexDistance = m_VertexDistance, .offsetDistance = m_OffsetDistance};
  GatherAreas(*Owner(), {}, input.areas);
  // The two distances are part of the comparison, so changing one of them also leads to new
  // outlines.
  if (input == m_Merged) return;

  Contours outlines;
  // Each collider's paths are oriented by themselves, before they join the others, so that nesting
  // within one collider is not confused with overlap between two.
  for (const Contours& area : input.areas) std::ranges::move(OrientedByNesting(area), std::back_inserter(outlines));
  m_Outlines = MergeOutlines(outlines, m_OffsetDistance, m_VertexDistance);
  // Stored before Invalidate, so that a merge started from there would find its input unchanged
  // and stop.
  m_Merged = std::move(input);
  Invalidate();
}

// Goes by each object's own switch and local pose, so that the result is the same wherever the composite is, and
// whether or not it is active.
void CompositeCollider::GatherAreas(const SceneObject& object, const Affine& space,
                                    std::vector<Contours>& areas) const {
  for (Ptr<Collider> collider : object.FindComponents<Collider>()) {
    if (!collider->Enabled() || !collider->UsedByComposite()) continue;
    // Only the area is taken along: the rounding of a box does not reach the outlines.
    if (ColliderShape shape = collider->ShapeIn(space); shape.IsUsable()) areas.push_back(std::move(shape.area));
  }
  for (const Ref<SceneObject>& child : object.ChildrenView()) {
    // A child with a body of its own is left out together with everything below it.
    if (!child->ActiveSelf() || child->FindComponent<PhysicsBody>()) continue;
    const Transform& pose = *child->GetTransform();
    GatherAreas(*child, space * Affine::FromPose(pose.LocalPosition(), pose.LocalAngles(), pose.LocalScale()), areas);
  }
}

}  // namespace display
