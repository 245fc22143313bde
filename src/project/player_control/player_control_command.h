#pragma once

#include "engine/scene/component.h"
#include "project/common.h"
#include "project/player_control/player_control_manager.h"

namespace project {

/// The base of the components that report control bits: each reports under its own key, which is not 0 and stays the
/// same for the component's life.
class PlayerControlCommand : public Component {
  REFLECTED(PlayerControlCommand);

 public:
  int32_t ControlKey() const { return m_ControlKey; }

 protected:
  PlayerControlCommand();

 private:
  int32_t m_ControlKey;
};

}  // namespace project
