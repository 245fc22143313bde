/*
 * Registers the fields of a group of scene components, most of which only hold references for
 * other code to read. SpriteResourceScale also acts: when enabled, it scales a target transform by
 * the pixel size of the sprite on its own object's renderer.
 */
#include "project/function/scene_holders.h"

#include "engine/animation/animator.h"
#include "engine/render/components/sprite_renderer.h"
#include "engine/render/sprite.h"
#include "engine/scene/transform.h"
#include "tarnwick/data_rendering/provider/general/reference.h"

namespace project {

DESCRIBE(ErrorReceiver, "Project.Runtime.Function").Field(FIELD(storageForString));
DESCRIBE(FishingFormHelper, "Project.Runtime.Function").Field(FIELD(fishTid)).Field(FIELD(Weight));
DESCRIBE(InteractionButtonReceiver, "Project.Runtime.Function").Field(FIELD(spriteUid)).Field(FIELD(isCurrentTrigger));
DESCRIBE(PelicanHelper, "Project.Runtime.Function")
    .Field(FIELD(parent))
    .Field(FIELD(focalPoint))
    .Field(FIELD(animator))
    .Field(FIELD(pelicanDeliver))
    .Field(FIELD(pelicanFly))
    .Field(FIELD(clockObj))
    .Field(FIELD(clockAnim))
    .Field(FIELD(clockDisappear))
    .Field(FIELD(rewardObj))
    .Field(FIELD(rewardAnim))
    .Field(FIELD(rewardOpen))
    .Field(FIELD(rewardDisappear))
    .Field(FIELD(boxAnim))
    .Field(FIELD(deliver));
DESCRIBE(SailingLineAcceptor, "Project.Runtime.Function")
    .Field(FIELD(targetLine))
    .Field(FIELD(islandDataProvider))
    .Field(FIELD(islandPositionDataProvider));
DESCRIBE(SpriteResourceScale, "Project.Runtime.Function").Field(FIELD(transform));

// Scales each axis by 100 over the texture's size in pixels: a 200 by 50 texture gives 0.5 in x
// and 2 in y. This happens once per enabling, so a sprite assigned later has no effect until the
// next one.
void SpriteResourceScale::OnEnabled() {
  const Ptr<SpriteRenderer> renderer = FindComponent<SpriteRenderer>();
  const Ptr<Transform> target = transform;
  if (!renderer || !renderer->sprite || !target) return;
  const Rect& pixels = renderer->sprite->TextureRect();
  // Guards the divisions below against an empty rectangle.
  if (pixels.width <= 0 || pixels.height <= 0) return;
  target->SetLocalScale({100 / pixels.width, 100 / pixels.height, 0});
}

}  // namespace project
