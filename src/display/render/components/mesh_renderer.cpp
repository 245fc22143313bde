/*
 * Hands its mesh to the draw list once per slot, so a renderer without materials still draws once.
 */
#include "display/render/components/mesh_renderer.h"

namespace display {

DESCRIBE(MeshRenderer, "Engine");

Mesh& MeshRenderer::EditMesh() {
  if (!mesh) mesh = Make<SharedMesh>();
  return mesh->Edit();
}

void MeshRenderer::Draw(DrawList& list, const View&) {
  if (!mesh) return;
  for (int slot = 0; slot < SlotCount(); ++slot) list.Add(mesh->Read(), ToWorld(), PaintOf(slot));
}

}  // namespace display
