/*
 * Turns the keys held at each update into one set of control bits and reports it to
 * PlayerControlManager under this command's own key. The bind table is copied into a map on the
 * first frame; from then on OnUpdate polls the keys and reports only when the combined bits differ
 * from the last report.
 */
#include "project/player_control/player_control_key_command.h"
#include "display/input/input.h"
#include "project/player_control/player_scene_click_command.h"

namespace project {

// Scenes know it, and its binds, by their first names.
DESCRIBE_AS(PlayerControlKeyCommand, "Project.Player.Control.PlayerControlMouseCommand")
    .Field(FIELD_AS(controlBinds, "m_ControlBinds"));
DESCRIBE(PlayerControlKeyCommand::ControlBind, "Project.Player.Control.PlayerControlMouseCommand")
    .Field(FIELD(keyCode), "按键类型")
    .Field(FIELD(controlType), "操作类型");
DESCRIBE_ENUM(PlayerControlKeyCommand::KeyCode, "Project.Player.Control.PlayerControlMouseCommand", None, A, B, C, D, E,
              F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z, UpArrow, DownArrow, RightArrow, LeftArrow);

// Starts with one default bind, whose key None maps to no engine key and so adds no bits.
PlayerControlKeyCommand::PlayerControlKeyCommand() : controlBinds(1) {}

display::Key PlayerControlKeyCommand::EngineKey(KeyCode keyCode) {
  const auto code = static_cast<int32_t>(keyCode);
  // Letters go by their distance from A: D is 100, so 100 - 97 = 3 gives 'd'.
  if (code >= static_cast<int32_t>(KeyCode::A) && code <= static_cast<int32_t>(KeyCode::Z))
    return static_cast<display::Key>('a' + (code - static_cast<int32_t>(KeyCode::A)));
  switch (keyCode) {
    case KeyCode::UpArrow:
      return display::Key::Up;
    case KeyCode::DownArrow:
      return display::Key::Down;
    case KeyCode::RightArrow:
      return display::Key::Right;
    case KeyCode::LeftArrow:
      return display::Key::Left;
    default:
      return display::Key::None;
  }
}

void PlayerControlKeyCommand::OnFirstFrame() {
  m_ControlBindMap.Clear();
  // For a key bound twice the last bind wins, so several actions on one key must be combined in
  // one bind.
  for (const ControlBind& bind : controlBinds) m_ControlBindMap[bind.keyCode] = bind.controlType;
  PlayerControlManager::Instance()->SetDirection({});
  PlayerControlManager::Instance()->PlayerControl(0, ControlKey());
}

void PlayerControlKeyCommand::OnUpdate() {
  uint32_t bits = 0;
  for (const auto& [keyCode, controlType] : m_ControlBindMap) {
    const display::Key key = EngineKey(keyCode);
    if (key != display::Key::None && display::Input::IsKeyHeld(key)) bits |= static_cast<uint32_t>(controlType);
  }
  if (bits == m_LastControlType) return;
  PlayerSceneClickCommand::Stop();
  Ptr<PlayerControlManager> manager = PlayerControlManager::Instance();
  manager->SetDirection({});  // keys give no free direction: the bits alone steer
  manager->PlayerControl(bits, ControlKey());
  m_LastControlType = bits;
}

void PlayerControlKeyCommand::OnDisabled() {
  // With the last bits back at 0, keys still held when the command is enabled again count as a
  // change and are reported.
  m_LastControlType = 0;
  if (Ptr<PlayerControlManager> manager = PlayerControlManager::Instance()) {
    manager->SetDirection({});
    manager->PlayerControl(0, ControlKey());
  }
}

}  // namespace project
