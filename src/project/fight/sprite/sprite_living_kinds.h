// Living kinds with a table row or a flag of their own.
#pragma once

#include "project/fight/sprite/sprite_alive.h"
#include "rules/structure/records/creatures.h"

namespace project {

/// Switches the objects of the active animator-parameter renderers under the sprite's root off and on again, in
/// hierarchy order, so that the animator takes their parameters anew.
void RearmAnimatorParameters(const SpriteBase& sprite);

/// An animal raised on the island; its attributes come from its CultivateSpriteInfoTable row.
class SpriteCultivateAnimal : public SpriteAlive, public ISpriteDynamic {
  REFLECTED(SpriteCultivateAnimal);

 public:
  /// Set by the animal loader.
  Ref<DSAnimal> AnimalData;

  int64_t FightAttributeTid() const override;
};

/// The way into a dungeon, usable once the dungeon's condition task is over.
class SpriteDungeonEntrance : public SpriteAlive {
  REFLECTED(SpriteDungeonEntrance);

 public:
  int64_t dungeonTid = 0;
  Event<bool> AvailableChangeEvent;

  void SetVisible(bool state) override {
    SpriteAlive::SetVisible(state);
    if (state && GetAnimator()) RearmAnimatorParameters(*this);
  }

  bool Available() {
    if (!m_Initialized) Initialize();
    return m_Available;
  }
  void SetAvailable(bool available) {
    if (available == m_Available) return;
    m_Available = available;
    AvailableChangeEvent(available);
  }

 private:
  void Initialize();

  bool m_Available = false;
  bool m_Initialized = false;
  Subscription m_TaskWatch;
};

}  // namespace project
