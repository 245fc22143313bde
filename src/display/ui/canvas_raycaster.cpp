/*
 * Finds the graphics under a pointer. A single static raycaster takes the running canvases that
 * sort themselves, walks each with the same WalkCanvas that drawing uses, and appends the hits
 * front to back. The CanvasRaycaster component casts nothing itself: the walk records whether a
 * canvas has an enabled one, and Catches refuses graphics where it is absent.
 */
#include "display/ui/canvas_raycaster.h"

#include "display/events/raycaster.h"
#include "display/ui/canvas_walk.h"

namespace display {
namespace {

bool PassesFilters(const Graphic& graphic, Vec2 screenPoint) {
  return std::ranges::all_of(graphic.FindAllInParents<IRaycastFilter>(), [&](Ptr<IRaycastFilter> filter) {
    // A filter that is not running counts as accepting. The cast is used unchecked, so whatever
    // implements IRaycastFilter must also be a Component.
    return !Cast<Component>(filter)->IsRunning() || filter->AcceptsRaycast(screenPoint);
  });
}

bool Catches(const Graphic& graphic, const CanvasState& state, Vec2 worldPoint) {
  if (!graphic.RaycastTarget() || !state.hasRaycaster || !state.blocksRaycasts) return false;
  // Masks are compared in world space, the graphic's own rectangle in its local space, where
  // rotation and scale no longer matter.
  if (state.clip && !state.clip->Contains(worldPoint)) return false;
  const RectTransform& rect = *graphic.GetRectTransform();
  const std::optional<Vec2> point = rect.WorldToLocal(worldPoint);
  return point && rect.LocalRect().Contains(*point) && graphic.AcceptsPoint(*point);
}

/// One serves all canvases, so that hits come in exactly the reverse of the drawing order.
class GraphicRaycaster final : public Raycaster {
 public:
  GraphicRaycaster() { SetCasting(true); }

  void Raycast(Vec2 screenPoint, std::vector<RaycastHit>& hits) override {
    std::vector<Ptr<Canvas>> canvases = Canvas::Active();
    std::erase_if(canvases, [](Ptr<Canvas> canvas) { return !canvas->IsRunning() || !canvas->SortsItself(); });
    std::ranges::sort(canvases, {}, [](Ptr<Canvas> canvas) { return canvas->ListingNumber(); });

    std::vector<RaycastHit> backToFront;
    for (Ptr<Canvas> canvas : canvases) CastOn(*canvas, screenPoint, backToFront);
    // The walk visits back to front, so A, B and C are appended as C, B, A, behind hits that were
    // already in the list.
    hits.insert(hits.end(), backToFront.rbegin(), backToFront.rend());
  }

 private:
  static void CastOn(const Canvas& canvas, Vec2 screenPoint, std::vector<RaycastHit>& hits) {
    const std::optional<HitRank> rank = canvas.Rank();
    if (!rank) return;
    const Vec2 worldPoint = canvas.ScreenToWorld(screenPoint);
    WalkCanvas(canvas, [&](Graphic& graphic, const CanvasState& state) {
      // Filters need a search up the parents, so they are asked last, about graphics that already
      // catch the point.
      if (!Catches(graphic, state, worldPoint) || !PassesFilters(graphic, screenPoint)) return;
      hits.push_back({.object = graphic.Owner(), .rank = *rank, .worldPosition = ToVec3(worldPoint), .isUI = true});
    });
  }
};

GraphicRaycaster s_GraphicRaycaster;

}  // namespace

DESCRIBE(CanvasRaycaster, "Engine").With(Requires<Canvas>()).With(OnePerObject());

}  // namespace display
