// What the sort thread works on: copies of the sprites' shapes, taken on the main thread. Internal to the sprites.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "project/fight/sprite/sprite_base.h"

namespace project {

/// A sprite's ground line for the painter's order: its footprint, or the bottom edge of its bounds.
struct SpriteBase::SortShape {
  Vec2 left;
  Vec2 right;
  float minY = 0;
  bool hasFootprint = false;
  base::Bounds merged;

  static bool Overlapping(const SortShape& a, const SortShape& b);
  static bool OverlappingSize(const SortShape& a, const SortShape& b);
  static int32_t CompareTransparencySort(const SortShape& a, const SortShape& b);
};
using SortShape = SpriteBase::SortShape;

struct SortItem {
  SortShape shape;
  /// One flag a renderer, nulls included.
  std::vector<bool> present;
  int32_t topSpriteCount = 0;
  int32_t orderStart = -32768;
  bool hasCombine = false;
};

struct SortOrder {
  size_t item;
  size_t renderer;
  int32_t order;
};

/// One sort: values only, so that whichever thread lets go of it last touches no sprite. The thread reads items and
/// pairs, and writes order and orders.
struct SortJob {
  std::vector<SortItem> items;
  /// (upper, lower) as item indexes: upper must be drawn over lower.
  std::vector<std::pair<size_t, size_t>> pairs;
  bool shipScene = false;
  /// A full sort asked for together with a re-sort: the re-sort follows on the full sort's result.
  bool thenCustom = false;
  /// Item indexes, bottom to top; the items' own order until sorted.
  std::vector<size_t> order;
  std::vector<SortOrder> orders;
};

struct SpriteSorting {
  static void SortAll(SortJob& job, bool byHeight);
  /// On the sort thread: the full sort, by height and then by the pairs, and the re-sort of the last order in place.
  static void AsyncLayerSort(SortJob& job) { SortAll(job, /*byHeight=*/true); }
  static void AsyncLayerCustomSort(SortJob& job) { SortAll(job, /*byHeight=*/false); }
  static SortItem ItemOf(const SpriteBase& sprite);
  static std::shared_ptr<SortJob> JobOf(const std::vector<Weak<SpriteBase>>& sprites, int32_t pairScene, bool ship);
  /// `sprites` are the job's items, kept on the main thread.
  static void Queue(std::shared_ptr<SortJob> job, std::vector<Weak<SpriteBase>> sprites, bool byHeight);

  /// Set while a full or a custom sort is out; cleared by the thread, also when the sort fails.
  static inline std::atomic<bool> s_FullBusy = false;
  static inline std::atomic<bool> s_CustomBusy = false;
  static inline std::mutex s_Mutex;
  /// Finished jobs, guarded by s_Mutex.
  static inline std::shared_ptr<SortJob> s_FullDone;
  static inline std::shared_ptr<SortJob> s_CustomDone;

  // Main thread.

  /// The sprites of the job out, item by item.
  static inline std::vector<Weak<SpriteBase>> s_FullSprites;
  static inline std::vector<Weak<SpriteBase>> s_CustomSprites;

  /// The result of the last sort, bottom to top.
  static inline std::vector<Weak<SpriteBase>> s_Sorted;
  /// Per scene: the upper sprite must be drawn over the lower one.
  static inline OrderedMap<int32_t, OrderedMap<Weak<SpriteBase>, Weak<SpriteBase>>> s_CustomPairs;
  /// The scene whose pairs the next sort applies; 0 for none.
  static inline int32_t s_PairScene = 0;
  static inline bool s_CustomRequested = false;
};

}  // namespace project
