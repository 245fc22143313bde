#include "project/isometric/build/footprint.h"

#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "project/isometric/build/build_grid.h"
#include "project/isometric/build/lattice.h"

namespace project {
namespace {

using Listed = IBuildMultipleGridForIsometric::Listed;

/// The side of the square buckets of cells that the index keeps footprints in.
constexpr int32_t kBucketSide = 8;

int32_t BucketOf(int32_t cell) { return cell >= 0 ? cell / kBucketSide : -((-(cell + 1)) / kBucketSide) - 1; }
int64_t BucketKey(int32_t x, int32_t y) {
  return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y));
}

/// Where a footprint stands for one cell size.
struct Slot {
  /// It may have moved or changed its size since the cell was taken.
  bool dirty = true;
  bool placed = false;
  Vec2i cell;
  /// The longer side of its size, at least 0.
  int32_t extent = 0;
};

/// A registered footprint as the index knows it. Its notes come from its transform, which tells when its world pose
/// goes stale until it has been read again, and from its object's grid, which every change of `Size` redraws.
struct Entry {
  /// Registration order.
  uint64_t order = 0;
  Listed listed;
  Weak<Transform> transform;
  Subscription moved;
  Subscription redrawn;
  /// One for each cell size, in the order of the index's layers.
  std::vector<Slot> slots;

  void Touch();
};

/// The footprints of one cell size, by bucket.
struct Layer {
  Vec2 gridSize;
  std::unordered_map<int64_t, std::vector<Entry*>> buckets;
  /// How many placed footprints have each extent: the largest widens every search.
  std::map<int32_t, int32_t> extents;
  std::vector<Entry*> dirty;
};

/// Main thread, as the registry is.
struct Index {
  /// Beside the registry's list, in its order.
  std::vector<std::unique_ptr<Entry>> entries;
  /// Those without a grid to tell of a new size: their sizes are read at each search.
  std::vector<Entry*> unwatched;
  std::vector<Layer> layers;
  uint64_t registered = 0;

  static Index& Get() {
    static Index index;
    return index;
  }

  void Unplace(Layer& layer, Entry& entry, Slot& slot) {
    if (!std::exchange(slot.placed, false)) return;
    const auto bucket = layer.buckets.find(BucketKey(BucketOf(slot.cell.x), BucketOf(slot.cell.y)));
    if (bucket != layer.buckets.end()) {
      std::erase(bucket->second, &entry);
      if (bucket->second.empty()) layer.buckets.erase(bucket);
    }
    const auto counted = layer.extents.find(slot.extent);
    if (counted != layer.extents.end() && --counted->second == 0) layer.extents.erase(counted);
  }

  void Refresh(size_t at, Entry& entry) {
    Layer& layer = layers[at];
    Slot& slot = entry.slots[at];
    slot.dirty = false;
    Unplace(layer, entry, slot);
    const Ptr<Component> component = entry.listed.component;
    if (!component) return;
    const Ptr<Transform> transform = component->GetTransform();
    if (!transform) return;
    if (!entry.transform.Is(transform.Get())) {
      // Its first transform, or one that replaced it.
      entry.transform = transform;
      entry.moved = transform->OnMoved.Subscribe([held = &entry] { held->Touch(); });
    }
    // Reading the pose makes the transform tell the next move.
    slot.cell = IsometricLattice::StandingCell(layer.gridSize, transform->Position().XY());
    const Vec2i size = entry.listed.footprint->Size();
    slot.extent = std::max({size.x, size.y, 0});
    layer.buckets[BucketKey(BucketOf(slot.cell.x), BucketOf(slot.cell.y))].push_back(&entry);
    ++layer.extents[slot.extent];
    slot.placed = true;
  }

  size_t LayerOf(Vec2 gridSize) {
    for (size_t at = 0; at < layers.size(); ++at) {
      if (Identical(layers[at].gridSize, gridSize)) return at;
    }
    Layer& layer = layers.emplace_back();
    layer.gridSize = gridSize;
    for (const std::unique_ptr<Entry>& entry : entries) {
      entry->slots.emplace_back();
      layer.dirty.push_back(entry.get());
    }
    return layers.size() - 1;
  }

  void Add(Ptr<IBuildMultipleGridForIsometric> footprint) {
    auto entry = std::make_unique<Entry>();
    entry->order = registered++;
    entry->listed = {Weak<Component>(As<Component>(footprint.Get())), footprint.Get()};
    const Ptr<Component> component = entry->listed.component;
    const Ptr<BuildGridForIsometric> grid =
        component ? component->Owner()->FindComponent<BuildGridForIsometric>() : nullptr;
    if (grid) {
      entry->redrawn = grid->OnRebuildEvent.Subscribe([held = entry.get()] { held->Touch(); });
    } else if (component) {
      unwatched.push_back(entry.get());
    }
    entry->slots.resize(layers.size());
    for (Layer& layer : layers) layer.dirty.push_back(entry.get());
    entries.push_back(std::move(entry));
  }

  void Remove(size_t at) {
    Entry& entry = *entries[at];
    for (size_t each = 0; each < layers.size(); ++each) {
      Unplace(layers[each], entry, entry.slots[each]);
      std::erase(layers[each].dirty, &entry);
    }
    std::erase(unwatched, &entry);
    entries.erase(entries.begin() + static_cast<ptrdiff_t>(at));
  }

  std::vector<Listed> Near(Vec2 gridSize, Vec2i anchor, Vec2i size) {
    if (size.x < 1 || size.y < 1) return {};
    const size_t at = LayerOf(gridSize);
    Layer& layer = layers[at];
    for (Entry* entry : unwatched) {
      const Slot& slot = entry->slots[at];
      const Vec2i now = entry->listed.component ? entry->listed.footprint->Size() : Vec2i{};
      if (slot.placed && std::max({now.x, now.y, 0}) != slot.extent) entry->Touch();
    }
    for (Entry* entry : std::exchange(layer.dirty, {})) Refresh(at, *entry);

    // The bounds of the overlap test of two blocks, with the largest extent for the other block's sides.
    const int32_t extent = layer.extents.empty() ? 0 : layer.extents.rbegin()->first;
    const int32_t left = anchor.x - size.y - extent, right = anchor.x + size.x + extent;
    const int32_t bottom = anchor.y - 2 * extent, top = anchor.y + size.x + size.y;
    std::vector<Entry*> found;
    const auto take = [&](const std::vector<Entry*>& bucket) {
      for (Entry* entry : bucket) {
        const Vec2i cell = entry->slots[at].cell;
        if (cell.x >= left && cell.x <= right && cell.y >= bottom && cell.y <= top) found.push_back(entry);
      }
    };
    const int32_t fromX = BucketOf(left), toX = BucketOf(right), fromY = BucketOf(bottom), toY = BucketOf(top);
    const int64_t spanned = (static_cast<int64_t>(toX) - fromX + 1) * (static_cast<int64_t>(toY) - fromY + 1);
    if (spanned > static_cast<int64_t>(layer.buckets.size())) {
      for (const auto& [key, bucket] : layer.buckets) take(bucket);
    } else {
      for (int32_t x = fromX; x <= toX; ++x) {
        for (int32_t y = fromY; y <= toY; ++y) {
          if (const auto bucket = layer.buckets.find(BucketKey(x, y)); bucket != layer.buckets.end())
            take(bucket->second);
        }
      }
    }
    std::ranges::sort(found, {}, &Entry::order);
    std::vector<Listed> near;
    near.reserve(found.size());
    for (const Entry* entry : found) {
      if (entry->listed.component) near.push_back(entry->listed);
    }
    return near;
  }
};

void Entry::Touch() {
  Index& index = Index::Get();
  for (size_t at = 0; at < slots.size(); ++at) {
    if (!std::exchange(slots[at].dirty, true)) index.layers[at].dirty.push_back(this);
  }
}

}  // namespace

void IBuildMultipleGridForIsometric::Register(Ptr<IBuildMultipleGridForIsometric> footprint) {
  if (!footprint) return;
  if (std::ranges::any_of(s_ObjectList, [&](const auto& each) { return Same(each, footprint); })) return;
  s_ObjectList.emplace_back(footprint);
  Index::Get().Add(footprint);
  OnObjectAdd.Raise(footprint);
}

void IBuildMultipleGridForIsometric::UnRegister(Ptr<IBuildMultipleGridForIsometric> footprint) {
  if (!footprint) return;
  for (size_t index = s_ObjectList.size(); index-- > 0;) {
    if (!Same(s_ObjectList[index], footprint)) continue;
    s_ObjectList.erase(s_ObjectList.begin() + static_cast<ptrdiff_t>(index));
    Index::Get().Remove(index);
  }
  OnObjectRemove.Raise(footprint);
}

std::vector<IBuildMultipleGridForIsometric::Listed> IBuildMultipleGridForIsometric::Near(Vec2 gridSize, Vec2i anchor,
                                                                                         Vec2i size) {
  return Index::Get().Near(gridSize, anchor, size);
}

}  // namespace project
