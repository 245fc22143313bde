// Components that decide where, or whether, a sprite shows up in its scene.
#pragma once

#include "project/fight/sprite/sprite_alive.h"

namespace project {

/// Where a sprite stands while a task is not yet over.
struct BirthPosition {
  RECORD(BirthPosition);

 public:
  /// A TaskTidReferenceTable row.
  Tid referenceTid = 0;
  Vec3 position;
};

/// Moves a sprite to the place of the first of its tasks that is not over, and makes that its birth position; as the
/// tasks end, the birth position follows without moving the sprite.
class SpriteBirthPositionForTaskState : public Component {
  REFLECTED(SpriteBirthPositionForTaskState);

 public:
  std::vector<BirthPosition> positions;

 protected:
  void OnCreated() override;
  void OnDestroyed() override { m_TaskStateChange = {}; }

 private:
  void Initialize();
  const BirthPosition* FirstPending() const;

  Weak<SpriteAlive> m_SpriteAlive;
  Vec3 m_BirthPosition;
  Subscription m_BirthInitialize;
  Subscription m_TaskStateChange;
};

/// Places the sprite, when it first runs, just outside the view, on a side from which the straight way to the player
/// crosses no blocking ground.
class SpriteResetPositionOutScreenOnStart : public Component {
  REFLECTED(SpriteResetPositionOutScreenOnStart);

 public:
  /// What a placement works with.
  struct Search {
    std::vector<std::vector<Vec2>> polygons;
    Vec2 size;
    Rect view;
    Vec2 centre;
  };
  /// Tries `angle`, then bisects towards smaller angles first, down to a range of 0.5 degrees.
  static std::optional<Vec2> SearchPoint(const Search& search, float angle, float range);
  /// The edge point at `angle`, pushed out by the size, if the way from it to the centre crosses no polygon.
  static std::optional<Vec2> TestAngle(const Search& search, float angle);

 protected:
  void OnFirstFrame() override;
  /// None without a player in the scene.
  std::optional<Search> Prepare() const;
  void Place(Vec2 point);

 private:
  void Run();
};

/// The same, trying the authored angles in a shuffled order, each a degree further off at a time.
class SpriteResetPositionOutScreenOnStartForCustomAngle : public SpriteResetPositionOutScreenOnStart {
  REFLECTED(SpriteResetPositionOutScreenOnStartForCustomAngle);

 public:
  /// Degrees, counter-clockwise from +x.
  std::vector<float> angles;

 protected:
  void OnFirstFrame() override;

 private:
  void Run();
};

/// On each entry into its scene, an available sprite comes back with this chance, or stays hidden for the visit.
class SpriteRandomFlush : public Component {
  REFLECTED(SpriteRandomFlush);

 public:
  /// Out of 10000.
  uint32_t probability = 5000;

 protected:
  void OnEnabled() override;
  void OnDisabled() override { m_SceneChange = {}; }

 private:
  void Check();

  Subscription m_SceneChange;
};

}  // namespace project
