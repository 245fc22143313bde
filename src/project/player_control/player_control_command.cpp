#include "project/player_control/player_control_command.h"

namespace project {

DESCRIBE(PlayerControlCommand, "Project.Player.Control");

namespace {

// Keys of commands that report control bits; 0 is the manager's own.
int32_t NextControlKey() {
  static int32_t s_Last = 0;
  if (s_Last == std::numeric_limits<int32_t>::max()) s_Last = 0;
  return ++s_Last;
}

}  // namespace

PlayerControlCommand::PlayerControlCommand() : m_ControlKey(NextControlKey()) {}

}  // namespace project
