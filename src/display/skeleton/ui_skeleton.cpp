/*
 * Draws the skeleton's pieces in a canvas and takes part in the canvas's mesh updates. The mesh
 * built here holds a single quad around the bounds, while Submit hands over the pieces themselves.
 */
#include "display/skeleton/ui_skeleton.h"

#include "display/animation/animator.h"

namespace display {

DESCRIBE(UISkeleton, "Engine").Field(FIELD(pixelsPerUnit));

void UISkeleton::Describe(DescriptionOf<Self> type) { DescribePlayer<Self>(type); }

void UISkeleton::OnEnabled() {
  Graphic::OnEnabled();
  StartStepping();
}

void UISkeleton::OnFieldsChanged() {
  SetMeshDirty();
  CheckPlayerFields();
}

void UISkeleton::BuildMesh(Mesh& mesh) {
  if (GetSkeleton()) mesh.AddQuad(TransformBounds(ToCanvasUnits(), GetSkeleton()->LocalBounds()).XY(), {}, {});
}

void UISkeleton::Submit(DrawList& list, const Affine& toWorld, Rgba tint) {
  if (!GetSkeleton()) return;
  // A material set on the component replaces that of every piece; the default one counts as not
  // set.
  const bool hasOwnMaterial = !Same(GetMaterial(), Material::Default());
  for (const Skeleton::Piece& piece : GetSkeleton()->Pieces()) {
    const Paint paint{.material = (hasOwnMaterial ? GetMaterial() : piece.material).Get(),
                      .texture = piece.texture.Get()};
    list.Add(piece.mesh, toWorld * ToCanvasUnits(), paint, tint * Color());
  }
}

}  // namespace display
