/*
 * Builds the mesh of a sprite, or of a plain rectangle when there is none. BuildMesh picks between
 * a single quad, a partial fill and a grid of up to nine pieces. Quads and fills go through
 * Picture, which turns one fraction into both a position and a texture coordinate, so a cut piece
 * shows the matching part of the sprite. Setters mark the mesh dirty only on a real change, and
 * the layout too where the measured size may differ.
 */
#include "display/ui/graphics/image.h"

namespace display {
namespace {

constexpr float kReferencePixelsPerUnit = 100;
constexpr Rect kUnitSquare{0, 0, 1, 1};

/// A picture, for cutting pieces out of by fractions of its sides.
struct Picture {
  Vertex At(Vec2 fraction) const {
    return {ToVec3(rect.Min() + rect.Size() * fraction), uv.Min() + uv.Size() * fraction, color};
  }
  void AddPiece(Mesh& mesh, Vec2 min, Vec2 max) const {
    mesh.AddQuad({At(min), At({min.x, max.y}), At(max), At({max.x, min.y})});
  }
  /// From the top, clockwise when `turn` is 1 and counter-clockwise when it is -1.
  void AddSector(Mesh& mesh, float degrees, float turn) const {
    auto addRimPoint = [&](float angle) {
      // Dividing by the larger component pushes the ray out to the edge of the square. At 45
      // degrees clockwise the ray (0.71, 0.71) becomes (0.5, 0.5), which lands on the corner at
      // fraction (1, 1).
      const Vec2 ray = Vec2::FromDegrees(90 - turn * angle);
      return mesh.AddVertex(At(Vec2{0.5f, 0.5f} + ray * (0.5f / std::max(std::abs(ray.x), std::abs(ray.y)))));
    };
    const uint32_t center = mesh.AddVertex(At({0.5f, 0.5f}));
    uint32_t last = addRimPoint(0);
    // The square's corners lie 45, 135, 225 and 315 degrees from the top, and the fan needs a rim
    // point at each one it passes. For 100 degrees the points are 0, 45 and 100, giving two
    // triangles; a full turn takes five.
    for (float corner = 45; corner - 90 < degrees; corner += 90) {
      const uint32_t next = addRimPoint(std::min(corner, degrees));
      mesh.AddTriangle(center, std::exchange(last, next), next);
    }
  }
  void AddFill(Mesh& mesh, FillMethod method, float amount) const {
    switch (method) {
      case FillMethod::FromLeft:
        return AddPiece(mesh, {0, 0}, {amount, 1});
      case FillMethod::FromRight:
        return AddPiece(mesh, {1 - amount, 0}, {1, 1});
      case FillMethod::FromBottom:
        return AddPiece(mesh, {0, 0}, {1, amount});
      case FillMethod::FromTop:
        return AddPiece(mesh, {0, 1 - amount}, {1, 1});
      case FillMethod::Clockwise:
        return AddSector(mesh, 360 * amount, 1);
      case FillMethod::CounterClockwise:
        return AddSector(mesh, 360 * amount, -1);
    }
  }

  Rect rect;
  Rect uv;
  Rgba32 color;
};

/// The four lines that cut a length into border, middle and border. Borders that do not fit shrink together.
std::array<float, 4> SliceLines(float start, float length, float low, float high) {
  // Borders of 20 and 40 in a length of 30 are halved to 10 and 20, giving lines at 0, 10, 10 and
  // 30 with no middle left. In a length of 100 they keep their size: 0, 20, 60, 100.
  const float squeeze = low + high > length ? length / (low + high) : 1;
  const float first = start + low * squeeze;
  // The maximum keeps rounding from putting the third line before the second.
  return {start, first, std::max(first, start + length - high * squeeze), start + length};
}

}  // namespace

DESCRIBE_ENUM(ImageType, "Engine", Simple, Sliced, Filled);
DESCRIBE_ENUM(FillMethod, "Engine", FromLeft, FromRight, FromBottom, FromTop, Clockwise, CounterClockwise);
DESCRIBE(Image, "Engine")
    .Field(FIELD_AS(m_Sprite, "sprite"))
    .Field(FIELD_AS(m_Type, "imageType"))
    .Field(FIELD_AS(m_PreserveAspect, "preserveAspect"))
    .Field(FIELD_AS(m_FillMethod, "fillMethod"))
    .Field(FIELD_AS(m_FillAmount, "fillAmount"));

void Image::SetSprite(Ref<Sprite> sprite) {
  if (Same(m_Sprite, sprite)) return;
  m_Sprite = std::move(sprite);
  SetMeshDirty();
  SetLayoutDirty();
}

void Image::SetType(ImageType type) {
  if (std::exchange(m_Type, type) == type) return;
  SetMeshDirty();
  SetLayoutDirty();
}

void Image::SetPreserveAspect(bool preserve) {
  // MeasureLayout does not depend on this setting, so the layout stays valid.
  if (std::exchange(m_PreserveAspect, preserve) != preserve) SetMeshDirty();
}

void Image::SetFillMethod(FillMethod method) {
  if (std::exchange(m_FillMethod, method) != method) SetMeshDirty();
}

void Image::SetFillAmount(float amount) {
  const float before = FillAmount();
  m_FillAmount = amount;
  // Compared through FillAmount, which is what the mesh is built from, so a new raw value that
  // reads the same costs no rebuild.
  if (FillAmount() != before) SetMeshDirty();
}

// Callers must have checked that there is a sprite. At 50 pixels per unit, one sprite pixel takes
// 100 / 50 = 2 units.
float Image::UnitsPerPixel() const { return kReferencePixelsPerUnit / m_Sprite->PixelsPerUnit(); }

Vec2 Image::NativeSize() const { return m_Sprite ? m_Sprite->TextureRect().Size() * UnitsPerPixel() : Vec2(); }

LayoutSizes Image::MeasureLayout(Axis axis) {
  if (!m_Sprite || m_Type != ImageType::Sliced) return {.preferred = Along(NativeSize(), axis)};
  const SpriteBorder& border = m_Sprite->Border();
  // A sliced image asks for its borders alone, since the middle can shrink to nothing: borders of
  // 10 and 20 pixels at one unit per pixel prefer a width of 30.
  return {.preferred = Along({border.left + border.right, border.bottom + border.top}, axis) * UnitsPerPixel()};
}

Rect Image::PictureRect() const {
  const RectTransform& transform = *GetRectTransform();
  if (!m_Sprite || !m_PreserveAspect) return transform.LocalRect();
  const Vec2 ratio = transform.Size() / NativeSize();
  // The smaller ratio makes the whole picture fit. A 50 by 50 sprite in a 200 by 100 rectangle has
  // ratios 4 and 2, so it is drawn 100 by 100.
  const Vec2 size = NativeSize() * std::min(ratio.x, ratio.y);
  // The local origin is the pivot, so the leftover room is shared out by it: a width of 100 runs
  // from -50 to 50 at pivot 0.5, and from 0 to 100 at pivot 0.
  return Rect::FromMinMax(-size * transform.Pivot(), size * (Vec2::One() - transform.Pivot()));
}

void Image::BuildMesh(Mesh& mesh) {
  if (GetRectTransform()->LocalRect().IsEmpty()) return;
  if (m_Type == ImageType::Sliced && m_Sprite) return BuildSliced(mesh);

  const Picture picture{PictureRect(), m_Sprite ? m_Sprite->Uv() : kUnitSquare, Rgba32::From(Color())};
  // A sliced image without a sprite also ends here, as a plain quad. A full fill takes the quad
  // instead of a fan, and an amount of 0 leaves the mesh empty.
  if (m_Type != ImageType::Filled || FillAmount() == 1) return picture.AddPiece(mesh, {0, 0}, {1, 1});
  if (FillAmount() > 0) picture.AddFill(mesh, m_FillMethod, FillAmount());
}

void Image::BuildSliced(Mesh& mesh) const {
  const Rect &rect = GetRectTransform()->LocalRect(), &uv = m_Sprite->Uv();
  // The names bind by position, so they must follow the order of SpriteBorder's members.
  const auto [left, bottom, right, top] = m_Sprite->Border();
  const float unit = UnitsPerPixel();
  // Texture coordinates per sprite pixel: 64 pixels across a uv width of 0.25 make a 16-pixel
  // border 0.0625 wide.
  const Vec2 texel = uv.Size() / m_Sprite->TextureRect().Size();
  const auto xs = SliceLines(rect.x, rect.width, left * unit, right * unit);
  const auto ys = SliceLines(rect.y, rect.height, bottom * unit, top * unit);
  const auto us = SliceLines(uv.x, uv.width, left * texel.x, right * texel.x);
  const auto vs = SliceLines(uv.y, uv.height, bottom * texel.y, top * texel.y);

  // Neighbours take their corners from the same numbers, so there can be no seam between them.
  const Rgba32 color = Rgba32::From(Color());
  auto corner = [&](int column, int row) { return Vertex{{xs[column], ys[row], 0}, {us[column], vs[row]}, color}; };
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      // A border of 0 puts two lines on exactly the same number, and a squeezed middle can do so
      // too; such pieces have no area.
      if (xs[column] == xs[column + 1] || ys[row] == ys[row + 1]) continue;
      mesh.AddQuad(
          {corner(column, row), corner(column, row + 1), corner(column + 1, row + 1), corner(column + 1, row)});
    }
  }
}

}  // namespace display
