#pragma once

#include "engine/scene/component.h"
#include "project/common.h"

namespace fight_scene {
class Fight;
}  // namespace fight_scene

namespace project {

/// What the scene manager and the player's controls need of the player sprite of a game scene. `SpritePlayer`
/// implements it, and lists itself in `ScenePlayers` from its creation to its destruction.
struct IScenePlayer {
  virtual ~IScenePlayer() = default;

  /// The sprite's root object, which may differ from the one carrying the component; none while it has none.
  virtual Ptr<SceneObject> DisplayRoot() const = 0;
  virtual void SetRenderState(bool render) = 0;
  virtual bool Visible() const = 0;
  virtual void SetVisible(bool visible) = 0;
  /// It has been put where it belongs (its last position, or its birth position).
  virtual bool RevertPosition() const = 0;
  /// It stands on a walkable ground combination.
  virtual bool OnSafeGround() const = 0;
  virtual void ResetCombine(bool force) = 0;
  virtual Vec3 Position() const = 0;
  /// It takes part in the game: moves, fights and is hit.
  virtual bool Active() const = 0;
  /// The fight that it acts in; none before it joins one.
  virtual const Ref<fight_scene::Fight>& Fight() const = 0;
  virtual void SetPosition(Vec3 position) = 0;
  virtual Vec3 BirthPosition() const = 0;
  virtual void MarkRevertedLastPosition() = 0;
  /// A tree is configured, and has not been made yet.
  virtual bool WaitsForBehaviourTree() const = 0;
  virtual void SetBehaviorTreeState(bool running) = 0;
  /// Enables and restarts its tree, or disables it (pausing it when the tree says so). Nothing without a tree.
  virtual void SetTreeEnabled(bool enabled) = 0;
  /// Keeps the position where the next login finds it.
  virtual void SaveLastPosition() = 0;
  /// Calls back whenever its render state changes, until the result is dropped.
  virtual Subscription OnRenderStateChange(Action handler) = 0;
};

/// Every player sprite, in the order they were created. Main thread.
class ScenePlayers {
 public:
  static void Add(Ptr<Component> player);
  static void Remove(Ptr<Component> player);
  /// The live ones, in order.
  static std::vector<Ptr<Component>> List();
  /// It has started and not yet gone.
  static bool Listed(Ptr<Component> player);
  /// The first live one whose scene has that path.
  static Ptr<Component> FirstInScene(std::string_view scenePath, Ptr<Component> except = nullptr);
  static IScenePlayer* Face(Ptr<Component> player) { return dynamic_cast<IScenePlayer*>(player.Get()); }

 private:
  static inline std::vector<Weak<Component>> s_List;
};

}  // namespace project
