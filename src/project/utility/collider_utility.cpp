/*
 * Copies the settings of one collider onto another of the same type. CopyFrom turns away null and
 * mismatched pairs; CopyColliderShape then picks the kind, takes over the surface and flags
 * through CopyShared, and sets that kind's own dimensions.
 */
#include "project/utility/collider_utility.h"

namespace project {
namespace {

void CopyShared(Ptr<Collider> collider, Ptr<const Collider> other) {
  collider->SetSurface(other->Surface());
  collider->SetTrigger(other->IsTrigger());
  collider->SetUsedByEffector(other->UsedByEffector());
}

/// Other kinds of collider are left as they are.
void CopyColliderShape(Ptr<Collider> collider, Ptr<const Collider> other) {
  if (Ptr<CircleCollider> circle = As<CircleCollider>(collider)) {
    CopyShared(collider, other);
    circle->SetRadius(Cast<CircleCollider>(other)->Radius());
    circle->SetOffset(other->Offset());
  } else if (Ptr<BoxCollider> box = As<BoxCollider>(collider)) {
    CopyShared(collider, other);
    box->SetOffset(other->Offset());
    box->SetSize(Cast<BoxCollider>(other)->Size());
    box->SetEdgeRadius(Cast<BoxCollider>(other)->EdgeRadius());
  } else if (Ptr<PolygonCollider> polygon = As<PolygonCollider>(collider)) {
    CopyShared(collider, other);
    polygon->SetOffset(other->Offset());
    const Contours& paths = Cast<PolygonCollider>(other)->GetPaths();
    for (int i = 0; i < std::ssize(paths); ++i) polygon->SetPath(i, paths[i]);
  }
}

}  // namespace

void ColliderUtility::CopyFrom(Ptr<Collider> collider, Ptr<const Collider> other) {
  // The types must be equal because CopyColliderShape tests only the type of `collider` and then
  // casts `other` to the same one.
  if (!collider || !other || collider->GetTypeInfo() != other->GetTypeInfo()) return;
  CopyColliderShape(collider, other);
}

}  // namespace project
