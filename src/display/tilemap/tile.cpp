/*
 * Registers the tile types and holds their two plain behaviours: a tile refreshes just the cell it
 * is given, and a Tile answers from its own fields, whatever the cell.
 */
#include "display/tilemap/tile.h"

#include "display/tilemap/tilemap.h"

namespace display {

DESCRIBE_ENUM(TileColliderType, "Engine", None, Sprite, Grid);
DESCRIBE_ENUM(TileFlags, "Engine", None, LockColor, LockTransform, LockAll);
DESCRIBE(TileBase, "Engine");
DESCRIBE(Tile, "Engine")
    .Field(FIELD(sprite))
    .Field(FIELD(color))
    .Field(FIELD(object))
    .Field(FIELD(colliderType))
    .Field(FIELD(flags));

void TileBase::RefreshTile(Vec3i cell, Tilemap& tilemap) const { tilemap.RefreshTile(cell); }

// The transform is not written, so the caller's default stays.
void Tile::GetTileData(Vec3i, const Tilemap&, TileData& data) const {
  data.sprite = sprite;
  data.color = color;
  data.object = object;
  data.colliderType = colliderType;
  data.flags = flags;
}

}  // namespace display
