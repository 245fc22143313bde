#pragma once

#include "binding/base/data_consumer.h"
#include "binding/base/input.h"
#include "display/skeleton/skin_composer.h"
#include "project/common.h"

namespace display {
class Animator;
class BoneLink;
struct AnimatorState;
class WorldSkeleton;
}  // namespace display

namespace project {

class SpritePlayer;

/// Dresses the player's skeleton: a head, a body and a bag, or a suit in their place, from the skin providers, and the
/// held tool or weapon while the animator plays one of the listed states. In a weapon state the scale bone sizes the
/// hit box by the weapon's scale. Others read its providers and defaults to dress a copy of the player.
class DCPlayerEquipManager : public DataControl {
  REFLECTED(DCPlayerEquipManager);

 public:
  /// The slots of the look, in the skin composer.
  enum Slot { kHead, kBody, kBag, kSuit, kUtensil, kSlotCount };
  static constexpr std::string_view kSkinName = "DCPlayerEquipManager";

  Weak<display::Animator> animator;
  /// Each an Int64 tid of UtensilTable.
  binding::Input<Int64> utensilDataProvider;
  std::vector<std::string> utensilStates{""};
  binding::Input<Int64> weaponDataProvider;
  std::vector<std::string> weaponStates{""};
  /// Each an Int64 tid of SkinStoreTable.
  binding::Input<Int64> suitSkinDataProvider;
  binding::Input<Int64> headSkinDataProvider;
  binding::Input<Int64> bodySkinDataProvider;
  binding::Input<Int64> bagSkinDataProvider;
  int64_t defaultHeadSkinTid = 0;
  int64_t defaultBodySkinTid = 0;
  int64_t defaultBagSkinTid = 0;
  Weak<display::BoneLink> scaleSkeletonUtilityBone;

  /// The skeleton's name of a SkinStoreTable tid; empty without a row.
  static std::string SkinNameOf(int64_t skinTid);

  /// (0, 0, 0) for none.
  Vec3 Scale() const { return m_Scale; }
  bool UtensilState() const { return m_UtensilState; }
  const display::SkinComposer& Look() const { return m_Look; }

  void StateEnter(display::Animator& animator, const display::AnimatorState& stateInfo, int layerIndex);
  void StateExit(display::Animator& animator, const display::AnimatorState& stateInfo, int layerIndex);

 protected:
  void OnFirstFrame() override;
  void Initialize() override;
  void Dispose() override;
  void OnEachValueChange(const ValueChange& change) override;

 private:
  Ptr<display::WorldSkeleton> Figure() const;
  void UpdateWeaponScale();
  /// Runs the action once the player's skeleton exists: now, or in the first frame that it does.
  void WhenSkeletonReady(std::function<void()> action);
  void InitialLook(int64_t suit, int64_t head, int64_t body, int64_t bag);
  void InitSkin();
  void SetSkin(Slot slot, const std::string& name);
  /// Puts the defaults into the empty ones of these slots.
  void FillDefaults(std::initializer_list<Slot> slots);
  static bool Matches(const std::vector<std::string>& states, const display::AnimatorState& state);

  Weak<SpritePlayer> m_Player;
  display::SkinComposer m_Look{std::string(kSkinName), kSlotCount};
  bool m_UtensilState = false;
  Vec3 m_Scale;
  Subscription m_StateEnter, m_StateExit;
};

}  // namespace project
