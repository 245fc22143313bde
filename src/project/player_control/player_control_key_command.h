#pragma once

#include "display/input/key.h"
#include "project/common.h"
#include "project/player_control/player_control_command.h"

namespace project {

/// Held keys become control bits through a table set in the scene. A change of the held keys stops a walk to a
/// clicked point. Main thread.
class PlayerControlKeyCommand : public PlayerControlCommand {
  REFLECTED(PlayerControlKeyCommand);

 public:
  /// The keys that can be bound; the letters have the codes of their lower-case characters.
  enum class KeyCode : int32_t {
    None = 0,
    A = 97,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,  // 97-122
    UpArrow = 273,
    DownArrow = 274,
    RightArrow = 275,
    LeftArrow = 276,
  };
  /// The engine's key for a bindable key; None for any other code.
  static display::Key EngineKey(KeyCode keyCode);

  struct ControlBind {
    RECORD(ControlBind);
    KeyCode keyCode = KeyCode::None;
    /// May combine several bits.
    PlayerControlType controlType{};
  };

  PlayerControlKeyCommand();

  /// Set in the scene.
  std::vector<ControlBind> controlBinds;

  uint32_t LastControlType() const { return m_LastControlType; }

 private:
  void OnFirstFrame() override;
  void OnUpdate() override;
  void OnDisabled() override;

  uint32_t m_LastControlType = 0;
  OrderedMap<KeyCode, PlayerControlType> m_ControlBindMap;
};

}  // namespace project
