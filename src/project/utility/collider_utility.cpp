#include "project/utility/collider_utility.h"

namespace project {
namespace {

/// False for a kind of collider that is not copied.
bool CopyColliderShape(Ptr<Collider> collider, Ptr<const Collider> other) {
  if (Ptr<CircleCollider> circle = As<CircleCollider>(collider)) {
    circle->SetRadius(Cast<CircleCollider>(other)->Radius());
  } else if (Ptr<BoxCollider> box = As<BoxCollider>(collider)) {
    box->SetSize(Cast<BoxCollider>(other)->Size());
    box->SetEdgeRadius(Cast<BoxCollider>(other)->EdgeRadius());
  } else if (Ptr<PolygonCollider> polygon = As<PolygonCollider>(collider)) {
    const Contours& paths = Cast<PolygonCollider>(other)->GetPaths();
    for (int i = 0; i < std::ssize(paths); ++i) polygon->SetPath(i, paths[i]);
  } else {
    return false;
  }
  return true;
}

}  // namespace

void ColliderUtility::CopyFrom(Ptr<Collider> collider, Ptr<const Collider> other) {
  if (!collider || !other || collider->GetTypeInfo() != other->GetTypeInfo()) return;
  if (!CopyColliderShape(collider, other)) return;
  collider->SetOffset(other->Offset());
  collider->SetSurface(other->Surface());
  collider->SetTrigger(other->IsTrigger());
}

}  // namespace project
