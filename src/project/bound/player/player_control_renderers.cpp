// Renderers of the player's control: whether the player may act, and the joystick arrow that points the last way
// the player moved.
#include "binding/base/data_consumer.h"
#include "binding/base/input.h"
#include "binding/base/value_types.h"
#include "binding/renderer/renderer.h"
#include "engine/scene/transform.h"
#include "project/player_control/player_control_manager.h"

namespace project {

/// Allows the player's operation while the value is true, and forbids it otherwise.
class DRPlayerControl : public WithSourceType<WatchingRenderer, Boolean> {
  REFLECTED(DRPlayerControl);

  Input<Boolean> dataProvider;

  void Execute() override {
    const Ptr<PlayerControlManager> control = PlayerControlManager::Instance();
    if (!control) return;
    if (*dataProvider) {
      control->AllowOperation();
    } else {
      control->ForbidOperation();
    }
  }
};

DESCRIBE(DRPlayerControl, "Project.Tarnwick.DataRenderer").Relied(FIELD(dataProvider), "允许操作");

/// Turns the joystick's arrow towards the player's last direction.
class DRPlayerControlJoystick : public SourceRenderer<Boolean> {
  REFLECTED(DRPlayerControlJoystick);

 public:
  Weak<Transform> m_Arrow;

  /// Degrees about z for a direction code; 0 for any other.
  static float AngleOf(uint32_t code) {
    switch (code) {
      case 2:
        return 180;
      case 4:
        return 90;
      case 5:
        return 45;
      case 6:
        return 135;
      case 8:
        return -90;
      case 9:
        return -45;
      case 10:
        return -135;
      default:
        return 0;
    }
  }

 protected:
  void Initialize() override {
    const Ptr<PlayerControlManager> control = PlayerControlManager::Instance();
    if (!control) return Log::Error("PlayerControlManager未实例化");
    Listen(control->DirectionChange, &Self::ResetArrow);
    Listen(control->ControlTypeChange, &Self::ResetArrow);
    ResetArrow();
  }
  void Execute() override { ResetArrow(); }

 private:
  void ResetArrow() {
    const Ptr<PlayerControlManager> control = PlayerControlManager::Instance();
    const Ptr<Transform> arrow = m_Arrow;
    if (!control || !arrow) return;
    const std::vector<uint32_t>& codes = control->DirectionControlTypeList();
    if (codes.size() < 2) return;
    const uint32_t last = codes[codes.size() - 1], before = codes[codes.size() - 2];
    if (last == 0 && before == 0) return;
    arrow->SetLocalAngles({0, 0, AngleOf(last != 0 ? last : before)});
  }
};

DESCRIBE(DRPlayerControlJoystick, "Project.Tarnwick.DataRenderer").Field(FIELD(m_Arrow), "箭头");

}  // namespace project
