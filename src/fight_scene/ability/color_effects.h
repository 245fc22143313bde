// Flashes of every renderer of an entity, as colour tweens, for the game to derive its own flashes from.
#pragma once

#include <functional>
#include <unordered_map>

#include "display/tween/tween.h"
#include "fight_scene/ability/fight_effect.h"
#include "fight_scene/common.h"

namespace fight_scene::effect {

/// Tweens that an effect runs; an end or a disposal kills them, so that none writes on after its effect.
class TweenList {
 public:
  void Add(Ref<Tween> tween) { m_Tweens.push_back(std::move(tween)); }
  void Remove(const Tween* tween) {
    std::erase_if(m_Tweens, [tween](const Ref<Tween>& each) { return each.Get() == tween; });
  }
  std::vector<Ref<Tween>> Take() { return std::exchange(m_Tweens, {}); }
  void KillAll() {
    for (const Ref<Tween>& tween : Take()) tween->Kill(false);
  }

 private:
  std::vector<Ref<Tween>> m_Tweens;
};

/// Flashes the entity `times` times from `startColor` to `endColor`, `duration` ms each, then shows its own colours
/// again and ends. Colours are written to the renderers' own materials, or, for a mesh renderer, to its property block.
class FightEffectDoColorFlash : public FightEffect {
  REFLECTED(FightEffectDoColorFlash);

 public:
  Rgba startColor;
  Rgba endColor;
  /// Milliseconds a flash.
  uint32_t duration = 0;
  uint32_t times = 0;

  bool Fire(int64_t nowTime) override;
  /// A flash cut short still gives the renderers their own colours back.
  bool Over() override;

 protected:
  void Dispose() override;

 private:
  using Writer = std::function<void(Rgba)>;

  void Flash(Weak<RefCounted> target, Writer write, std::function<void()> restore, uint32_t left);

  TweenList m_Tweens;
  std::unordered_map<const Tween*, std::function<void()>> m_Restores;
};

}  // namespace fight_scene::effect
