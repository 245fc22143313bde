// Components that only mark a point or a flag on a sprite's object for other parts of the game.
#pragma once

#include "engine/frame/application.h"
#include "engine/scene/component.h"
#include "project/common.h"

namespace project {

/// Where attackers go to hit the sprite.
class SpriteFightAttackedPoint : public Component {
  REFLECTED(SpriteFightAttackedPoint);

 public:
  Weak<Transform> attackedPoint;
};

/// One place to attack from, for one animation state.
struct AttackPointInfo {
  RECORD(AttackPointInfo);

 public:
  std::string state;
  Weak<Transform> attackPoint;
};

/// Where the sprite stands to attack, by animation state.
class SpriteFightAttackPoint : public Component {
  REFLECTED(SpriteFightAttackPoint);

 public:
  std::vector<AttackPointInfo> attackPoints;
};

/// Where its harm numbers appear.
class SpriteFightFlyTextPoint : public Component {
  REFLECTED(SpriteFightFlyTextPoint);

 public:
  Weak<Transform> flyTextPoint;
};

/// The anchor of its talk bubble.
class SpriteTalkPoint : public Component {
  REFLECTED(SpriteTalkPoint);

 public:
  Weak<Transform> talkPoint;
};

/// Keeps the interact button disabled while the sprite is the target.
class SpriteInteractButtonDisable : public Component {
  REFLECTED(SpriteInteractButtonDisable);
};

/// Where and at what height a bare-handed player hits it.
class SpriteUnarmedOutput : public Component {
  REFLECTED(SpriteUnarmedOutput);

 public:
  enum class Mode : int32_t { High = 0, Middle = 1, Low = 2 };

  Weak<Transform> unarmedPoint;
  Mode mode = Mode::Middle;
};

/// Kept off the minimap.
class SpriteNotShowInMinimap : public Component {
  REFLECTED(SpriteNotShowInMinimap);
};

/// Drops nothing.
class SpritePreventResourceDrop : public Component {
  REFLECTED(SpritePreventResourceDrop);
};

/// A sprite that a wind station drives; listed while enabled.
class SpriteForWindStation : public Component {
  REFLECTED(SpriteForWindStation);

 public:
  static const std::vector<Weak<SpriteForWindStation>>& SpriteWindStationList() {
    Application::ExpectMainThread("SpriteForWindStation.SpriteWindStationList");
    return s_SpriteWindStationList;
  }

 protected:
  void OnEnabled() override { s_SpriteWindStationList.emplace_back(this); }
  void OnDisabled() override {
    std::erase_if(s_SpriteWindStationList, [this](const Weak<SpriteForWindStation>& each) { return Same(each, this); });
  }

 private:
  static inline std::vector<Weak<SpriteForWindStation>> s_SpriteWindStationList;
};

}  // namespace project
