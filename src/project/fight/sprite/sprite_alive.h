#pragma once

#include <optional>

#include "display/behaviour/behaviour_tree.h"
#include "fight_scene/asset/nodes_asset.h"
#include "fight_scene/fight.h"
#include "project/fight/sprite/interaction_tag.h"
#include "project/fight/sprite/sprite_base.h"

namespace project {

/// An entity of the simulation: it owns a fight, has a uid unique within its scene, may run a behaviour tree, and
/// remembers where it was born. The frame driver calls its passes while it is visible. Main thread.
class SpriteAlive : public SpriteBase, public ISpriteFrame {
  REFLECTED(SpriteAlive);

 public:
  /// The name of the tree's shared variable that holds the sprite.
  static constexpr std::string_view kTreeVariable = "SpriteAlive";

  /// Within its scene; 0 takes the next run-time uid. Only uids of 1 or more have state on the server.
  int32_t uidInScene = 0;
  /// Its rows in SpriteTable and FightSpriteTable.
  int64_t spriteId = 0;
  Ref<display::TreeAsset> behaviorTree;
  Ref<fight_scene::asset::AbilitiesAsset> ability;

  Event<> OnBirthPositionInitialize;
  /// (id, value) when a variable is first made, by its first write.
  Event<int64_t, Ptr<Object>> OnVariableInitialize;

  /// The next uid of a sprite without one; counts up from the lowest 32-bit value, across all scenes.
  static int32_t UidForDynamic() { return s_UidForDynamic; }
  /// In the scene with that handle; 0, or a scene without sprites, means the asset manager's current scene, and none
  /// while that names no loaded scene.
  static Ptr<SpriteAlive> GetSpriteByUid(int32_t sceneHandle, int32_t uid);
  static Ptr<SpriteAlive> GetSpriteByUid(int32_t uid) { return GetSpriteByUid(0, uid); }

  /// What the fights' kept state says of the sprite of a uid in a scene: whether it is there; none where no state is
  /// kept, or, while the scene still loads (`loading`), where that scene's state has not come in. The persistence of
  /// the fights, which stands above the sprites, sets it at load; until then nothing is kept.
  using PresenceInState = std::optional<bool> (*)(int64_t sceneTid, int64_t uid, bool loading);
  static void SetPresenceInState(PresenceInState presence) { s_PresenceInState = presence; }
  static std::optional<bool> PresenceOf(int64_t sceneTid, int64_t uid, bool loading) {
    return s_PresenceInState ? s_PresenceInState(sceneTid, uid, loading) : std::nullopt;
  }

  const Ref<fight_scene::Fight>& Fight() const { return m_Fight; }
  /// The FightAttributeTable row of its attributes; the fighting kinds have one.
  virtual int64_t FightAttributeTid() const { return 0; }
  Vec3 BirthPosition() const { return m_BirthPosition; }
  void SetBirthPosition(Vec3 position) { m_BirthPosition = position; }
  bool BirthPositionInitialized() const { return m_BirthPositionInitialized; }
  /// The tree component once it has started.
  Ptr<display::BehaviourTree> BehaviorTree() const {
    return m_BehaviorTreeInitialized ? Ptr<display::BehaviourTree>(m_BehaviorTree) : nullptr;
  }
  bool BehaviorTreeState() const { return m_BehaviorTreeState; }
  /// The sprite variable of that id, or null.
  Ref<Object> GetVariable(int64_t id) const;
  /// An existing variable takes a copy of the value; a missing one is made of the class that SpriteVariable declares
  /// for the id, and an undeclared id is ignored.
  void SetVariable(int64_t id, Ptr<const Object> value);
  void SetVariable(int64_t id, bool value);
  void SetBehaviorTreeState(bool state);

  void SetVisible(bool state) override;
  void DoUpdate() override;
  void DoFixedUpdate() override;
  void DoLateUpdate() override;

 protected:
  void OnCreated() override;
  void OnFirstFrame() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override;

 private:
  void InitializeAttributes();
  int32_t RegistryScene() const;
  void OnTreeStarted();
  void OnFightInitialized();
  /// The tree runs while the sprite is visible and the tree is wanted on.
  void ApplyTree();
  void ApplyBehaviorTreeState(bool state);
  /// Once its fight (and tree) are up, the tree is wanted on, unless someone has said otherwise meanwhile.
  void WakeTree();
  void ShowAsInView() { SetVisible(InView() ? IsRunning() : false); }

  static inline int32_t s_UidForDynamic = std::numeric_limits<int32_t>::min();
  static inline PresenceInState s_PresenceInState = nullptr;

  Ref<fight_scene::Fight> m_Fight;
  Vec3 m_BirthPosition;
  bool m_BirthPositionInitialized = false;
  bool m_FightInitialized = false;
  Weak<display::BehaviourTree> m_BehaviorTree;
  bool m_BehaviorTreeInitialized = false;
  bool m_BehaviorTreeState = false;
  /// Whether SetBehaviorTreeState has been called: a state asked for while the sprite wakes holds after it.
  bool m_BehaviorTreeStateAsked = false;
  Subscription m_TreeStarted;
  OrderedMap<int64_t, Ref<Object>> m_VariableMap;
};

/// An interaction tag that also names the sprite it belongs to.
class InteractionTagForSprite : public InteractionTag {
  REFLECTED(InteractionTagForSprite);

 public:
  Weak<SpriteAlive> sprite;

  Ptr<SpriteAlive> Sprite() const { return sprite.Get(); }
};

}  // namespace project
