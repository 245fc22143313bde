/*
 * Keeps weak references to the created updaters in order of creation, so that Find can give the
 * oldest one left.
 */
#include "display/skeleton/sprite_skin.h"

namespace display {
namespace {

std::vector<Weak<SpriteSkinUpdater>>& AwakeUpdaters() {
  static std::vector<Weak<SpriteSkinUpdater>> updaters;
  return updaters;
}

}  // namespace

DESCRIBE(SpriteSkin, "Engine");
DESCRIBE(SpriteSkinUpdater, "Engine").With(OnePerObject{});

Ptr<SpriteSkinUpdater> SpriteSkinUpdater::Find() {
  // Expired references go first, so that the front one is alive whenever the list is not empty.
  std::erase_if(AwakeUpdaters(), [](const Weak<SpriteSkinUpdater>& updater) { return !updater; });
  return AwakeUpdaters().empty() ? nullptr : Ptr<SpriteSkinUpdater>(AwakeUpdaters().front());
}

void SpriteSkinUpdater::OnCreated() { AwakeUpdaters().emplace_back(this); }

void SpriteSkinUpdater::OnDestroyed() {
  std::erase_if(AwakeUpdaters(),
                [this](const Weak<SpriteSkinUpdater>& updater) { return !updater || Same(updater, this); });
}

}  // namespace display
