#pragma once

#include "display/common.h"
#include "display/tilemap/tile.h"

namespace display {

/// What a rule asks of one neighbour.
enum class RuleNeighbor { Any, This, NotThis };
/// What a matching rule shows.
enum class RuleOutput { Single, Random, Animation, RandomAnimation, RandomAnimationStartFrame };
/// How else a rule's pattern may match, or how its sprite may be turned at random.
enum class RuleTransform { Fixed, Rotated, MirrorX, MirrorY, MirrorXY };

struct TileSpriteSet {
  RECORD(TileSpriteSet);

  std::vector<Ref<Sprite>> sprites;
  /// Takes the place of the rule's object in the cells that show this set.
  Ref<Template> object;
};

struct TilingRule {
  RECORD(TilingRule);

  /// By cell: the row above from left to right, then the left and the right one, then the row below. Those left out
  /// are Any.
  std::vector<RuleNeighbor> neighbors;
  RuleTransform matching = RuleTransform::Fixed;
  RuleOutput output = RuleOutput::Single;
  std::vector<TileSpriteSet> spriteSets;
  Ref<Template> object;
  /// How fast the noise that picks sprites, turns and speeds changes from cell to cell.
  float perlinScale = 0.5f;
  RuleTransform randomTransform = RuleTransform::Fixed;
  TileColliderType colliderType = TileColliderType::Sprite;
  /// Frames a second of its animations, between these by cell.
  float minAnimationSpeed = 1;
  float maxAnimationSpeed = 1;
};

/// A tile for isometric maps whose look follows its neighbours: the first of its rules whose pattern matches around the
/// cell decides, and the defaults stand where none does. A pattern may also match turned by quarter turns or mirrored,
/// and the sprite is then turned or mirrored alike. Picks among sprites come from noise over the cells, so a map looks
/// the same every time it is drawn.
class IsometricRuleTile : public TileBase {
  REFLECTED(IsometricRuleTile);

 public:
  Ref<Sprite> defaultSprite;
  Ref<Template> defaultObject;
  TileColliderType defaultColliderType = TileColliderType::Sprite;
  std::vector<TilingRule> tilingRules;

  void GetTileData(Vec3i cell, const Tilemap& tilemap, TileData& data) const override;
  bool GetTileAnimationData(Vec3i cell, const Tilemap& tilemap, TileAnimationData& data) const override;

  /// The first rule that matches at the cell, and the sprite transform under which it does; null when none does.
  const TilingRule* Match(Vec3i cell, const Tilemap& tilemap, Affine& transform) const;
  /// Whether the pattern matches with each neighbour's offset turned by quarter turns counter-clockwise, and then
  /// mirrored.
  bool Matches(const TilingRule& rule, Vec3i cell, const Tilemap& tilemap, int quarterTurns, bool mirrorX,
               bool mirrorY) const;
  /// Whether what lies in a neighbouring cell (null for nothing) is what the rule asks.
  virtual bool NeighborMatches(RuleNeighbor neighbor, const TileBase* other) const;

  /// The noise at the cell, from 0 to 1. Different offsets give unrelated values for one cell.
  static float PerlinValue(Vec3i cell, float scale, float offset);
  /// `original`, then turned or mirrored as the noise at the cell picks.
  static Affine RandomTransform(RuleTransform kind, const Affine& original, float perlinScale, Vec3i cell);
  /// The sprite transform of a pattern turned, then mirrored.
  static Affine Oriented(int quarterTurns, bool mirrorX, bool mirrorY);
  /// The sprite set that the noise picks for the cell, from 0 to `setCount` - 1.
  static int NoiseIndex(Vec3i cell, float perlinScale, int setCount);

 protected:
  /// Which of a `Random` rule's sprites the cell shows, from 0 to `spriteCount` - 1: by default the noise's pick.
  virtual int RandomSpriteIndex(Vec3i cell, const TilingRule& rule, int spriteCount) const {
    return NoiseIndex(cell, rule.perlinScale, spriteCount);
  }
};

}  // namespace display
