#pragma once

#include "orvanta/data_structure/scalar.h"
#include "orvanta/resource/resource.h"
#include "project/fight/sprite/sprite_fight.h"
#include "project/scene/scene_player.h"

namespace fight_scene::asset {
class BuffAsset;
}  // namespace fight_scene::asset

namespace project {

/// The player's avatar in one scene. Each walkable scene holds its own; all of them are in `PlayerList`. It is never
/// culled, keeps in a device preference whether it died in its scene, follows transports into its scene and turns the
/// player's controls into its fight's move direction.
class SpritePlayer : public SpriteFight, public ISpriteDynamic, public IScenePlayer {
  REFLECTED(SpritePlayer);

 public:
  /// Every player sprite, in creation order.
  static std::vector<Ptr<SpritePlayer>> PlayerList();
  /// The first player sprite in the scene manager's current scene.
  static Ptr<SpritePlayer> InCurrentScene();

  /// The death preference is written only once the position has been restored.
  bool waitRevertPosition = true;
  /// The templates of the buffs that the tables give the player.
  Ref<fight_scene::asset::BuffAsset> buff;

  /// The resource it holds, set by the fight content.
  Ref<orvanta::Resource> Resource;
  /// Tid of the resource being picked up.
  const Ref<Int64>& PickupResourceTid() const { return m_PickupResourceTid; }
  /// Deaths of this object since it was made.
  uint32_t DeathTime() const { return m_DeathTime; }
  Event<> OnCombine2DChange;

  bool Combine2DInitialized() const { return m_Combine2DInitialized && m_RevertPosition; }
  void SetCombine2DInitialized(bool initialized) { m_Combine2DInitialized = initialized; }
  void SetCombine2D(Ptr<TilemapColliderCombine2D> combine) override;

  /// Puts it back where it was left in its scene, or at its birth position after a death there; never on the ship.
  void RevertLastPosition();
  void SetToTransportPosition(Vec3 position);
  void SetAutoLayerReplaceState(bool state);
  /// Objects whose layer is a key of the mapping take the mapped layer, recursively; layer 0 never changes.
  static void LayerReplace(Ptr<SceneObject> root, const OrderedMap<int32_t, int32_t>& mapping);
  /// The move direction that the control bits and the analog direction give.
  static Vec3 MoveDirectionOf(uint32_t controlType, Vec2 direction);
  std::string DeathPrefsKey() const { return m_DeathPrefsKey; }

  /// It draws, is sorted, and has no terrain layer.
  virtual bool RequireResetCombine() const;
  /// The polygon layer of that scene whose ground holds the position, outside its holes; the last in the instance list
  /// wins. None when no layer holds it. Main thread.
  static Ptr<TilemapColliderCombine2D> CalcCombine(int32_t sceneHandle, Vec3 position);
  void OnBlockEnter(Ptr<Collider> other);
  void OnBlockExit(Ptr<Collider> other);

  bool InView() const override { return true; }
  void OnEnterView() override { SetVisible(true); }
  void OnExitView() override { SetVisible(true); }
  void SetActive(bool state) override;
  void OnHpChange(Ptr<Object> value, const int64_t& oldHp, const int64_t& hp) override;

  // What the scene manager needs.
  Ptr<SceneObject> DisplayRoot() const override { return Root(); }
  void SetRenderState(bool render) override { SpriteBase::SetRenderState(render); }
  bool Visible() const override { return SpriteBase::Visible(); }
  void SetVisible(bool visible) override { SpriteFight::SetVisible(visible); }
  bool RevertPosition() const override { return m_RevertPosition || !waitRevertPosition; }
  bool OnSafeGround() const override;
  /// Queues a search of its terrain layer by position, shared by every player queued in the frame; when it needs no
  /// layer and `force` is false, it counts as placed at once.
  void ResetCombine(bool force) override;
  Vec3 Position() const override { return SpriteBase::Position(); }
  bool Active() const override { return SpriteBase::Active(); }
  const Ref<fight_scene::Fight>& Fight() const override { return SpriteAlive::Fight(); }
  void SetPosition(Vec3 position) override { SpriteBase::SetPosition(position); }
  Vec3 BirthPosition() const override { return SpriteAlive::BirthPosition(); }
  void MarkRevertedLastPosition() override { m_RevertPosition = true; }
  bool WaitsForBehaviourTree() const override { return behaviorTree && !BehaviorTree(); }
  void SetBehaviorTreeState(bool running) override { SpriteAlive::SetBehaviorTreeState(running); }
  void SetTreeEnabled(bool enabled) override;
  void SaveLastPosition() override;
  Subscription OnRenderStateChange(Action handler) override;

 protected:
  void OnCreated() override;
  void OnFirstFrame() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override;
  void OnTransformChanged() override;

 private:
  void ControlTypeChange();
  void DirectionChange() { ResetMoveDirection(); }
  void OnAbilityFire(Ptr<fight_scene::container::Ability> ability);
  /// Waits for the first non-passive fired ability that still waits for its effects; false when there is none.
  bool WaitForAbility();
  void ResetMoveDirection();
  void SnapCamera(bool includeInactive);
  void SetDeathPreference(int32_t value);
  static void DoResetCombine();
  /// What touches its body.
  std::vector<Ptr<Collider>> GetContacts() const { return BodyContacts(); }
  /// Its current layer's triggers that it touches, on layers in the mask.
  bool TouchesOwnLayer(uint32_t mask) const;

  static inline std::vector<Weak<SpritePlayer>> s_PlayerList;
  /// Waiting for a search by position, in order of request. Main thread.
  static inline std::vector<Weak<SpritePlayer>> m_ResetCombineSpriteList;

  Ref<Int64> m_PickupResourceTid = Int64::New(0);
  uint32_t m_DeathTime = 0;
  uint32_t m_ControlType = 0;
  bool m_RevertPosition = false;
  std::string m_DeathPrefsKey;
  bool m_AllowLayerReplace = true;
  bool m_Combine2DInitialized = false;
  Subscription m_ControlWatch;
  Subscription m_DirectionWatch;
  Subscription m_TransportWatch;
  Subscription m_AbilityWatch;
  Subscription m_BlockEnter;
  Subscription m_BlockExit;
};

}  // namespace project
