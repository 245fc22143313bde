#pragma once

#include "display/common.h"
#include "display/render/sprite.h"
#include "engine/assets/template.h"
#include "engine/scene/transform.h"

namespace display {

class Tilemap;

/// What shape a tile lends the tilemap's collider.
enum class TileColliderType {
  None,
  /// The rectangle of its sprite, as the tile's transform places it.
  Sprite,
  /// Its whole cell.
  Grid,
};

enum class TileFlags : uint32_t {
  None = 0,
  /// The tilemap's colour of the cell does not apply.
  LockColor = 1,
  /// The tilemap's transform of the cell does not apply.
  LockTransform = 2,
  LockAll = 3,
};
constexpr TileFlags operator|(TileFlags a, TileFlags b) {
  return static_cast<TileFlags>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr bool HasFlag(TileFlags flags, TileFlags flag) {
  return (static_cast<uint32_t>(flags) & static_cast<uint32_t>(flag)) != 0;
}

/// How one cell looks and collides, as its tile says.
struct TileData {
  Ref<Sprite> sprite;
  Rgba color = Rgba::White();
  /// From the sprite, with its pivot at the cell's anchor, to the tilemap's space (before the shift to the cell).
  Affine transform;
  /// Copied under the tilemap at the cell while the tile is there.
  Ref<Template> object;
  TileColliderType colliderType = TileColliderType::Sprite;
  TileFlags flags = TileFlags::None;
};

/// Frames that a cell shows in turn.
struct TileAnimationData {
  std::vector<Ref<Sprite>> sprites;
  /// Frames a second.
  float speed = 1;
  /// In seconds into the loop, where the cell starts it.
  float startTime = 0;
};

/// What can be put into a cell: a data asset, shared by every cell and tilemap that holds it. Its data may depend on
/// the cell and on what lies around it. Main thread only.
class TileBase : public Asset {
  REFLECTED(TileBase);

 public:
  /// Must not change the tilemap. `data` comes filled with the defaults of TileData.
  virtual void GetTileData(Vec3i cell, const Tilemap& tilemap, TileData& data) const = 0;
  /// Whether the cell animates, and how. Most tiles do not.
  virtual bool GetTileAnimationData(Vec3i cell, const Tilemap& tilemap, TileAnimationData& data) const { return false; }
  /// Called when the tile comes to or leaves a cell: marks the cells whose data that changes. By default, its own.
  virtual void RefreshTile(Vec3i cell, Tilemap& tilemap) const;
};

/// The same sprite in every cell.
class Tile : public TileBase {
  REFLECTED(Tile);

 public:
  Ref<Sprite> sprite;
  Rgba color = Rgba::White();
  Ref<Template> object;
  TileColliderType colliderType = TileColliderType::Sprite;
  TileFlags flags = TileFlags::LockColor;

  void GetTileData(Vec3i cell, const Tilemap& tilemap, TileData& data) const override;
};

}  // namespace display
