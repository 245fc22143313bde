#include "display/ui/graphics/raw_image.h"

namespace display {

DESCRIBE(RawImage, "Engine").Field(FIELD_AS(m_Texture, "texture")).Field(FIELD_AS(m_UvRect, "uvRect"));

void RawImage::SetUvRect(const Rect& uv) {
  if (std::exchange(m_UvRect, uv) != uv) SetMeshDirty();
}

void RawImage::BuildMesh(Mesh& mesh) {
  const Rect& rect = GetRectTransform()->LocalRect();
  if (!rect.IsEmpty()) mesh.AddQuad(rect, m_UvRect, Rgba32::From(Color()));
}

}  // namespace display
