#pragma once

#include "display/common.h"
#include "display/render/components/renderer.h"
#include "display/tilemap/tilemap.h"

namespace display {

/// Draws the Tilemap on its object, as one renderer in the sorting order: within it, far cells first (those higher up
/// the screen, and lower heights before higher ones), and only the cells in view.
class TilemapRenderer : public Renderer {
  REFLECTED(TilemapRenderer);

 public:
  /// A sprite that reaches further than this many cells beyond its own cell may be cut off at the edge of a view.
  static constexpr int32_t kCullingMargin = 2;

  // Settings of the batching into chunks, kept for those who tune them. The map is drawn cell by cell in any case.
  Vec3i chunkSize{32, 32, 32};
  int32_t maxChunkCount = 16;
  int32_t maxFrameAge = 16;

  Ptr<Tilemap> GetTilemap() const { return FindComponent<Tilemap>(); }

  Bounds LocalBounds() const override;
  bool ShowsIn(const View& view) const override;
  void Draw(DrawList& list, const View& view) override;

  /// What Draw would draw in the view, in order.
  std::vector<Vec3i> CellsInView(const View& view) const;

 private:
  template <class Visit>
  void ForEachCellInView(const Tilemap& tilemap, const View& view, Visit visit) const;
};

}  // namespace display
