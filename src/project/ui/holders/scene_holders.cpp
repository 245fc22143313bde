/*
 * Describes the fields of the holder components, keeps the registry that leads from a line's
 * object to its acceptors, and sets a sprite's scale. Acceptors enter the registry as they are
 * enabled and leave it as they are disabled, and readers reach it through AcceptorsOf. A fresh
 * start sweeps out what no longer exists.
 */
#include "project/ui/holders/scene_holders.h"

#include "base/system/fresh_start.h"
#include "binding/provider/general/reference.h"
#include "display/animation/animator.h"
#include "display/render/components/sprite_renderer.h"
#include "display/render/sprite.h"
#include "engine/scene/transform.h"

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

namespace {

/// By the line's object, which stays a valid key once destroyed.
OrderedMap<Weak<SceneObject>, std::vector<Weak<SailingLineAcceptor>>>& Acceptors() {
  static OrderedMap<Weak<SceneObject>, std::vector<Weak<SailingLineAcceptor>>> acceptors;
  return acceptors;
}

// Only what is gone goes: a sea map left open through the return to the login screen keeps its enabled islands, which
// register only as they are enabled, and without which its plan would find neither the ship's island nor a target.
ON_FRESH_START(SailingLineAcceptors) {
  // The lists are thinned first, because the second pass drops the entries whose lists have become
  // empty.
  for (auto& [line, list] : Acceptors()) {
    std::erase_if(list, [](const Weak<SailingLineAcceptor>& each) { return !each; });
  }
  Acceptors().RemoveIf([](const auto& entry) {
    const auto& [line, list] = entry;
    return !line || list.empty();
  });
}

}  // namespace

void SailingLineAcceptor::Register(Ptr<Component> line, Ptr<SailingLineAcceptor> acceptor) {
  if (!line || !acceptor) return;
  // The key is the line's owner, so two components on one object lead to the same list.
  std::vector<Weak<SailingLineAcceptor>>* list = Acceptors().Find(Weak<SceneObject>(line->Owner()));
  if (!list) list = &Acceptors().Add(Weak<SceneObject>(line->Owner()), {});
  // An acceptor registered twice keeps its one entry, at its first place.
  if (std::ranges::none_of(*list,
                           [&](const Weak<SailingLineAcceptor>& each) { return each.Get() == acceptor.Get(); })) {
    list->emplace_back(acceptor);
  }
}

// When the line is already gone there is no key to look up and nothing is removed; such an entry
// waits for the fresh start.
void SailingLineAcceptor::Unregister(Ptr<Component> line, Ptr<SailingLineAcceptor> acceptor) {
  if (!line || !acceptor) return;
  if (auto* list = Acceptors().Find(Weak<SceneObject>(line->Owner()))) {
    std::erase_if(*list, [&](const Weak<SailingLineAcceptor>& each) { return each.Get() == acceptor.Get(); });
  }
}

// The result points into the registry: do not keep it across a registration or a fresh start, and
// check each entry, since its acceptor may be gone.
const std::vector<Weak<SailingLineAcceptor>>* SailingLineAcceptor::AcceptorsOf(Ptr<Component> line) {
  return line ? Acceptors().Find(Weak<SceneObject>(line->Owner())) : nullptr;
}

void SpriteResourceScale::OnEnabled() {
  const Ptr<SpriteRenderer> renderer = FindComponent<SpriteRenderer>();
  const Ptr<Transform> target = transform;
  if (!renderer || !renderer->sprite || !target) return;
  const Rect& pixels = renderer->sprite->TextureRect();
  if (pixels.width <= 0 || pixels.height <= 0) return;
  // A sprite of 200 by 50 pixels gets the scale 0.5 by 2. This happens on enabling alone, so a
  // sprite put in later does not change the scale until the next enabling.
  target->SetLocalScale({100 / pixels.width, 100 / pixels.height, 0});
}

}  // namespace project
