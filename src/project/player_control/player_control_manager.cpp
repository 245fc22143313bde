/*
 * Combines the bits that several input commands hold into one control state and raises an event
 * when the effective state changes. Each report passes through PlayerControl, which merges it with
 * the other commands' bits, masks the result to 0 while operation is forbidden, and hands a
 * changed value to SetControlType for the histories. The last entry of the control history is
 * itself the current state, so the histories must not be edited elsewhere. Opening and closing
 * forms, scene loads and a fresh start switch the forbidding flag.
 */
#include "project/player_control/player_control_manager.h"
#include "base/system/fresh_start.h"
#include "engine/frame/frame.h"
#include "forms/form/form.h"
#include "forms/form/form_manager.h"
#include "orvanta/time/time.h"
#include "toolkit/form/scene_loading_for_circular_form.h"

namespace project {

// Whatever forbade operation (a landing, a talk, a guide) goes with the login it ran in, and would never give control
// back: the scenes stay loaded through the login screen, so the next login need not load one to do it.
ON_FRESH_START(PlayerControl) {
  if (const Ptr<PlayerControlManager> manager = PlayerControlManager::Instance()) manager->AllowOperation();
}

void PlayerControlManager::Initialize() {
  m_Subscriptions.push_back(FormManager::FormOpen.Subscribe(this, &Self::OnFormOpen));
  m_Subscriptions.push_back(FormManager::FormClose.Subscribe(this, &Self::OnFormClose));
  m_Subscriptions.push_back(
      toolkit::SceneLoadingForCircularForm::LoadSceneStart.Subscribe(this, &Self::OnSceneLoadStart));
  m_Subscriptions.push_back(
      toolkit::SceneLoadingForCircularForm::LoadSceneCompleted.Subscribe(this, &Self::OnLoadSceneCompleted));
}

void PlayerControlManager::OnSceneLoadStart() { ForbidOperation(); }

void PlayerControlManager::OnLoadSceneCompleted() { AllowOperation(); }

void PlayerControlManager::Shutdown() { m_Subscriptions.clear(); }

void PlayerControlManager::SetDirection(Vec2 direction) {
  // The comparison is with the last stored direction, so tiny steps add up until they pass the
  // threshold.
  if ((direction - m_Direction).Length() < 0.00001f) return;
  m_Direction = direction;
  DirectionChange.Raise();
}

void PlayerControlManager::PlayerControl(uint32_t control, int32_t controlHashCode) {
  if (controlHashCode != 0) {
    if (control != 0) {
      m_CommandControlMap.Set(controlHashCode, control);
    } else {
      m_CommandControlMap.Remove(controlHashCode);
    }
    // Other commands still hold bits if more than one entry is left after a press, or at least one
    // after a release. With 1 held by one command and 8 by another the result is 9; when the
    // second releases, its 0 becomes 1 again.
    if (m_CommandControlMap.Size() > (control != 0 ? 1u : 0u)) {
      control = 0;
      for (const uint32_t held : m_CommandControlMap.Values()) control |= held;
    }
    // Recorded before the mask and the early return, so bits pressed or released while operation
    // is forbidden are known when it is allowed again.
    m_RealControlType = control;
    m_RealControlFrameCount = static_cast<int32_t>(Frame::Count());
  }
  const uint32_t candidate = m_ForbidOperation ? 0 : control;
  if (candidate == ControlType()) return;
  SetControlType(candidate);
  ControlTypeChange.Raise();
}

void PlayerControlManager::SetControlType(uint32_t controlType) {
  const uint32_t direction = controlType & DIRECTION_CONTROL;
  const int64_t now = Time::NowMillisecond();
  auto& directions = m_DirectionControlTypeList;
  auto& times = m_DirectionControlTimeList;
  const auto trimDirections = [&] {
    // Makes room for one more entry, so the list stays within 10. A 0 at the end needs no room,
    // because the next direction overwrites it. Types and times are erased together to keep their
    // indexes matched.
    while (std::ssize(directions) >= ControlHistoryCount && directions.back() != 0) {
      directions.erase(directions.begin());
      times.erase(times.begin());
    }
  };
  if (direction == 0) {
    // Releasing a diagonal lets go of its two keys a moment apart: the last direction held stays the diagonal.
    while (directions.size() > 1 && now - times.back() <= DirectionControlValidTime) {
      // Holding 9, then 1 for 40 ms, then nothing: 1 is contained in 9 and is dropped, so the
      // history ends in 9, 0. After 200 ms the 1 would stay.
      const uint32_t last = directions.back(), before = directions[directions.size() - 2];
      if (last == before || (last & before) != last) break;
      directions.pop_back();
      times.pop_back();
    }
    trimDirections();
    if (directions.empty() || directions.back() != 0) {
      directions.push_back(0);
      times.push_back(0);
    }
  }

  auto& controls = m_ControlTypeList;
  const auto trimControls = [&] {
    while (std::ssize(controls) >= ControlHistoryCount && controls.back() != 0) controls.erase(controls.begin());
  };
  if (controlType == 0) {
    trimControls();
    if (controls.empty() || controls.back() != 0) controls.push_back(0);
    return;
  }
  if (!controls.empty() && controls.back() == controlType) return;
  trimControls();
  if (controls.empty() || controls.back() != 0) {
    controls.push_back(controlType);
  } else {
    controls.back() = controlType;
  }

  // A change of other bits alone, such as 1 to 17, adds to the control history but not to this
  // one.
  if (direction == 0 || (!directions.empty() && directions.back() == direction)) return;
  trimDirections();
  if (!directions.empty() && directions.back() == 0) {
    directions.back() = direction;
    times.back() = now;
  } else {
    directions.push_back(direction);
    times.push_back(now);
  }
}

void PlayerControlManager::ForbidOperation() {
  if (m_ForbidOperation) return;
  // The flag must change before the call, which then computes 0 here and the held bits in
  // AllowOperation.
  m_ForbidOperation = true;
  PlayerControl(m_RealControlType, 0);
  AllowOperationChange.Raise();
}

void PlayerControlManager::AllowOperation() {
  if (!m_ForbidOperation) return;
  m_ForbidOperation = false;
  PlayerControl(m_RealControlType, 0);
  AllowOperationChange.Raise();
}

bool PlayerControlManager::OnDefaultBand(Ptr<Form> form) {
  return form && form->Layer() / FormManager::LAYER_CAPACITY == FormManager::DefaultLayer / FormManager::LAYER_CAPACITY;
}

void PlayerControlManager::OnFormOpen(Ptr<Form> form) {
  if (OnDefaultBand(form)) ForbidOperation();
}

void PlayerControlManager::OnFormClose(Ptr<Form> form) {
  if (OnDefaultBand(form)) AllowOperation();
}

DESCRIBE(PlayerControlManager, "Project.Player.Control");

// Editor labels: 上 下 左 右 攻击 交互 采伐 道具.
DESCRIBE_ENUM(PlayerControlType, "Project.Player.Control", Up, Down, Left, Right, Attack, Interaction, FellOrPick,
              UseItem);

}  // namespace project
