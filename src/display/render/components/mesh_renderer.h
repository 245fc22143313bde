#pragma once

#include "display/common.h"
#include "display/render/components/renderer.h"

namespace display {

/// Draws a mesh that code has made, once with each of its materials.
class MeshRenderer : public Renderer {
  REFLECTED(MeshRenderer);

 public:
  Ref<SharedMesh> mesh;

  /// The mesh, to be changed; an empty one is made if there is none. Others that show it see the change.
  Mesh& EditMesh();

  Bounds LocalBounds() const override { return mesh ? mesh->LocalBounds() : Bounds{}; }
  void Draw(DrawList& list, const View& view) override;
};

}  // namespace display
