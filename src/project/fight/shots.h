// What the player's shots share, whether arrows or thrown bombs: which sprite one may hit, and what a landed one does.
#pragma once

#include "project/common.h"

namespace fight_scene {
class Fight;
}  // namespace fight_scene

namespace project {

class SpriteFight;
class SpritePlayer;

/// The fighting sprite of a collider that a shot of the player may hit: not the player, with a fight, no dropped
/// resource, of one of the types.
Ptr<SpriteFight> ShotTarget(Ptr<Collider> collider, Ptr<SpritePlayer> shooter, const std::vector<int64_t>& types);
/// The stagger and the harm number of a landed shot.
void AfterShotHit(Ptr<fight_scene::Fight> target, Ptr<SpritePlayer> shooter);

}  // namespace project
