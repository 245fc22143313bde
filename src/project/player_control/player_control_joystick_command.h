#pragma once

#include "display/events/pointer_event.h"
#include "project/common.h"
#include "project/player_control/player_control_command.h"

namespace display {
enum class TouchPhase;
class Image;
class RectTransform;
class Tween;
}  // namespace display

namespace forms {
class BaseTrigger;
class Form;
}  // namespace forms

namespace project {

/// The touch control of the player: a floating joystick and the action buttons of a form. The base lands where the
/// thumb does inside the offset area, the knob follows the thumb within the base, and the drag gives up to two
/// direction bits and a free direction. Each button holds its bit while pressed. Main thread.
class PlayerControlJoystickCommand : public PlayerControlCommand {
  REFLECTED(PlayerControlJoystickCommand);

 public:
  Rgba joystickHighlightColor = Rgba::White();
  Rgba directionHighlightColor = Rgba::White();
  /// UI units from the base's centre within which the drag gives no direction.
  float deadDistance = 10;
  /// Degrees: the width of each sector that gives one direction.
  float singleDirectionAngle = 45;
  Weak<display::RectTransform> rangeOffset;
  Weak<display::RectTransform> range;
  Weak<display::Image> knobImage;
  Weak<display::Image> directionUp;
  Weak<display::Image> directionDown;
  Weak<display::Image> directionLeft;
  Weak<display::Image> directionRight;
  Weak<display::Image> interactionBtn;
  Weak<display::Image> unarmedBtn;
  Weak<display::Image> pickBtn;
  Weak<display::Image> useItemBtn;
  Weak<display::Image> attackBtn;
  /// Buttons that grow while they are the last one of them pressed.
  std::vector<Weak<SceneObject>> scaleBtnList;
  Vec3 scaleRate{1, 1, 1};

  /// Screen positions in pixels.
  void DoJoystickDown(Vec2 clickPosition);
  void DoJoystickDrag(Vec2 clickPosition);
  void DoJoystickUp();
  /// Whether the bit was newly set.
  bool DoActionDown(Ptr<SceneObject> obj, uint32_t controlType);
  /// Whether the bit was set and is now cleared.
  bool DoActionUp(Ptr<SceneObject> obj, uint32_t controlType);

  uint32_t ControlType() const { return m_ControlType; }
  bool JoystickDownState() const { return m_JoystickDownState; }
  Vec3 DefaultPosition() const { return m_DefaultPosition; }

  /// After a form has taken the touches away: looks at the fingers that are down, presses the buttons under them again,
  /// and gives the pointer that holds the offset area, or none.
  Ptr<display::PointerEvent> ClickThrough();
  /// Presses, drags or lets go of the joystick for that pointer, and lets go of the buttons that no finger holds now.
  void JoystickChange(Ptr<display::PointerEvent> joystickEventData);
  /// Whether there are hits, each on the object or below it.
  static bool IsButton(Ptr<SceneObject> obj, const std::vector<display::RaycastHit>& hits);

  /// Sets the pivot to the centre without moving the rectangle.
  static void ResetPivotToCenter(Ptr<display::RectTransform> rect);
  /// A screen position in pixels, in the form manager's UI units about the screen's centre.
  static Vec2 ScreenToUI(Vec2 screen);

 private:
  void OnCreated() override;
  void OnFirstFrame() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnUpdate() override;
  void OnDestroyed() override;

  bool OnJoystickDown(Ptr<SceneObject> obj, display::PointerEvent& eventData, const Any& userData);
  bool OnJoystickDrag(Ptr<SceneObject> obj, display::PointerEvent& eventData, const Any& userData);
  bool OnJoystickUp(Ptr<SceneObject> obj, display::PointerEvent& eventData, const Any& userData);
  bool OnActionDown(Ptr<SceneObject> obj, display::PointerEvent& eventData, const Any& userData);
  bool OnActionUp(Ptr<SceneObject> obj, display::PointerEvent& eventData, const Any& userData);
  void OnFormOpen(Ptr<forms::Form> form);
  void OnFormClose(Ptr<forms::Form> form);

  bool HasJoystickParts() const;
  void Report();
  void SetDirectionImages();
  /// The hits of the UI at a screen position, front to back, into m_TempRaycastList.
  void RaycastUI(Vec2 position);
  bool InRangeOffset(Vec2 screen) const;
  bool IsHeldThisTime(Ptr<SceneObject> button) const;

  /// A button that the re-dispatch pressed and has not let go of.
  struct ButtonArgs {
    Weak<SceneObject> button;
    uint32_t controlType = 0;
    /// The touch's index in the scan that pressed it.
    size_t touchIndex = 0;
    Ref<display::PointerEvent> eventData;
  };

  Rgba m_JoystickNormalColor, m_DirectionUpNormalColor, m_DirectionDownNormalColor, m_DirectionLeftNormalColor,
      m_DirectionRightNormalColor;
  bool m_JoystickDownState = false;
  Vec3 m_DefaultPosition;
  uint32_t m_ControlType = 0;
  Weak<forms::BaseTrigger> m_InteractionTrigger, m_UnarmedTrigger, m_PickTrigger, m_UseItemTrigger, m_AttackTrigger;
  std::optional<Vec3> m_JoystickCenter;
  /// The pointer through which the re-dispatch holds the joystick.
  Ref<display::PointerEvent> m_JoystickEventData;
  /// One a finger id ever seen, reused.
  std::map<int, Ref<display::PointerEvent>> m_EventDataMap;
  std::map<int, display::TouchPhase> m_TouchPhaseMap;
  std::vector<ButtonArgs> m_LastButtonArgs;
  // Scratch of one re-dispatch.
  std::vector<display::RaycastHit> m_TempRaycastList;
  /// The buttons that some finger holds in this re-dispatch, with the finger.
  std::vector<std::pair<Weak<SceneObject>, int>> m_TempStateMap;
  std::vector<Ref<display::Tween>> m_ScaleTweens;
  std::vector<Subscription> m_Subscriptions;
};

}  // namespace project
