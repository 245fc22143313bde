/*
 * Measures how drawing and collider merging grow with the size of a tilemap. The first figure
 * collects a view of the same size from a large and a small map and compares the times. The second
 * changes one cell of a large and a small island and regenerates the composite, which shows what a
 * merge costs by tile count. All maps are built before the timing starts.
 */
#include "display/common.h"
#include "display/physics/composite_collider.h"
#include "display/render/components/camera.h"
#include "display/render/frame_renderer.h"
#include "display/tilemap/tilemap_collider.h"
#include "display/tilemap/tilemap_renderer.h"
#include "support/figure.h"

namespace display {
namespace {

// The grid sits on the parent and the map on its child, so the grid's transform places the whole
// map.
Ptr<Tilemap> AddIsometricMap(Vec3 position) {
  const Ptr<Grid> grid = SceneObject::Create("Grid")->AddComponent<Grid>();
  grid->cellLayout = GridLayout::Isometric;
  grid->GetTransform()->SetPosition(position);
  return SceneObject::Create("Map", grid->Owner())->AddComponent<Tilemap>();
}

Ref<Tile> PlainTile(Ref<Sprite> sprite, TileColliderType collider) {
  Ref<Tile> tile = Make<Tile>();
  tile->sprite = std::move(sprite);
  tile->colliderType = collider;
  return tile;
}

/// What a camera of 24 by 14 units sees around `center`.
View ViewAround(const Camera& camera, Vec2 center) {
  const Rect area = Rect::FromCenter(center, {24, 14});
  return {.camera = &camera, .pixelSize = {1280, 720}, .area = area, .worldToClip = FitToClip(area)};
}

// The same view, of a map of a million cells and of one of ten thousand; both lie in the scene.
FIGURE("tilemap.draw", 2) {
  const Ref<Sprite> sprite = Make<Sprite>(Make<Texture>(Bitmap::Filled(2, 1, Rgba32::White())));
  const Ref<Tile> tile = PlainTile(sprite, TileColliderType::None);
  const Ptr<Tilemap> large = AddIsometricMap({});
  // Lies 10,000 units up, so that the two views look at different maps.
  const Ptr<Tilemap> small = AddIsometricMap({0, 10'000, 0});
  for (int32_t x = 0; x < 1000; ++x) {
    for (int32_t y = 0; y < 1000; ++y) {
      large->SetTile({x, y, 0}, tile);
      if (x < 100 && y < 100) small->SetTile({x, y, 0}, tile);
    }
  }
  large->Owner()->AddComponent<TilemapRenderer>();
  small->Owner()->AddComponent<TilemapRenderer>();
  const Ptr<Camera> camera = SceneObject::Create("Camera")->AddComponent<Camera>();
  // The middle of each map.
  const View overLarge = ViewAround(*camera, large->GetCellCenterWorld({500, 500, 0}).XY());
  const View overSmall = ViewAround(*camera, small->GetCellCenterWorld({50, 50, 0}).XY());
  DrawList list;
  return Ratio(
      [&] {
        // Clearing first keeps the list to one frame's draws; otherwise each call would add to the
        // last one's, and the calls would not be alike.
        list.Clear();
        FrameRenderer::Collect(overLarge, list);
        bench::Keep(list.Indices().size());
      },
      [&] {
        list.Clear();
        FrameRenderer::Collect(overSmall, list);
        bench::Keep(list.Indices().size());
      });
}

/// A round island with a wavy shore, of about `cells` tiles, merged by a composite.
class Island {
 public:
  explicit Island(int cells) {
    m_Tilemap = AddIsometricMap({});
    // Takes the radius from the area of a circle: 40,000 cells give about 112.8. The shore swings
    // a tenth either way in seven waves, up to about 124.1, so an extent of 136 cells covers it.
    const float radius = std::sqrt(static_cast<float>(cells) / kPiF);
    const auto extent = static_cast<int32_t>(radius * 1.2f) + 1;
    for (int32_t x = -extent; x <= extent; ++x) {
      for (int32_t y = -extent; y <= extent; ++y) {
        const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
        const float shore = radius * (1 + 0.1f * std::sin(7 * std::atan2(fy, fx)));
        if (std::hypot(fx, fy) < shore) m_Tilemap->SetTile({x, y, 0}, m_Ground);
      }
    }
    m_Tilemap->Owner()->AddComponent<TilemapCollider>()->SetUsedByComposite(true);
    m_Tilemap->Owner()->AddComponent<PhysicsBody>()->SetType(BodyType::Static);
    m_Composite = m_Tilemap->Owner()->AddComponent<CompositeCollider>();
    // Merging is left to Change, which calls Generate once after its SetTile.
    m_Composite->SetAutomatic(false);
  }

  int TileCount() const { return m_Tilemap->TileCount(); }

  /// Digs or fills one cell in the middle, and merges everything again.
  void Change() {
    // The centre starts filled, since its distance of 0 is below the shore, so the first call digs
    // and the next one fills.
    m_Tilemap->SetTile({}, m_Tilemap->HasTile({}) ? nullptr : Ptr<TileBase>(m_Ground));
    m_Composite->Generate();
    bench::Keep(m_Composite->GetPaths().size());
  }

 private:
  // Initialised before the constructor body runs, which already sets tiles with it.
  Ref<Tile> m_Ground = PlainTile(nullptr, TileColliderType::Grid);
  Ptr<Tilemap> m_Tilemap;
  Ptr<CompositeCollider> m_Composite;
};

FIGURE("tilemap.collider", 13) {
  Island large(40'000);
  Island small(4'000);
  return Ratio([&] { large.Change(); }, [&] { small.Change(); });
}

}  // namespace
}  // namespace display
