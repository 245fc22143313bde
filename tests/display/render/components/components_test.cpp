/*
 * Checks the shape, bounds and drawn pixels of lines, meshes and sprites, and how the camera maps
 * between world and screen. The line mesh is first tested as bare triangles, by asking whether
 * points just inside and just outside its outline are covered. The Drawing tests set up objects,
 * draw a frame and read single pixels of the bitmap. The WithoutDevice tests cover what is
 * computed with no graphics device: the camera's view height, bounds and visibility.
 */
#include "display/common.h"
#include "display/render/components/line_mesh.h"
#include "display/render/components/line_renderer.h"
#include "display/render/components/mesh_renderer.h"
#include "display/render/drawing.h"
#include "display/render/frame_renderer.h"
#include "display/render/screen.h"

namespace display {
namespace {

/// Whether a triangle of the mesh holds the point, edges included.
bool Covers(const Mesh& mesh, Vec2 point) {
  // Adding to the index, rather than taking 2 from the unsigned size, keeps an empty mesh from
  // wrapping round to a huge count.
  for (size_t first = 0; first + 2 < mesh.indices.size(); first += 3) {
    const auto corner = [&](size_t k) { return mesh.vertices.at(mesh.indices[first + k]).position.XY(); };
    const Vec2 a = corner(0), b = corner(1), c = corner(2);
    // A cross product: positive when the point lies left of the edge, negative when right of it,
    // zero on its line.
    const auto side = [&](Vec2 from, Vec2 to) {
      return (to.x - from.x) * (point.y - from.y) - (to.y - from.y) * (point.x - from.x);
    };
    const float ab = side(a, b), bc = side(b, c), ca = side(c, a);
    // Equal signs on the three sides mean inside. Both signs are accepted, so the triangle's
    // winding does not matter, and zero fits either.
    if ((ab >= 0 && bc >= 0 && ca >= 0) || (ab <= 0 && bc <= 0 && ca <= 0)) return true;
  }
  return false;
}

TEST(LineMesh, RoundEndsAndCornersCoverTheirWholeArcAndNoMore) {
  const LineStyle round{.startWidth = 2, .endWidth = 2, .capVertices = 32, .cornerVertices = 32};
  Mesh straight;
  const Vec3 ends[] = {{0, 0}, {10, 0}};
  AddLine(straight, ends, round);
  // Points 0.9 from an end lie on its cap, to the very last slice of each; 1.1 from it, outside.
  for (const Vec2 inside : {Vec2{-0.9f, 0}, {-0.6f, 0.6f}, {-0.03f, -0.9f}, {10.9f, 0}, {10.03f, 0.9f}, {5, 0.9f}}) {
    EXPECT_TRUE(Covers(straight, inside)) << inside.ToString();
  }
  // The point (-0.8, 0.8) is 1.13 from the end: a square cap would cover it, a round one of radius
  // 1 does not.
  for (const Vec2 outside : {Vec2{-1.1f, 0}, {-0.8f, 0.8f}, {11.1f, 0}, {5, 1.1f}}) {
    EXPECT_FALSE(Covers(straight, outside)) << outside.ToString();
  }

  // A straight line has no corner; a bent one rounds the outside of its bend.
  Mesh flat, bent;
  AddLine(flat, ends, {.startWidth = 2, .endWidth = 2, .cornerVertices = 8});
  // Six indices are two triangles, the line's single quad: the corner vertices asked for add
  // nothing.
  EXPECT_EQ(flat.indices.size(), 6u);
  const Vec3 bend[] = {{0, 0}, {10, 0}, {10, 10}};
  AddLine(bent, bend, round);
  EXPECT_TRUE(Covers(bent, {10.6f, -0.6f}));
  EXPECT_FALSE(Covers(bent, {10.8f, -0.8f}));
  // Without inner vertices, the outside of a bend is still closed, cut straight across in one slice.
  Mesh cut;
  // The outer edges end at (10, -1) and (11, 0), so the cut runs along x - y = 11. The first point
  // below gives 10.8, inside it; the second gives 11.2, beyond it.
  AddLine(cut, bend, {.startWidth = 2, .endWidth = 2});
  EXPECT_TRUE(Covers(cut, {10.4f, -0.4f}));
  EXPECT_FALSE(Covers(cut, {10.6f, -0.6f}));
}

TEST_F(Drawing, AMeshIsDrawnOnceWithTheMaterialOfItsSlot) {
  Mesh red;
  red.AddQuad({0, 0, 10, 10}, {}, kRed);
  const Ptr<MeshRenderer> renderer = SceneObject::Create("Mesh")->AddComponent<MeshRenderer>();
  renderer->SetSharedMaterial(MaterialOf("grey"));
  renderer->EditMesh().Append(red);
  const Rgba32 shown = DrawFrame().Pixel(5, 5);
  // The quad's vertices are red, so equal channels show that the material sets the colour; above
  // zero rules out a black, empty frame.
  EXPECT_GT(shown.r, 0);
  EXPECT_EQ(shown.r, shown.g);
  EXPECT_EQ(shown.g, shown.b);
}

// Empty properties for a slot hand it back to the renderer's own.
TEST_F(Drawing, ClearingASlotsPropertiesDrawsItWithTheRenderersAgain) {
  const Ptr<SpriteRenderer> renderer = AddSquare(kWhite);
  ShaderProperties tinted, textured;
  tinted.SetColor("_Color", kGreen.ToRgba());
  textured.SetTexture("_MainTex", SolidSprite(kBlue, 1, 1)->GetTexture());
  renderer->SetProperties(tinted);
  renderer->SetProperties(0, textured);
  // Plain blue means that the slot's properties replace the renderer's whole set: the green tint
  // is not mixed in.
  EXPECT_EQ(DrawFrame().Pixel(50, 50), kBlue);
  renderer->SetProperties(0, {});
  EXPECT_EQ(DrawFrame().Pixel(50, 50), kGreen);
}

using WithoutDevice = EngineTest;

TEST_F(WithoutDevice, ANarrowScreenSeesFartherUpAndDownAndAWideOneAsFarAsAsked) {
  const Ptr<Camera> camera = SceneObject::Create("Camera")->AddComponent<Camera>();
  // Each case is narrowest aspect, width, height and expected half height. At 100x400 the aspect
  // is 0.25, half of the 0.5 asked for, so 5 doubles to 10.
  const std::tuple<float, int, int, float> cases[] = {
      {0, 100, 200, 5}, {1, 100, 200, 10}, {1, 200, 100, 5}, {1, 100, 100, 5}, {0.5f, 100, 400, 10},
  };
  for (const auto& [narrowest, width, height, halfHeight] : cases) {
    camera->narrowestAspect = narrowest;
    Screen::SetSize(width, height);
    EXPECT_FLOAT_EQ(camera->HalfHeightFor(5), halfHeight) << narrowest << " on " << width << "x" << height;
  }
}

TEST_F(Drawing, ATurnedCameraDrawsThingsWhereItSaysTheyAre) {
  Screen::SetSize(160, 120);
  camera->GetTransform()->SetAngles({0, 0, 30});
  camera->orthographicSize = 80;
  const Vec3 world = camera->ScreenToWorld({150, 110, 10});
  EXPECT_LT(Distance(camera->WorldToScreen(world), {150, 110, 10}), 1e-3);
  AddSquare(kRed, world);
  const Bitmap screen = DrawFrame();
  EXPECT_EQ(screen.Width(), 160);
  // The round trip above would also pass if both conversions shared one mistake; this pixel ties
  // them to what is really drawn.
  EXPECT_EQ(screen.Pixel(150, 110), kRed);
}

TEST_F(Drawing, LinesHaveRoundCapsAndCorners) {
  const Ptr<LineRenderer> line = SceneObject::Create("Line")->AddComponent<LineRenderer>();
  line->GetTransform()->SetPosition({500, 500});
  // The repeated point and the NAN one must drop out, leaving one bend at (100, 30) and one at
  // (100, 70). The points are in world space: the object's own position of 500 does not shift
  // them.
  line->SetPoints({{30, 30}, {100, 30}, {100, 30}, {NAN, 0}, {100, 70}, {150, 70}});
  line->SetStyle({.startWidth = 20, .endWidth = 20, .capVertices = 32, .cornerVertices = 32});
  const Bitmap screen = DrawFrame();
  for (const Vec2i inside : {Vec2i{21, 30}, {60, 39}, {105, 24}, {94, 75}, {158, 70}}) {
    EXPECT_EQ(screen.Pixel(inside.x, inside.y), kWhite) << inside.ToString();
  }
  // Half the width is 10, measured to pixel centres: row 39 is 9.5 from the line at 30 and is
  // covered, row 40 is 10.5 away and is not.
  for (const Vec2i outside : {Vec2i{21, 38}, {60, 40}, {108, 21}, {91, 78}, {158, 78}}) {
    EXPECT_EQ(screen.Pixel(outside.x, outside.y), kBlack) << outside.ToString();
  }
}

TEST_F(Drawing, MergedMeshesKeepTheirColoursAndBadGeometryIsHarmless) {
  Mesh red, green;
  red.AddQuad({0, 0, 10, 10}, {}, kRed);
  green.AddQuad({0, 0, 10, 10}, {}, kGreen);
  const Ptr<MeshRenderer> renderer = SceneObject::Create("Mesh")->AddComponent<MeshRenderer>();
  renderer->SetSharedMaterial(MaterialOf("vertex_color"));
  renderer->EditMesh().Append(red);
  EXPECT_EQ(renderer->WorldBounds().size, (Vec3{10, 10}));
  renderer->EditMesh().Append(green, {.origin = {30, 0}});
  // Index 99 is past the vertices of the two quads; the bounds must still span 0 to 40, and the
  // frame must still draw.
  renderer->EditMesh().AddTriangle(0, 1, 99);
  EXPECT_EQ(renderer->WorldBounds().size, (Vec3{40, 10}));
  AddSquare(kBlue, {NAN, 5});
  AddSquare(kBlue, {150, 50, NAN});

  const Bitmap screen = DrawFrame();
  EXPECT_EQ(screen.Pixel(5, 5), kRed);
  EXPECT_EQ(screen.Pixel(20, 5), kBlack);
  EXPECT_EQ(screen.Pixel(35, 5), kGreen);
}

TEST_F(WithoutDevice, BoundsAndVisibilityStillWork) {
  const Ptr<SpriteRenderer> renderer = SceneObject::Create("Sprite")->AddComponent<SpriteRenderer>();
  renderer->sprite = SolidSprite(kRed, 200, 100, 100);
  // 200 by 100 pixels at 100 to the unit is 2 by 1; scaled it is 4 by 1, and turned by 90 degrees
  // 1 by 4. The negative scale must not give a negative size.
  renderer->GetTransform()->SetLocalScale({-2, 1, 0});
  renderer->GetTransform()->SetAngles({0, 0, 90});
  EXPECT_FALSE(renderer->IsVisible());
  EXPECT_FALSE(Camera::Main());

  SceneObject::Create("Camera")->AddComponent<Camera>();
  StepFrames();
  // The sprite reaches 2 down from its centre and the view 5 up, so it leaves the view at 7.
  renderer->GetTransform()->SetPosition({0, 6.9f});
  EXPECT_TRUE(renderer->IsVisible());
  renderer->GetTransform()->SetPosition({0, 7.1f});
  EXPECT_FALSE(renderer->IsVisible());

  renderer->SetEnabled(false);
  // Bounds are still worked out for a disabled renderer.
  EXPECT_EQ(renderer->WorldBounds(), (Bounds{{0, 7.1f}, {1, 4}}));
  EXPECT_THROW(FrameRenderer::Screenshot(), Error);
}

}  // namespace
}  // namespace display
