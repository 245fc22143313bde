#pragma once

#include "orvanta/base/singleton.h"
#include "project/common.h"

namespace forms {
class Form;
}  // namespace forms

namespace project {

/// What the player's input holds: a set of bits. The four low ones are directions, and may be combined freely.
enum class PlayerControlType : uint32_t {
  Up = 1,
  Down = 2,
  Left = 4,
  Right = 8,
  Attack = 16,
  Interaction = 32,
  FellOrPick = 64,
  UseItem = 128,
};

/// Merges what every input command holds into one control state, with short histories of it, and forbids it around
/// forms and scene changes. Main thread.
class PlayerControlManager : public SingletonOf<PlayerControlManager> {
  REFLECTED(PlayerControlManager);

 public:
  static constexpr int32_t ControlHistoryCount = 10;
  /// Milliseconds within which a short direction is taken back when the rest is released.
  static constexpr int64_t DirectionControlValidTime = 150;
  static constexpr uint32_t DIRECTION_CONTROL = 15;

  /// The effective control: 0 while operation is forbidden.
  uint32_t ControlType() const { return m_ControlTypeList.empty() ? 0 : m_ControlTypeList.back(); }
  bool IsAllowOperation() const { return !m_ForbidOperation; }
  Vec2 Direction() const { return m_Direction; }
  void SetDirection(Vec2 direction);
  /// Oldest first; the last is the current control type.
  const std::vector<uint32_t>& ControlTypeList() const { return m_ControlTypeList; }
  /// The direction bits held in turn, with 0 for each release.
  const std::vector<uint32_t>& DirectionControlTypeList() const { return m_DirectionControlTypeList; }
  int32_t RealControlFrameCount() const { return m_RealControlFrameCount; }
  void SetRealControlFrameCount(int32_t frame) { m_RealControlFrameCount = frame; }

  /// A command reports the bits it holds, under a key that is its own and not 0. Key 0 steers the player with these
  /// bits until a command reports again, or PlayerControl() gives the commands' bits back.
  void PlayerControl(uint32_t control, int32_t controlHashCode);
  void PlayerControl() { PlayerControl(m_RealControlType, 0); }
  /// One flag, not a count: one AllowOperation lifts every ForbidOperation.
  void ForbidOperation();
  void AllowOperation();

  Event<> ControlTypeChange;
  Event<> DirectionChange;
  Event<> AllowOperationChange;

 protected:
  void Initialize() override;
  void Shutdown() override;

 private:
  void SetControlType(uint32_t controlType);
  void OnFormOpen(Ptr<Form> form);
  void OnFormClose(Ptr<Form> form);
  void OnSceneLoadStart();
  void OnLoadSceneCompleted();
  static bool OnDefaultBand(Ptr<Form> form);

  uint32_t m_RealControlType = 0;
  Vec2 m_Direction;
  bool m_ForbidOperation = false;
  std::vector<int64_t> m_DirectionControlTimeList;
  OrderedMap<int32_t, uint32_t> m_CommandControlMap;
  int32_t m_RealControlFrameCount = 0;
  std::vector<uint32_t> m_ControlTypeList;
  std::vector<uint32_t> m_DirectionControlTypeList;
  std::vector<Subscription> m_Subscriptions;
};

}  // namespace project
