/*
 * Turns touches on an on-screen joystick and its action buttons into one word of control bits,
 * m_ControlType, and reports it under the component's key. Touch callbacks set and clear the bits,
 * and OnUpdate withdraws those whose control can no longer be used. When a form opens or closes
 * while the joystick is held, ClickThrough works out from the raw touches what is still held and
 * JoystickChange applies it, through the same Do methods as the callbacks. The direction also goes
 * to the manager as a vector, set before the bits are reported.
 */
#include "project/player_control/player_control_joystick_command.h"
#include "display/events/pointer_event.h"
#include "display/events/raycaster.h"
#include "display/events/receivers.h"
#include "display/input/input.h"
#include "display/tween/tween.h"
#include "display/ui/graphics/image.h"
#include "display/ui/rect_transform.h"
#include "engine/scene/scene_object.h"
#include "forms/form/form_manager.h"
#include "forms/touch/touch_util.h"
#include "forms/touch/triggers.h"
#include "orvanta/utility/routine_utility.h"
#include "project/player_control/player_scene_click_command.h"

namespace project {

using display::Image;
using display::PointerEvent;
using display::RectTransform;
using display::TouchPhase;
using forms::FormManager;
using forms::TouchUtil;
using orvanta::RoutineUtility;

DESCRIBE(PlayerControlJoystickCommand, "Project.Player.Control")
    .Field(FIELD_AS(joystickHighlightColor, "m_JoystickHighlightColor"), "摇杆按下高亮颜色")
    .Field(FIELD_AS(directionHighlightColor, "m_DirectionHighlightColor"), "方向高亮颜色")
    .Field(FIELD_AS(deadDistance, "m_DeadDistance"), "遥感不生效范围")
    .Field(FIELD_AS(singleDirectionAngle, "m_SingleDirectionAngle"), "单方向扇形角度范围")
    .Field(FIELD_AS(rangeOffset, "m_RangeOffset"), "遥感偏移范围")
    .Field(FIELD_AS(range, "m_Range"), "遥感移动范围")
    .Field(FIELD_AS(knobImage, "m_Joystick"), "遥感")
    .Field(FIELD_AS(directionUp, "m_DirectionUp"), "上")
    .Field(FIELD_AS(directionDown, "m_DirectionDown"), "下")
    .Field(FIELD_AS(directionLeft, "m_DirectionLeft"), "左")
    .Field(FIELD_AS(directionRight, "m_DirectionRight"), "右")
    .Field(FIELD_AS(interactionBtn, "m_InteractionBtn"), "交互按钮")
    .Field(FIELD_AS(unarmedBtn, "m_UnarmedBtn"), "徒手按钮")
    .Field(FIELD_AS(pickBtn, "m_PickBtn"), "拾取按钮")
    .Field(FIELD_AS(useItemBtn, "m_UseItemBtn"), "使用道具按钮")
    .Field(FIELD_AS(attackBtn, "m_AttackBtn"), "攻击按钮")
    .Field(FIELD_AS(scaleBtnList, "m_scaleBtnList"), "缩放按钮对象列表")
    .Field(FIELD_AS(scaleRate, "m_scaleRate"), "缩放比率");

namespace {

constexpr uint32_t kUp = static_cast<uint32_t>(PlayerControlType::Up);
constexpr uint32_t kDown = static_cast<uint32_t>(PlayerControlType::Down);
constexpr uint32_t kLeft = static_cast<uint32_t>(PlayerControlType::Left);
constexpr uint32_t kRight = static_cast<uint32_t>(PlayerControlType::Right);
constexpr float kEpsilon = 0.00001f;

Ptr<PlayerControlManager> Manager() { return PlayerControlManager::Instance(); }

// The image decides first: it must exist, be enabled and sit on an active object. A button without
// a trigger still counts as usable; a trigger can only rule it out.
bool IsUsable(const Weak<Image>& button, const Weak<forms::BaseTrigger>& trigger) {
  Ptr<Image> image = button.Get();
  if (!image || !image->Enabled() || !image->Owner()->IsActive()) return false;
  Ptr<forms::BaseTrigger> touch = trigger.Get();
  return !touch || !touch->IsDisable();
}

Vec2 PositionOf(Ptr<Transform> transform) { return transform->LocalPosition().XY(); }

}  // namespace

// Scales screen coordinates to the form resolution and moves the origin to the middle. With a
// resolution of 1920x1080 on a 960x540 screen, (480, 270) becomes (0, 0) and (960, 540) becomes
// (960, 540). A screen size of zero gives a scale of 1 instead of a division by zero.
Vec2 PlayerControlJoystickCommand::ScreenToUI(Vec2 screen) {
  const Vec2 resolution = FormManager::Resolution;
  const Vec2 screenResolution = FormManager::ScreenResolution;
  const float sx = screenResolution.x > 0 ? resolution.x / screenResolution.x : 1;
  const float sy = screenResolution.y > 0 ? resolution.y / screenResolution.y : 1;
  return {screen.x * sx - resolution.x * 0.5f, screen.y * sy - resolution.y * 0.5f};
}

// Shifts the position along with the pivot, so that an unscaled, unrotated rectangle stays where
// it is. One 200 wide at x 100 with pivot 0 moves to 100 + 200 * 0.5 = 200, still the middle of
// 100 to 300. The clamping and range tests below take positions as centres and depend on this.
void PlayerControlJoystickCommand::ResetPivotToCenter(Ptr<RectTransform> rect) {
  const Vec2 pivot = rect->Pivot();
  const Vec2 size = rect->Size();
  const Vec3 position = rect->LocalPosition();
  rect->SetPivot({0.5f, 0.5f});
  rect->SetLocalPosition({position.x + size.x * (0.5f - pivot.x), position.y + size.y * (0.5f - pivot.y), position.z});
}

bool PlayerControlJoystickCommand::HasJoystickParts() const {
  return rangeOffset.Get() && range.Get() && knobImage.Get() && directionUp.Get() && directionDown.Get() &&
         directionLeft.Get() && directionRight.Get();
}

// Sends the whole word each time, so a released control shows by its bit being absent.
void PlayerControlJoystickCommand::Report() { Manager()->PlayerControl(m_ControlType, ControlKey()); }

void PlayerControlJoystickCommand::OnCreated() {
  if (!HasJoystickParts()) return;
  ResetPivotToCenter(range.Get());
  ResetPivotToCenter(rangeOffset.Get());
  // Read after the pivots are centred, because centring changes the local position. DoJoystickUp
  // brings the base and the knob back to it.
  m_DefaultPosition = range.Get()->LocalPosition();
  m_JoystickNormalColor = knobImage.Get()->Color();
  m_DirectionUpNormalColor = directionUp.Get()->Color();
  m_DirectionDownNormalColor = directionDown.Get()->Color();
  m_DirectionLeftNormalColor = directionLeft.Get()->Color();
  m_DirectionRightNormalColor = directionRight.Get()->Color();
  Ptr<Transform> knob = knobImage.Get()->Owner()->GetTransform();
  if (auto rect = Cast<RectTransform>(knob)) rect->SetPivot({0.5f, 0.5f});
  // The knob gets the local position of the base itself, so the two must share one parent space.
  // DoJoystickDrag counts on that as well.
  knob->SetLocalPosition(m_DefaultPosition);
}

void PlayerControlJoystickCommand::OnFirstFrame() {
  if (HasJoystickParts()) {
    Ptr<SceneObject> area = rangeOffset.Get()->Owner();
    // The transparent image gives raycasts something to hit without showing. The base, knob and
    // arrows give up their own raycasts below, so a press on them reaches the area.
    if (!area->FindComponent<Image>()) area->AddComponent<Image>()->SetColor({1, 1, 1, 0});
    if (Ptr<Image> base = range.Get()->Owner()->FindComponent<Image>()) base->SetRaycastTarget(false);
    for (const Weak<Image>& image : {knobImage, directionUp, directionDown, directionLeft, directionRight})
      image.Get()->SetRaycastTarget(false);
    TouchUtil::OnDown(area, {this, &Self::OnJoystickDown}, {}, true);
    TouchUtil::OnDrag(area, {this, &Self::OnJoystickDrag}, {}, true);
    TouchUtil::OnUp(area, {this, &Self::OnJoystickUp}, {}, true);
  }
  const std::pair<const Weak<Image>*, Weak<forms::BaseTrigger>*> buttons[] = {{&interactionBtn, &m_InteractionTrigger},
                                                                              {&unarmedBtn, &m_UnarmedTrigger},
                                                                              {&attackBtn, &m_AttackTrigger},
                                                                              {&pickBtn, &m_PickTrigger},
                                                                              {&useItemBtn, &m_UseItemTrigger}};
  // Runs parallel to the buttons above, index by index. Interaction and unarmed share one bit,
  // which is why OnUpdate withdraws it only when neither button is usable.
  const uint32_t bits[] = {
      static_cast<uint32_t>(PlayerControlType::Interaction), static_cast<uint32_t>(PlayerControlType::Interaction),
      static_cast<uint32_t>(PlayerControlType::Attack), static_cast<uint32_t>(PlayerControlType::FellOrPick),
      static_cast<uint32_t>(PlayerControlType::UseItem)};
  for (size_t i = 0; i < std::size(buttons); ++i) {
    Ptr<Image> button = buttons[i].first->Get();
    if (!button) continue;
    Ptr<SceneObject> object = button->Owner();
    TouchUtil::OnDown(object, {this, &Self::OnActionDown}, Any(bits[i]), true);
    TouchUtil::OnUp(object, {this, &Self::OnActionUp}, Any(bits[i]), true);
    *buttons[i].second = object->FindComponent<forms::BaseButton>();
  }
  m_ControlType = 0;
  Report();
}

void PlayerControlJoystickCommand::OnEnabled() {
  m_Subscriptions.push_back(FormManager::FormClose.Subscribe(this, &Self::OnFormClose));
  m_Subscriptions.push_back(FormManager::FormOpen.Subscribe(this, &Self::OnFormOpen));
}

void PlayerControlJoystickCommand::OnDisabled() { m_Subscriptions.clear(); }

void PlayerControlJoystickCommand::OnDestroyed() {
  m_Subscriptions.clear();
  // A tween still running would go on scaling buttons after the joystick is gone.
  for (const Ref<display::Tween>& tween : m_ScaleTweens) tween->Kill();
  m_ScaleTweens.clear();
  // A joystick destroyed while held would otherwise steer with its last bits for good.
  m_JoystickDownState = false;
  m_ControlType = 0;
  if (Ptr<PlayerControlManager> manager = Manager()) manager->PlayerControl(0, ControlKey());
}

bool PlayerControlJoystickCommand::OnJoystickDown(Ptr<SceneObject>, PointerEvent& eventData, const Any&) {
  // The place of the press is kept in screen coordinates, so that JoystickChange can put the base
  // back there if a form opens or closes during the hold.
  m_JoystickCenter = Vec3{eventData.position.x, eventData.position.y, 0};
  DoJoystickDown(eventData.position);
  return false;
}

bool PlayerControlJoystickCommand::OnJoystickDrag(Ptr<SceneObject>, PointerEvent& eventData, const Any&) {
  DoJoystickDrag(eventData.position);
  return false;
}

bool PlayerControlJoystickCommand::OnJoystickUp(Ptr<SceneObject>, PointerEvent&, const Any&) {
  m_JoystickCenter.reset();
  DoJoystickUp();
  return false;
}

bool PlayerControlJoystickCommand::OnActionDown(Ptr<SceneObject> obj, PointerEvent&, const Any& userData) {
  if (const uint32_t* bit = userData.TryGet<uint32_t>()) DoActionDown(obj, *bit);
  return false;
}

bool PlayerControlJoystickCommand::OnActionUp(Ptr<SceneObject> obj, PointerEvent&, const Any& userData) {
  if (const uint32_t* bit = userData.TryGet<uint32_t>()) DoActionUp(obj, *bit);
  return false;
}

void PlayerControlJoystickCommand::DoJoystickDown(Vec2 clickPosition) {
  if (!HasJoystickParts()) return;
  const Vec2 u = ScreenToUI(clickPosition);
  Ptr<RectTransform> area = rangeOffset.Get();
  Ptr<RectTransform> base = range.Get();
  const Vec2 o = PositionOf(area);
  const Vec2 areaSize = area->Size();
  const Vec2 baseSize = base->Size();
  // Keeps the whole base inside the area. With an area 400 wide around x 0 and a base 200 wide,
  // the centre of the base may lie between -100 and 100, so a press at 150 puts it at 100.
  float x = std::max(u.x, o.x - areaSize.x / 2 + baseSize.x / 2);
  x = std::min(x, o.x + areaSize.x / 2 - baseSize.x / 2);
  float y = std::max(u.y, o.y - areaSize.y / 2 + baseSize.y / 2);
  y = std::min(y, o.y + areaSize.y / 2 - baseSize.y / 2);
  base->SetLocalPosition({x, y, 0});
  // Has to be set before the call to DoJoystickDrag, which returns at once while it is false.
  m_JoystickDownState = true;
  knobImage.Get()->SetColor(joystickHighlightColor);
  // Gives a direction at once where the base was held back by the clamp: in the example above the
  // finger is 50 to the right of the centre. Otherwise the offset is zero.
  DoJoystickDrag(clickPosition);
}

void PlayerControlJoystickCommand::DoJoystickDrag(Vec2 clickPosition) {
  if (!m_JoystickDownState || !HasJoystickParts()) return;
  // The direction bits are worked out anew at each move; the action bits in the same word stay as
  // they are.
  m_ControlType &= ~PlayerControlManager::DIRECTION_CONTROL;
  directionUp.Get()->SetColor(m_DirectionUpNormalColor);
  directionDown.Get()->SetColor(m_DirectionDownNormalColor);
  directionLeft.Get()->SetColor(m_DirectionLeftNormalColor);
  directionRight.Get()->SetColor(m_DirectionRightNormalColor);

  const Vec2 u = ScreenToUI(clickPosition);
  Ptr<RectTransform> base = range.Get();
  const Vec3 c = base->LocalPosition();
  const Vec2 d{u.x - c.x, u.y - c.y};
  const float length = d.Length();

  // The knob stays on or inside the ellipse that fits it into the base.
  Ptr<Transform> knob = knobImage.Get()->Owner()->GetTransform();
  Vec2 knobSize;
  if (auto rect = Cast<RectTransform>(knob)) knobSize = rect->Size();
  const float rx = (base->Size().x - knobSize.x) / 2;
  const float ry = (base->Size().y - knobSize.y) / 2;
  // Shares of the offset along each axis, which scale the radii into the knob's limits. With both
  // radii 50 and an offset of (60, 80), the length is 100, the shares are 0.6 and 0.8, and the
  // knob stops at (30, 40), which is 50 from the centre. An offset of (6, 8) is within the limits
  // and stays. A zero length is kept out of the division.
  const float cosX = length > 0 ? std::abs(d.x) / length : 0;
  const float cosY = length > 0 ? std::abs(d.y) / length : 0;
  float x = u.x, y = u.y;
  if (d.x > kEpsilon)
    x = std::min(u.x, c.x + rx * cosX);
  else if (d.x < -kEpsilon)
    x = std::max(u.x, c.x - rx * cosX);
  if (d.y > kEpsilon)
    y = std::min(u.y, c.y + ry * cosY);
  else if (d.y < -kEpsilon)
    y = std::max(u.y, c.y - ry * cosY);
  knob->SetLocalPosition({x, y, 0});

  // The dead distance itself still counts as dead. The knob has already moved, but no direction
  // bit is set, and the report below withdraws those of an earlier move.
  if (length <= deadDistance) {
    Manager()->SetDirection({});
  } else {
    const float half = singleDirectionAngle / 2;
    // The angle from the horizontal, 0 to 90 degrees for all four quadrants because of the
    // absolute values. With a sector of 60, half is 30: up to 60 degrees gives left or right, from
    // 30 up gives up or down, and between them both apply. So (100, 100) at 45 degrees is a
    // diagonal, and (100, 20) at about 11 is right alone.
    const float r = std::atan2(std::abs(d.y), std::abs(d.x)) * kDegreesPerRadian;
    auto vertical = [&] {
      if (u.y > c.y) {
        m_ControlType |= kUp;
        directionUp.Get()->SetColor(directionHighlightColor);
      } else {
        m_ControlType |= kDown;
        directionDown.Get()->SetColor(directionHighlightColor);
      }
    };
    if (u.x != c.x) {
      const bool left = u.x < c.x;
      if (r <= 90 - half) {
        m_ControlType |= left ? kLeft : kRight;
        (left ? directionLeft : directionRight).Get()->SetColor(directionHighlightColor);
      }
      if (r >= half) vertical();
    } else if (u.y != c.y) {
      // Straight above or below the centre the vertical bit is set whatever the sector angle is.
      vertical();
    }
    // Reached only beyond the dead distance, so a finger resting in the middle does not trigger
    // it.
    PlayerSceneClickCommand::Stop();
    // The base's z counts in the length but is left out of the result. DoJoystickDown sets that z
    // to 0, which makes the vector below a unit vector.
    const Vec3 v{d.x, d.y, -c.z};
    const float vLength = v.Length();
    Manager()->SetDirection(vLength <= kEpsilon ? Vec2{} : Vec2{v.x / vLength, v.y / vLength});
  }
  Report();
}

void PlayerControlJoystickCommand::DoJoystickUp() {
  // A release that comes twice, once from a callback and once from JoystickChange, does nothing
  // the second time.
  if (!m_JoystickDownState) return;
  m_JoystickDownState = false;
  m_ControlType &= ~PlayerControlManager::DIRECTION_CONTROL;
  // Only the visuals need the parts. The bits and the direction are released even if a part has
  // gone, or the player would keep moving.
  if (HasJoystickParts()) {
    knobImage.Get()->SetColor(m_JoystickNormalColor);
    directionUp.Get()->SetColor(m_DirectionUpNormalColor);
    directionDown.Get()->SetColor(m_DirectionDownNormalColor);
    directionLeft.Get()->SetColor(m_DirectionLeftNormalColor);
    directionRight.Get()->SetColor(m_DirectionRightNormalColor);
    range.Get()->SetLocalPosition(m_DefaultPosition);
    knobImage.Get()->Owner()->GetTransform()->SetLocalPosition(m_DefaultPosition);
  }
  Manager()->SetDirection({});
  Report();
}

// True only if this call set the bit. ClickThrough relies on that to deliver the press events once
// per hold. As interaction and unarmed share a bit, pressing one while the other is held returns
// false.
bool PlayerControlJoystickCommand::DoActionDown(Ptr<SceneObject> obj, uint32_t controlType) {
  if ((m_ControlType & controlType) != 0) return false;
  m_ControlType |= controlType;
  Report();
  const bool listed = std::any_of(scaleBtnList.begin(), scaleBtnList.end(),
                                  [&](const Weak<SceneObject>& each) { return each.Get() == obj.Get(); });
  if (listed) {
    // The old tweens are ended first, so that no two drive the same scale. The pressed button goes
    // to scaleRate and the other listed ones back to 1; DoActionUp leaves the scales alone.
    for (const Ref<display::Tween>& tween : m_ScaleTweens) tween->Kill();
    m_ScaleTweens.clear();
    for (const Weak<SceneObject>& each : scaleBtnList) {
      Ptr<SceneObject> button = each.Get();
      if (!button) continue;
      const Vec3 scale = button.Get() == obj.Get() ? scaleRate : Vec3{1, 1, 1};
      m_ScaleTweens.push_back(display::Tweens::ScaleLocal(button->GetTransform(), scale, 0.2f));
    }
  }
  return true;
}

// True only if this call cleared the bit, which JoystickChange uses to decide on a PointerUp. The
// object may be null, as that method also releases buttons that no longer exist.
bool PlayerControlJoystickCommand::DoActionUp(Ptr<SceneObject> obj, uint32_t controlType) {
  if ((m_ControlType & controlType) == 0) return false;
  m_ControlType &= ~controlType;
  Report();
  return true;
}

// A control hidden or disabled while held cannot be counted on to send its release, so the bits
// are checked against the controls at every update. The manager hears of it only if a bit was
// dropped.
void PlayerControlJoystickCommand::OnUpdate() {
  const uint32_t before = m_ControlType;
  // Starts as the manager's present direction, so that dropping an action bit alone hands the same
  // direction back. It becomes zero only when the knob is out of use.
  Vec2 v = Manager()->Direction();
  if ((m_ControlType & PlayerControlManager::DIRECTION_CONTROL) != 0) {
    Ptr<Image> knob = knobImage.Get();
    if (!knob || !knob->Enabled() || !knob->Owner()->IsActive()) {
      m_ControlType &= ~PlayerControlManager::DIRECTION_CONTROL;
      v = {};
    }
  }
  const uint32_t interaction = static_cast<uint32_t>(PlayerControlType::Interaction);
  if ((m_ControlType & interaction) != 0 && !IsUsable(interactionBtn, m_InteractionTrigger) &&
      !IsUsable(unarmedBtn, m_UnarmedTrigger))
    m_ControlType &= ~interaction;
  const std::tuple<PlayerControlType, const Weak<Image>*, const Weak<forms::BaseTrigger>*> others[] = {
      {PlayerControlType::FellOrPick, &pickBtn, &m_PickTrigger},
      {PlayerControlType::UseItem, &useItemBtn, &m_UseItemTrigger},
      {PlayerControlType::Attack, &attackBtn, &m_AttackTrigger}};
  for (const auto& [type, button, trigger] : others) {
    const uint32_t bit = static_cast<uint32_t>(type);
    if ((m_ControlType & bit) != 0 && !IsUsable(*button, *trigger)) m_ControlType &= ~bit;
  }
  if (m_ControlType != before) {
    Manager()->SetDirection(v);
    Report();
  }
}

}  // namespace project

namespace project {

void PlayerControlJoystickCommand::OnFormOpen(Ptr<forms::Form>) {
  if (!m_JoystickDownState) return;
  // ClickThrough runs inside the deferred call, so it sees the touches and the UI as they are at
  // the end of the frame, not as they were when the event came.
  RoutineUtility::EndOfFrameRun(
      this, [this] { JoystickChange(ClickThrough()); }, "PlayerControlJoystickCommand.OnFormOpen", 5);
}

void PlayerControlJoystickCommand::OnFormClose(Ptr<forms::Form>) {
  if (!m_JoystickDownState) return;
  // Deferred by a frame here; again the touches are read when the call runs.
  RoutineUtility::DelayOneFrame(
      this, [this] { JoystickChange(ClickThrough()); }, "PlayerControlJoystickCommand.OnFormClose");
}

// True only if every hit lies on the object or on a descendant of it. One hit elsewhere, such as
// on a form over the button, makes it false. The empty list is turned away first because all_of
// would accept it.
bool PlayerControlJoystickCommand::IsButton(Ptr<SceneObject> obj, const std::vector<display::RaycastHit>& hits) {
  if (!obj || hits.empty()) return false;
  return std::ranges::all_of(hits, [&](const display::RaycastHit& hit) {
    for (Ptr<SceneObject> each = hit.object.Get(); each; each = each->Parent())
      if (Same(each, obj)) return true;
    return false;
  });
}

void PlayerControlJoystickCommand::RaycastUI(Vec2 position) {
  m_TempRaycastList = display::Raycaster::CastAll(position);
  // Drops hits outside the UI, since a scene object behind a button would make IsButton fail.
  std::erase_if(m_TempRaycastList, [](const display::RaycastHit& hit) { return !hit.isUI || !hit; });
}

bool PlayerControlJoystickCommand::InRangeOffset(Vec2 screen) const {
  const Ptr<RectTransform> area = rangeOffset.Get();
  if (!area) return false;
  const Vec2 u = ScreenToUI(screen);
  const Vec2 o = PositionOf(area);
  const Vec2 size = area->Size();
  // The left and bottom edges belong to the area, the right and top ones do not: 400 wide around x
  // 0, it takes -200 but not 200. What may cover the area is not looked at here; JoystickChange
  // does that by raycast.
  return u.x >= o.x - size.x / 2 && u.x < o.x + size.x / 2 && u.y >= o.y - size.y / 2 && u.y < o.y + size.y / 2;
}

bool PlayerControlJoystickCommand::IsHeldThisTime(Ptr<SceneObject> button) const {
  return std::ranges::any_of(m_TempStateMap, [&](const auto& entry) { return Same(entry.first, button); });
}

// Returns the pointer event for the joystick, or null for none, and leaves the buttons that count
// as held in m_TempStateMap. JoystickChange has to follow with that list still in place, because
// it releases the taken-over buttons missing from it.
Ptr<PointerEvent> PlayerControlJoystickCommand::ClickThrough() {
  const std::span<const display::Touch> touches = display::Input::Touches();
  const bool anyMoved =
      std::ranges::any_of(touches, [](const display::Touch& touch) { return touch.phase == TouchPhase::Moved; });
  m_TempStateMap.clear();
  bool changed = false;
  Ptr<PointerEvent> found;
  const std::pair<const Weak<Image>*, uint32_t> buttons[] = {
      {&interactionBtn, static_cast<uint32_t>(PlayerControlType::Interaction)},
      {&unarmedBtn, static_cast<uint32_t>(PlayerControlType::Interaction)},
      {&pickBtn, static_cast<uint32_t>(PlayerControlType::FellOrPick)},
      {&useItemBtn, static_cast<uint32_t>(PlayerControlType::UseItem)},
      {&attackBtn, static_cast<uint32_t>(PlayerControlType::Attack)}};
  for (size_t i = 0; i < touches.size(); ++i) {
    const display::Touch& touch = touches[i];
    Ref<PointerEvent>& data = m_EventDataMap[touch.fingerId];
    if (!data) {
      data = Make<PointerEvent>();
      data->pointerId = touch.fingerId;
      data->position = touch.position;
    }
    // The map serves as the set of known fingers: an insertion that succeeds means a new one.
    if (m_TouchPhaseMap.try_emplace(touch.fingerId, TouchPhase::Began).second) changed = true;
    if (touch.phase != TouchPhase::Began) changed = true;
    if (touch.phase == TouchPhase::Began) {
      // A touch that has just begun only leaves its position, from which the next delta is
      // measured.
      data->position = touch.position;
      continue;
    }
    // Once any finger moves, the resting ones are looked at too. Otherwise a finger lying still on
    // a button would be missing from the held list, and the button would be released.
    if (!anyMoved || (touch.phase != TouchPhase::Moved && touch.phase != TouchPhase::Stationary)) continue;
    // The first touch inside the area wins, and it is still tested against the buttons below.
    if (!found && InRangeOffset(touch.position)) found = data;

    data->used = false;
    // Has to be taken before the position is overwritten, or it would always be zero.
    data->delta = touch.position - data->position;
    data->position = touch.position;
    data->pressure = touch.pressure;
    data->altitudeAngle = touch.altitudeAngle;
    data->azimuthAngle = touch.azimuthAngle;
    data->radius = touch.radius;
    data->radiusVariance = touch.radiusVariance;
    RaycastUI(touch.position);
    if (m_TempRaycastList.empty()) continue;

    for (const auto& [button, bit] : buttons) {
      const Ptr<Image> image = button->Get();
      if (!image || !image->Enabled() || !image->Owner()->IsActive()) continue;
      const Ptr<SceneObject> object = image->Owner();
      if (!IsButton(object, m_TempRaycastList)) continue;
      // Only a press made here gets events and an entry in m_LastButtonArgs. If the bit was
      // already set, say by the button's own callback, nothing is delivered and JoystickChange
      // gains no entry to release.
      if (DoActionDown(object, bit)) {
        display::DeliverUpwards(object, display::EventKind::PointerDown, *data);
        display::DeliverUpwards(object, display::EventKind::PointerClick, *data);
        m_LastButtonArgs.push_back({object, bit, i, data});
      }
      m_TempStateMap.emplace_back(object, touch.fingerId);
      // One finger holds at most one button.
      break;
    }
  }
  if (anyMoved) return found;
  // Reached with every touch known and in its Began phase, or with no touches and none remembered.
  // Nothing has moved, so found is null, and JoystickChange lets go of what it had taken over.
  if (!changed && m_TouchPhaseMap.size() == touches.size()) return found;
  // The fingers are as they were, or fewer: forget those that are gone, and keep the joystick and the buttons.
  std::erase_if(m_TouchPhaseMap, [&](const auto& entry) {
    return std::ranges::none_of(touches, [&](const display::Touch& touch) { return touch.fingerId == entry.first; });
  });
  // Marks the taken-over buttons as held so that JoystickChange keeps them. The -1 names no
  // finger; IsHeldThisTime compares only the button.
  for (const ButtonArgs& args : m_LastButtonArgs) m_TempStateMap.emplace_back(args.button, -1);
  return m_JoystickEventData;
}

// A non-null m_JoystickEventData means that the joystick was taken over here. The event passed in
// then starts, continues or ends that hold, and the buttons are settled afterwards.
void PlayerControlJoystickCommand::JoystickChange(Ptr<PointerEvent> joystickEventData) {
  if (joystickEventData) {
    RaycastUI(joystickEventData->position);
    const Ptr<RectTransform> area = rangeOffset.Get();
    // False if anything outside the area's own hierarchy is hit at that point, which ends a hold
    // taken over earlier.
    const bool kept = area && IsButton(area->Owner(), m_TempRaycastList);
    if (!m_JoystickEventData && kept) {
      m_JoystickEventData = joystickEventData;
      if (!m_JoystickCenter) m_JoystickCenter = Vec3{joystickEventData->position.x, joystickEventData->position.y, 0};
      // Presses at the stored centre, not under the finger, so the base returns to where the hold
      // began. The finger's present position counts from the next drag on.
      DoJoystickDown(m_JoystickCenter->XY());
    } else if (kept) {
      m_JoystickEventData = joystickEventData;
      DoJoystickDrag(joystickEventData->position);
    } else if (m_JoystickEventData) {
      DoJoystickUp();
      m_JoystickEventData = nullptr;
    }
  } else if (m_JoystickEventData) {
    DoJoystickUp();
    m_JoystickEventData = nullptr;
  }
  // Goes backwards, so that erasing an entry does not shift those still to be visited.
  for (size_t i = m_LastButtonArgs.size(); i-- > 0;) {
    // A copy, because the entry is erased before its event data is used for the PointerUp.
    const ButtonArgs args = m_LastButtonArgs[i];
    const Ptr<SceneObject> button = args.button.Get();
    if (button && IsHeldThisTime(button)) continue;
    const bool cleared = DoActionUp(button, args.controlType);
    m_LastButtonArgs.erase(m_LastButtonArgs.begin() + static_cast<std::ptrdiff_t>(i));
    if (cleared && button) display::DeliverUpwards(button, display::EventKind::PointerUp, *args.eventData);
  }
}

}  // namespace project
