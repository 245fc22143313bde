/*
 * Polls the input once per update and passes the back key and each touch's phase on to static
 * events, whose listeners Shutdown drops. Initialize waits, frame by frame, for an event system to
 * set its drag threshold.
 */
#include "forms/touch/touch_manager.h"

#include "display/events/event_system.h"
#include "display/input/input.h"
#include "display/render/screen.h"
#include "orvanta/utility/routine_utility.h"

namespace forms {

DESCRIBE(TouchManager, "Orvanta.Touch");

void TouchManager::Initialize() {
  const Ptr<EventSystem> events = EventSystem::Current();
  if (!events) return RoutineUtility::DelayOneFrame(this, &Self::Initialize, "TouchManager.Initialize");
  // Inches times dots per inch gives pixels: 8 on a 160 dpi screen.
  events->dragThreshold = ToInt32(Screen::Dpi() * DPI_THRESHOLD_RATE);
}

void TouchManager::Update(float elapseSeconds, float realElapseSeconds) {
  if (Input::WasKeyPressed(Key::Escape)) BackHandler();
  for (const Touch& touch : Input::Touches()) {
    const Vec3 position = ToVec3(touch.position);
    if (touch.phase == TouchPhase::Began) TouchBegin(position);
    if (touch.phase == TouchPhase::Moved) Touching(position);
    if (touch.IsOver()) TouchEnd(position);
  }
}

void TouchManager::Shutdown() {
  BackHandler.Clear();
  for (auto* event : {&TouchBegin, &Touching, &TouchEnd}) event->Clear();
}

}  // namespace forms
