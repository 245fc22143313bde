/*
 * Listens to a scene sprite's OnVisibleChange from creation to destruction and hands each new
 * visibility to the listed renderers. References to the sprite and the renderers are weak, so
 * whichever is gone is skipped. Renderers keep their own state until the first change is reported.
 */
#include "project/fight/sprite_components/sprite_visible_binder.h"

#include "display/render/components/renderer.h"
#include "project/fight/sprite/sprite_base.h"

namespace project {

DESCRIBE(SpriteVisibleBinder, "Project.Runtime.Scene").Field(FIELD(sprite)).Field(FIELD(renderers));

void SpriteVisibleBinder::OnCreated() {
  const Ptr<SpriteBase> followed = sprite;
  if (!followed) return;
  followed->OnVisibleChange.Remove(this, &Self::OnVisibleChange);  // never twice
  followed->OnVisibleChange.Add(this, &Self::OnVisibleChange);
}

void SpriteVisibleBinder::OnDestroyed() {
  if (const Ptr<SpriteBase> followed = sprite) followed->OnVisibleChange.Remove(this, &Self::OnVisibleChange);
}

void SpriteVisibleBinder::OnVisibleChange(Ptr<SpriteBase>, bool visible) {
  for (const Weak<Renderer>& each : renderers) {
    if (each) each->SetEnabled(visible);
  }
}

}  // namespace project
