// The fighting kinds that others build on.
#pragma once

#include "project/fight/sprite/sprite_fight.h"

namespace project {

/// A fighting sprite that shows itself to the regional generator once, before its first frame.
class SpriteFightIntelligent : public SpriteFight {
  REFLECTED(SpriteFightIntelligent);

 protected:
  void OnFirstFrame() override {
    SpriteFight::OnFirstFrame();
    if (uidInScene >= 1) DoOnFlush();
  }
};

/// A monster: it keeps its interaction when it dies, and comes back full.
class SpriteMonster : public SpriteFightIntelligent, public ISpriteDynamic {
  REFLECTED(SpriteMonster);

 public:
  void SetActive(bool state) override {
    SpriteFightIntelligent::SetActive(state);
    if (state) RefillHp();
  }

 protected:
  void OnCreated() override {
    SpriteFightIntelligent::OnCreated();
    InteractionStateIgnoreDeath = true;
  }
};

/// A monster of rank: listed in the global variable of elite monsters in a fight while it is enabled.
class SpriteMonsterElite : public SpriteMonster {
  REFLECTED(SpriteMonsterElite);

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
};

/// A tree, rock or bush to be felled, mined or picked; it comes back full.
class SpriteResourcePoint : public SpriteFightIntelligent {
  REFLECTED(SpriteResourcePoint);

 public:
  void SetActive(bool state) override {
    SpriteFightIntelligent::SetActive(state);
    if (state) RefillHp();
  }
};

}  // namespace project
