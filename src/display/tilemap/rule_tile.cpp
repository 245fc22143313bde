/*
 * Chooses a tile's sprite, object, collider and orientation from the tiles around it. Match goes
 * through the rules in order and yields the first that fits, with the orientation in which it
 * fitted. GetTileData and GetTileAnimationData each run it anew, and share no stored result.
 * Variation comes from noise over the cell's position instead of a random generator, so both
 * methods reach the same choice for a cell, and asking again gives the same answer.
 */
#include "display/tilemap/rule_tile.h"

#include "base/math/noise.h"
#include "display/tilemap/tilemap.h"

namespace display {
namespace {

/// In the order of TilingRule::neighbors.
constexpr Vec2i kNeighborOffsets[] = {{-1, 1}, {0, 1}, {1, 1}, {-1, 0}, {1, 0}, {-1, -1}, {0, -1}, {1, -1}};

/// Noise offsets, so that the pick, the turn and the speed of one cell do not go together.
constexpr float kPickOffset = 100000;
constexpr float kTurnOffset = 200000;
constexpr float kMirrorYOffset = 250000;
constexpr float kSpeedOffset = 300000;
constexpr float kStartFrameOffset = 400000;

// Turns counter-clockwise first and mirrors afterwards, in the same order as Oriented. The two
// must agree, or the neighbours tested would not be those that the turned picture faces. One turn
// takes (0, 1) to (-1, 0), and mirrorX then makes it (1, 0).
Vec2i Turned(Vec2i offset, int quarterTurns, bool mirrorX, bool mirrorY) {
  for (int i = 0; i < (quarterTurns & 3); ++i) offset = {-offset.y, offset.x};
  if (mirrorX) offset.x = -offset.x;
  if (mirrorY) offset.y = -offset.y;
  return offset;
}

}  // namespace

DESCRIBE_ENUM(RuleNeighbor, "Engine", Any, This, NotThis);
DESCRIBE_ENUM(RuleOutput, "Engine", Single, Random, Animation, RandomAnimation, RandomAnimationStartFrame);
DESCRIBE_ENUM(RuleTransform, "Engine", Fixed, Rotated, MirrorX, MirrorY, MirrorXY);
DESCRIBE(TileSpriteSet, "Engine").Field(FIELD(sprites)).Field(FIELD(object));
DESCRIBE(TilingRule, "Engine")
    .Field(FIELD(neighbors))
    .Field(FIELD(matching))
    .Field(FIELD(output))
    .Field(FIELD(spriteSets))
    .Field(FIELD(object))
    .Field(FIELD(perlinScale))
    .Field(FIELD(randomTransform))
    .Field(FIELD(colliderType))
    .Field(FIELD(minAnimationSpeed))
    .Field(FIELD(maxAnimationSpeed));
DESCRIBE(IsometricRuleTile, "Engine")
    .Field(FIELD(defaultSprite))
    .Field(FIELD(defaultObject))
    .Field(FIELD(defaultColliderType))
    .Field(FIELD(tilingRules));

void IsometricRuleTile::GetTileData(Vec3i cell, const Tilemap& tilemap, TileData& data) const {
  // The defaults stand as they are when no rule fits.
  data.sprite = defaultSprite;
  data.object = defaultObject;
  data.colliderType = defaultColliderType;
  data.flags = TileFlags::LockTransform;
  data.transform = Affine();

  Affine transform;
  const TilingRule* rule = Match(cell, tilemap, transform);
  if (!rule) return;
  data.object = rule->object;
  const auto first = [](const TileSpriteSet& set) { return set.sprites.empty() ? nullptr : set.sprites.front(); };
  // The object of the set with the picked index, and a turn at random.
  const auto picked = [&](int index) {
    // The index may have been drawn from a list of sprites that is longer than the list of sets,
    // hence the check. Without an object in the set, the rule's own object stays.
    if (index < std::ssize(rule->spriteSets) && rule->spriteSets[index].object) {
      data.object = rule->spriteSets[index].object;
    }
    if (rule->randomTransform != RuleTransform::Fixed) {
      transform = RandomTransform(rule->randomTransform, transform, rule->perlinScale, cell);
    }
  };
  switch (rule->output) {
    case RuleOutput::Random:
      if (!rule->spriteSets.empty() && !rule->spriteSets.front().sprites.empty()) {
        const auto& sprites = rule->spriteSets.front().sprites;
        const int index = RandomSpriteIndex(cell, *rule, static_cast<int>(sprites.size()));
        data.sprite = sprites[index];
        picked(index);
      } else {
        // A rule that fits but has no sprites shows nothing; it does not fall back to the default
        // sprite.
        data.sprite = nullptr;
      }
      break;
    case RuleOutput::RandomAnimation:
    case RuleOutput::RandomAnimationStartFrame:
      if (!rule->spriteSets.empty()) {
        // The same call as in GetTileAnimationData, so that the still sprite comes from the set
        // that is animated.
        const int index = NoiseIndex(cell, rule->perlinScale, static_cast<int>(rule->spriteSets.size()));
        data.sprite = first(rule->spriteSets[index]);
        picked(index);
      } else {
        data.sprite = nullptr;
      }
      break;
    case RuleOutput::Single:
    case RuleOutput::Animation:
      // These outputs skip `picked`, so they take neither an object from a set nor a random turn.
      data.sprite = rule->spriteSets.empty() ? nullptr : first(rule->spriteSets.front());
      break;
  }
  data.transform = transform;
  data.colliderType = rule->colliderType;
}

bool IsometricRuleTile::GetTileAnimationData(Vec3i cell, const Tilemap& tilemap, TileAnimationData& data) const {
  // Match needs somewhere to write the orientation; it is not used here, as GetTileData supplies
  // it.
  Affine transform;
  const TilingRule* rule = Match(cell, tilemap, transform);
  if (!rule || rule->spriteSets.empty()) return false;
  int set = 0;
  switch (rule->output) {
    case RuleOutput::Single:
    case RuleOutput::Random:
      return false;
    case RuleOutput::Animation:
      break;
    case RuleOutput::RandomAnimation:
    case RuleOutput::RandomAnimationStartFrame:
      set = NoiseIndex(cell, rule->perlinScale, static_cast<int>(rule->spriteSets.size()));
      break;
  }
  data.sprites = rule->spriteSets[set].sprites;
  if (data.sprites.empty()) return false;
  data.speed =
      Extrapolate(rule->minAnimationSpeed, rule->maxAnimationSpeed, PerlinValue(cell, rule->perlinScale, kSpeedOffset));
  data.startTime = 0;
  // The start time is divided by the speed, so a speed of zero must not get there.
  if (rule->output == RuleOutput::RandomAnimationStartFrame && data.speed > 0) {
    const int frames = static_cast<int>(data.sprites.size());
    // With 8 frames, noise of 0.4 gives 3.2 and so frame 3; at speed 6 the start time is 0.5.
    const int start =
        std::clamp(FloorToInt32(PerlinValue(cell, rule->perlinScale, kStartFrameOffset) * frames), 0, frames - 1);
    data.startTime = static_cast<float>(start) / data.speed;
  }
  return true;
}

// The order of the rules is their priority. `transform` is written only on a match, and the result
// points into tilingRules, so it holds only while that list is unchanged.
const TilingRule* IsometricRuleTile::Match(Vec3i cell, const Tilemap& tilemap, Affine& transform) const {
  for (const TilingRule& rule : tilingRules) {
    const auto tryMatch = [&](int turns, bool mirrorX, bool mirrorY) {
      if (!Matches(rule, cell, tilemap, turns, mirrorX, mirrorY)) return false;
      transform = Oriented(turns, mirrorX, mirrorY);
      return true;
    };
    switch (rule.matching) {
      case RuleTransform::Fixed:
        if (tryMatch(0, false, false)) return &rule;
        break;
      case RuleTransform::Rotated:
        // The unturned pattern is tried first, so one that looks the same after a turn stays
        // upright.
        for (int turns = 0; turns < 4; ++turns) {
          if (tryMatch(turns, false, false)) return &rule;
        }
        break;
      case RuleTransform::MirrorX:
        if (tryMatch(0, false, false) || tryMatch(0, true, false)) return &rule;
        break;
      case RuleTransform::MirrorY:
        if (tryMatch(0, false, false) || tryMatch(0, false, true)) return &rule;
        break;
      case RuleTransform::MirrorXY:
        if (tryMatch(0, false, false) || tryMatch(0, true, false) || tryMatch(0, false, true) ||
            tryMatch(0, true, true)) {
          return &rule;
        }
        break;
    }
  }
  return nullptr;
}

bool IsometricRuleTile::Matches(const TilingRule& rule, Vec3i cell, const Tilemap& tilemap, int quarterTurns,
                                bool mirrorX, bool mirrorY) const {
  // A short list leaves the remaining neighbours free, and entries beyond the eighth are ignored.
  const size_t count = std::min(rule.neighbors.size(), std::size(kNeighborOffsets));
  for (size_t i = 0; i < count; ++i) {
    if (rule.neighbors[i] == RuleNeighbor::Any) continue;
    const Vec2i offset = Turned(kNeighborOffsets[i], quarterTurns, mirrorX, mirrorY);
    // Neighbours are looked up at the cell's own height only.
    const Ptr<TileBase> other = tilemap.GetTile(cell + Vec3i{offset.x, offset.y, 0});
    if (!NeighborMatches(rule.neighbors[i], other.Get())) return false;
  }
  return true;
}

// Tiles are compared by identity: another tile with equal rules is NotThis, and so is null.
bool IsometricRuleTile::NeighborMatches(RuleNeighbor neighbor, const TileBase* other) const {
  switch (neighbor) {
    case RuleNeighbor::This:
      return other == this;
    case RuleNeighbor::NotThis:
      return other != this;
    case RuleNeighbor::Any:
      return true;
  }
  return true;
}

// The offset is added before scaling, so its distance in the noise shrinks with the scale: 100000
// at a scale of 0.5 is 50000. Height plays no part, so cells above one another get the same value.
float IsometricRuleTile::PerlinValue(Vec3i cell, float scale, float offset) {
  return PerlinNoise((static_cast<float>(cell.x) + offset) * scale, (static_cast<float>(cell.y) + offset) * scale);
}

int IsometricRuleTile::NoiseIndex(Vec3i cell, float perlinScale, int setCount) {
  // std::clamp needs a lower bound that is not above the upper one, which no sets would break.
  if (setCount <= 0) return 0;
  // With 3 sets, noise of 0.5 gives 1.5 and so set 1. Noise of exactly 1 would give 3, which the
  // clamp brings back to 2.
  return std::clamp(FloorToInt32(PerlinValue(cell, perlinScale, kPickOffset) * static_cast<float>(setCount)), 0,
                    setCount - 1);
}

Affine IsometricRuleTile::RandomTransform(RuleTransform kind, const Affine& original, float perlinScale, Vec3i cell) {
  const float turn = PerlinValue(cell, perlinScale, kTurnOffset);
  switch (kind) {
    case RuleTransform::Fixed:
      return original;
    case RuleTransform::Rotated:
      // Added to the orientation in which the rule fitted, not put in its place. A value of 0.6
      // gives 2.4, so two quarter turns.
      return original * Oriented(std::clamp(FloorToInt32(turn * 4), 0, 3), false, false);
    case RuleTransform::MirrorX:
      return original * Oriented(0, turn < 0.5f, false);
    case RuleTransform::MirrorY:
      return original * Oriented(0, false, turn < 0.5f);
    case RuleTransform::MirrorXY:
      // The second mirror has noise of its own; with a shared value, both would flip together or
      // not at all.
      return original * Oriented(0, turn < 0.5f, PerlinValue(cell, perlinScale, kMirrorYOffset) < 0.5f);
  }
  return original;
}

// Builds the transform from where the two axes end up. One turn sends x to (0, 1) and y to (-1,
// 0); mirrorX then changes y to (1, 0).
Affine IsometricRuleTile::Oriented(int quarterTurns, bool mirrorX, bool mirrorY) {
  Vec3 x{1, 0, 0};
  Vec3 y{0, 1, 0};
  const auto turn = [](Vec3 v) { return Vec3{-v.y, v.x, v.z}; };
  for (int i = 0; i < (quarterTurns & 3); ++i) {
    x = turn(x);
    y = turn(y);
  }
  const auto mirror = [&](Vec3 v) { return Vec3{mirrorX ? -v.x : v.x, mirrorY ? -v.y : v.y, v.z}; };
  return {.x = mirror(x), .y = mirror(y)};
}

}  // namespace display
