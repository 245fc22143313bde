#include "display/physics/colliders.h"
#include "engine/scene/scene_object.h"
#include "project/common.h"
#include "project/fight/sprite/interaction_tag.h"
#include "project/isometric/build/build_area_config.h"
#include "project/isometric/build/outline.h"
#include "support/figure.h"

namespace project {
namespace {

/// A diamond of `side` by `side` cells of (1, 0.5), standing on its bottom vertex at the origin.
Ptr<BuildAreaLineConfigForIsometric> Diamond(int side) {
  const float w = static_cast<float>(side);
  const Ptr<SceneObject> object = SceneObject::Create("Ground");
  object->MoveToScene(Scene::Persistent());
  object->AddComponent<PolygonCollider>()->SetPaths({{{0, 0}, {w, 0.5f * w}, {0, w}, {-w, 0.5f * w}}});
  object->AddComponent<InteractionTag>()->SetTag(1);
  return object->AddComponent<BuildAreaLineConfigForIsometric>(
      [](BuildAreaLineConfigForIsometric& config) { config.cellSize = {1, 0.5f}; });
}

/// What the build job does for one configuration: its lines and cells, the cell map and the outline.
size_t Build(BuildAreaLineConfigForIsometric& config) {
  config.SetLines({});
  config.CollectPolygons();
  config.CalcBuildLine(false);
  const auto lines = config.GetLines();
  OrderedMap<Vec2i, int32_t> cells;
  for (const Vec2i cell : lines->cells) cells.TryAdd(cell, config.HashCode());
  const IsometricOutline::HasCell hasCell = [&](Vec2i cell) { return cells.Contains(cell); };
  std::vector<IsometricOutline::Segment> x, y;
  for (size_t k = 0; k < lines->xStartPositions.size(); ++k)
    x.push_back({lines->xStartPositions[k], lines->xEndPositions[k]});
  for (size_t k = 0; k < lines->yStartPositions.size(); ++k)
    y.push_back({lines->yStartPositions[k], lines->yEndPositions[k]});
  std::vector<IsometricOutline::Polyline> polylines;
  IsometricOutline::CreateXLine(x, {1, 0.5f}, hasCell, true, polylines);
  IsometricOutline::CreateYLine(y, {1, 0.5f}, hasCell, true, polylines);
  return cells.Size() + polylines.size();
}

// The cell map and outline of an area of 10,000 cells, over those of one of about 1,000.
FIGURE("build.area", 13) {
  const Ptr<BuildAreaLineConfigForIsometric> large = Diamond(100), small = Diamond(32);
  if (Build(*large) < 10'000 || Build(*small) < 1'024) throw Error("the areas lack cells");
  return Ratio([&] { bench::Keep(Build(*large)); }, [&] { bench::Keep(Build(*small)); });
}

}  // namespace
}  // namespace project
